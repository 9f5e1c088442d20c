#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>

// A loaded theme document together with the file it came from and that file's folder (ending
// with "/"), which "%THEME:Path%" names.
struct TThemeDocument {
    pugi::xml_document Xml;
    QString FileName;
    QString Folder;
};
using TThemeDocumentPtr = std::shared_ptr<TThemeDocument>;

// Larger files are refused as if they were not well-formed.
inline constexpr qint64 kMaxThemeFileSize = 16 * 1024 * 1024;

// Parses a theme file with white space kept, so that element and attribute content round-trips.
// The file is read in the encoding its byte order mark or XML declaration names (any the C
// library's iconv knows: UTF-8, UTF-16, UTF-32, ISO-8859-x, the Windows code pages...), UTF-8
// when it names none; it is saved as UTF-8 with a declaration that says so. Returns nullptr for
// a missing, unreadable, oversized or malformed file, or one in an unknown encoding.
TThemeDocumentPtr LoadThemeDocument(const QString& fileName);
// A document made from a file's bytes, for documents that never lived in a file (nullptr if
// malformed).
TThemeDocumentPtr ParseThemeDocument(const QByteArray& text, const QString& fileName = {});
// Writes the document back to its file by atomic replace, but only while that file still
// exists. Returns false when nothing was written.
[[nodiscard]] bool SaveThemeDocument(const TThemeDocument& document);
QByteArray ThemeDocumentText(const TThemeDocument& document);
