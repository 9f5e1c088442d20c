#include "document/ThemeDocument.h"

#include "config/AtomicFile.h"
#include "seams/FileSystem.h"

#include <QFile>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <sstream>

namespace {
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata |
                                   pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_doctype;

bool IsUtf8Name(const QByteArray& name) {
    const QByteArray n = name.toUpper();
    return n.isEmpty() || n == "UTF-8" || n == "UTF8";
}

// The encoding a byte order mark or the first characters announce, or empty.
QByteArray EncodingBySignature(const QByteArray& raw, qsizetype& skip) {
    skip = 0;
    const auto starts = [&](const char* bytes, qsizetype n) {
        return raw.size() >= n && std::equal(bytes, bytes + n, raw.constData());
    };
    if (starts("\xEF\xBB\xBF", 3)) {
        skip = 3;
        return "UTF-8";
    }
    if (starts("\xFF\xFE\0\0", 4)) {
        skip = 4;
        return "UTF-32LE";
    }
    if (starts("\0\0\xFE\xFF", 4)) {
        skip = 4;
        return "UTF-32BE";
    }
    if (starts("\xFF\xFE", 2)) {
        skip = 2;
        return "UTF-16LE";
    }
    if (starts("\xFE\xFF", 2)) {
        skip = 2;
        return "UTF-16BE";
    }
    // "<?" without a mark: the width of the first characters tells.
    if (starts("<\0?\0", 4))
        return "UTF-16LE";
    if (starts("\0<\0?", 4))
        return "UTF-16BE";
    return {};
}

// The encoding an XML declaration names ("" when there is none or it names none).
QByteArray DeclaredEncoding(const QByteArray& raw) {
    if (!raw.startsWith("<?xml"))
        return {};
    const qsizetype end = raw.indexOf("?>");
    if (end < 0 || end > 4096)
        return {};
    const QByteArray declaration = raw.left(end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < declaration.size() &&
           (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t' ||
            declaration[i] == '\r' || declaration[i] == '\n'))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const char quote = declaration[i];
    const qsizetype close = declaration.indexOf(quote, i + 1);
    return close < 0 ? QByteArray() : declaration.mid(i + 1, close - i - 1).trimmed();
}

// The bytes in UTF-8, converted by iconv from the named encoding; nothing for an encoding the
// system does not know or bytes that are not in it.
std::optional<QByteArray> ToUtf8(const QByteArray& bytes, const QByteArray& encoding) {
    iconv_t converter = ::iconv_open("UTF-8", encoding.constData());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // UTF-8 takes at most four bytes for each input byte.
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    const size_t result = ::iconv(converter, &in, &inLeft, &to, &outLeft);
    ::iconv_close(converter);
    if (result == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

bool HasNonAscii(const QByteArray& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The document's text as UTF-8: read in the encoding its mark or declaration names, UTF-8 when
// it names none.
std::optional<QByteArray> DocumentUtf8(const QByteArray& raw) {
    qsizetype skip = 0;
    const QByteArray signature = EncodingBySignature(raw, skip);
    const QByteArray body = raw.mid(skip);
    if (!signature.isEmpty())
        return IsUtf8Name(signature) ? std::optional<QByteArray>(body) : ToUtf8(body, signature);
    const QByteArray declared = DeclaredEncoding(raw);
    if (IsUtf8Name(declared))
        return raw;
    // Earlier versions saved every theme as UTF-8 but kept the old declaration. A declaration
    // read in single bytes cannot be UTF-16 or UTF-32; and text that is valid UTF-8 beyond ASCII
    // is what such a save left, not a text in a one-byte encoding. Both read as UTF-8.
    const QByteArray name = declared.toUpper();
    if (name.startsWith("UTF-16") || name.startsWith("UTF-32") || name.startsWith("UCS") ||
        name.startsWith("UTF16") || name.startsWith("UTF32"))
        return raw;
    if (HasNonAscii(raw) && ToUtf8(raw, "UTF-8"))
        return raw;
    return ToUtf8(raw, declared);
}
} // namespace

TThemeDocumentPtr ParseThemeDocument(const QByteArray& raw, const QString& fileName) {
    const std::optional<QByteArray> text = DocumentUtf8(raw);
    if (!text)
        return nullptr;
    auto document = std::make_shared<TThemeDocument>();
    const pugi::xml_parse_result result = document->Xml.load_buffer(
        text->constData(), size_t(text->size()), kParseOptions, pugi::encoding_utf8);
    if (!result)
        return nullptr;
    // Saved as UTF-8, so the declaration must say so, or every save would read back wrong.
    const pugi::xml_node declaration = document->Xml.first_child();
    if (declaration.type() == pugi::node_declaration) {
        pugi::xml_attribute encoding = declaration.attribute("encoding");
        if (encoding && !IsUtf8Name(QByteArray(encoding.value())))
            encoding.set_value("UTF-8");
    }
    document->FileName = fileName;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    document->Folder = slash >= 0 ? fileName.left(slash + 1) : QString();
    return document;
}

TThemeDocumentPtr LoadThemeDocument(const QString& fileName) {
    // Only a regular file: a FIFO in a theme's place would keep start-up waiting for ever.
    QFile file;
    if (!OpenRegularFile(file, fileName) || file.size() > kMaxThemeFileSize)
        return nullptr;
    const QByteArray text = ReadAtMost(file, kMaxThemeFileSize);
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
