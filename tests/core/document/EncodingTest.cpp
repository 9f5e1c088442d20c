// Theme files in the encodings Windows editors write: read as their declaration says, saved as
// UTF-8 with a declaration that says so, so every save reads back the same.
#include "document/ThemeDocument.h"
#include "document/ThemeProperty.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {
// The text has characters outside ASCII, the euro sign among them, which windows-1252 and
// ISO-8859-15 store as different bytes, so each case shows that its declared encoding was used.
const QString kText = QStringLiteral("Caf\u00e9 \u20ac5 na\u00efve");

// Wraps value in a minimal theme with one TEXT element after the given declaration, which may be
// empty.
QByteArray Document(const QByteArray& declaration, const QByteArray& value) {
    return declaration + "<theme><element name=\"T\" kind=\"TEXT\"><value>" + value +
           "</value></element></theme>\n";
}

// Peek reads without adding nodes, so checking the value leaves the document as loaded.
QString ValueOf(const TThemeDocument& document) {
    return ThemeProperty::Peek(document.Xml.child("theme").child("element"), {"value"});
}
} // namespace

// Each case loads the bytes and checks that the value decodes to kText. It then saves and checks
// for UTF-8 with no other encoding named, and finally loads and saves again to check that the
// bytes repeat exactly.
TEST(ThemeEncodings, ReadAsDeclaredAndSavedAsUtf8) {
    QStringEncoder utf16le(QStringEncoder::Utf16LE);
    QStringEncoder utf16be(QStringEncoder::Utf16BE);
    // The UTF-16 cases encode the whole document, declaration included, with no final newline.
    const QString utf16Text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><theme><element name=\"T\" "
                       "kind=\"TEXT\"><value>") +
        kText + QStringLiteral("</value></element></theme>");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"windows-1252",
         Document("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "Caf\xe9 \x80"
                                                                         "5 na\xefve")},
        {"ISO-8859-15",
         Document("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n", "Caf\xe9 \xa4"
                                                                        "5 na\xefve")},
        {"UTF-8 declared",
         Document("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", kText.toUtf8())},
        {"no declaration", Document("", kText.toUtf8())},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + Document("<?xml version=\"1.0\"?>", kText.toUtf8())},
        {"UTF-16LE with a mark", "\xFF\xFE" + QByteArray(utf16le(utf16Text))},
        {"UTF-16BE with a mark", "\xFE\xFF" + QByteArray(utf16be(utf16Text))},
        {"UTF-16LE without a mark", QByteArray(utf16le(utf16Text))},
        // What an earlier version saved: UTF-8 bytes under the old declaration.
        {"UTF-8 under a UTF-16 declaration",
         Document("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", kText.toUtf8())},
        {"UTF-8 under an ISO-8859-1 declaration",
         Document("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", kText.toUtf8())},
    };
    TestEnvironment env;
    for (const auto& c : cases) {
        env.WriteFile(QStringLiteral("theme.xml"), c.bytes);
        const QString file = env.DataPath() + QStringLiteral("theme.xml");
        const TThemeDocumentPtr document = LoadThemeDocument(file);
        ASSERT_TRUE(document) << c.what;
        EXPECT_EQ(ValueOf(*document), kText) << c.what;
        // Saved, read back, saved again: the same text, declared as what it is.
        ASSERT_TRUE(SaveThemeDocument(*document)) << c.what;
        const QByteArray saved = env.ReadFile(QStringLiteral("theme.xml"));
        EXPECT_TRUE(saved.contains(kText.toUtf8())) << c.what;
        // The save names no other encoding, so a later load cannot decode its UTF-8 bytes as
        // something else.
        EXPECT_FALSE(saved.contains("windows-1252") || saved.contains("UTF-16") ||
                     saved.contains("ISO-8859"))
            << c.what;
        const TThemeDocumentPtr again = LoadThemeDocument(file);
        ASSERT_TRUE(again) << c.what;
        EXPECT_EQ(ValueOf(*again), kText) << c.what;
        ASSERT_TRUE(SaveThemeDocument(*again));
        // The second save matches the first byte for byte.
        EXPECT_EQ(env.ReadFile(QStringLiteral("theme.xml")), saved) << c.what;
    }
}

// ParseThemeDocument rejects an encoding name it does not know, a byte the declared encoding
// cannot map, and a UTF-16 mark with no complete document after it.
TEST(ThemeEncodings, AnUnknownEncodingOrBytesOutsideItFailToLoad) {
    EXPECT_FALSE(
        ParseThemeDocument(Document("<?xml version=\"1.0\" encoding=\"x-no-such\"?>", "a")));
    // 0x81 has no character in windows-1252.
    EXPECT_FALSE(
        ParseThemeDocument(Document("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "a\x81")));
    EXPECT_FALSE(ParseThemeDocument("\xFF\xFE<\0t\0h\0"));
}
