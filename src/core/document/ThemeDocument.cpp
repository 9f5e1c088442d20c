#include "document/ThemeDocument.h"

#include "config/AtomicFile.h"

#include <QFile>
#include <sstream>

namespace {
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_doctype;
} // namespace

TThemeDocumentPtr ParseThemeDocument(const QByteArray& text, const QString& fileName) {
    auto document = std::make_shared<TThemeDocument>();
    const pugi::xml_parse_result result =
        document->Xml.load_buffer(text.constData(), size_t(text.size()), kParseOptions);
    if (!result)
        return nullptr;
    document->FileName = fileName;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    document->Folder = slash >= 0 ? fileName.left(slash + 1) : QString();
    return document;
}

TThemeDocumentPtr LoadThemeDocument(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxThemeFileSize)
        return nullptr;
    const QByteArray text = file.read(kMaxThemeFileSize + 1);
    if (text.size() > kMaxThemeFileSize)
        return nullptr;
    return ParseThemeDocument(text, fileName);
}

QByteArray ThemeDocumentText(const TThemeDocument& document) {
    // Raw output keeps the white space read from the file as the layout. White space between
    // top-level nodes is not kept by the parser, so each of them gets a line of its own.
    std::ostringstream out;
    for (pugi::xml_node node = document.Xml.first_child(); node; node = node.next_sibling()) {
        node.print(out, "\t", pugi::format_raw, pugi::encoding_utf8);
        out << '\n';
    }
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool SaveThemeDocument(const TThemeDocument& document) {
    if (document.FileName.isEmpty() || !QFile::exists(document.FileName))
        return false;
    return WriteFileAtomically(document.FileName, ThemeDocumentText(document));
}
