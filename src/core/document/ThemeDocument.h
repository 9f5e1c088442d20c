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
// Returns nullptr for a missing, unreadable, oversized or malformed file.
TThemeDocumentPtr LoadThemeDocument(const QString& fileName);
// A document made from text, for documents that never lived in a file (nullptr if malformed).
TThemeDocumentPtr ParseThemeDocument(const QByteArray& text, const QString& fileName = {});
// Writes the document back to its file by atomic replace, but only while that file still
// exists. Returns false when nothing was written.
bool SaveThemeDocument(const TThemeDocument& document);
QByteArray ThemeDocumentText(const TThemeDocument& document);
