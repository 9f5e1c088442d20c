/*
 * Checks ParseUpdateDefinition, ReadUpdateDefinition and ChooseMirror on hand-written update
 * definitions. Definition wraps one product element in a software root. Each result's Status,
 * Version, Newer(), Changes and Mirrors are then compared with what the text announces. The cases
 * cover version numbers, malformed and oversize input, change lists, mirror digests, very deep
 * nesting, reading from a file and how evenly mirrors are chosen.
 */
#include "updates/UpdateDefinition.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

namespace {
// Adds the XML declaration and the software root element around the given product element.
QByteArray Definition(const QByteArray& product) {
    return "<?xml version=\"1.0\"?>\n<software>" + product + "</software>";
}
} // namespace

TEST(UpdateDefinition, ComparesTheVersionAsANumber) {
    // The cases imply that the running release is 20: a missing version reads as 20, and only a
    // larger number counts as newer.
    struct Case {
        const char* xml;
        TDefinitionStatus status;
        double version;
        bool newer;
    } const cases[] = {
        {"<meterlyn version=\"21\"/>", TDefinitionStatus::Read, 21, true},
        {"<meterlyn version=\"20\"/>", TDefinitionStatus::Read, 20, false},
        {"<meterlyn version=\"19\"/>", TDefinitionStatus::Read, 19, false},
        {"<meterlyn version=\"20.5\"/>", TDefinitionStatus::Read, 20.5, true},
        {"<meterlyn version=\" 100 \"/>", TDefinitionStatus::Read, 100, true},
        // Compared as numbers, not as texts: "3" sorts after "20" as text.
        {"<meterlyn version=\"3\"/>", TDefinitionStatus::Read, 3, false},
        {"<meterlyn version=\"020\"/>", TDefinitionStatus::Read, 20, false},
        // Missing pieces count as this release.
        {"<meterlyn/>", TDefinitionStatus::Read, 20, false},
        {"<other version=\"99\"/>", TDefinitionStatus::Read, 20, false},
        {"<METERLYN version=\"99\"/>", TDefinitionStatus::Read, 20, false},
        // Not numbers.
        {"<meterlyn version=\"\"/>", TDefinitionStatus::VersionNotANumber, 20, false},
        {"<meterlyn version=\"2.1.0\"/>", TDefinitionStatus::VersionNotANumber, 20, false},
        {"<meterlyn version=\"21a\"/>", TDefinitionStatus::VersionNotANumber, 20, false},
        {"<meterlyn version=\"1e9\"/>", TDefinitionStatus::VersionNotANumber, 20, false},
        {"<meterlyn version=\"inf\"/>", TDefinitionStatus::VersionNotANumber, 20, false},
        {"<meterlyn version=\"nan\"/>", TDefinitionStatus::VersionNotANumber, 20, false},
    };
    // Whitespace around the number and leading zeros are accepted. An exponent, inf and nan are
    // refused even though strtod would accept them.
    for (const Case& c : cases) {
        const TUpdateDefinition definition = ParseUpdateDefinition(Definition(c.xml));
        EXPECT_EQ(definition.Status, c.status) << c.xml;
        EXPECT_EQ(definition.Newer(), c.newer) << c.xml;
        // Version is compared only when the status is Read.
        if (c.status == TDefinitionStatus::Read) {
            EXPECT_DOUBLE_EQ(definition.Version, c.version) << c.xml;
        }
    }
    // Another document element: nothing announced.
    EXPECT_FALSE(ParseUpdateDefinition("<catalog><meterlyn version=\"99\"/></catalog>").Newer());
}

TEST(UpdateDefinition, RefusesWhatIsNotWellFormedOrTooLarge) {
    // Empty input, an unclosed element, plain text, a mismatched end tag and a few raw bytes that
    // are not valid text all give Unreadable rather than a partial result.
    for (const QByteArray& xml : {QByteArray(), QByteArray("<software><meterlyn version=\"21\">"),
                                  QByteArray("not xml at all"), QByteArray("<software></softwar>"),
                                  QByteArray("\xff\xfe\x00<", 4)}) {
        EXPECT_EQ(ParseUpdateDefinition(xml).Status, TDefinitionStatus::Unreadable)
            << xml.toStdString();
    }
    // Just inside and just past the bound.
    const QByteArray head = Definition("<meterlyn version=\"21\"/>") + "<!--";
    const QByteArray tail = "-->";
    // Padding inside a comment keeps the document well-formed while making its size exactly
    // MaxDefinitionSize.
    QByteArray inside =
        head + QByteArray(MaxDefinitionSize - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(inside.size(), MaxDefinitionSize);
    EXPECT_EQ(ParseUpdateDefinition(inside).Status, TDefinitionStatus::Read);
    // One more byte inside the comment puts the document one byte over the limit. It is still
    // well-formed, so Unreadable can only come from the size.
    inside.insert(head.size(), 'x');
    EXPECT_EQ(ParseUpdateDefinition(inside).Status, TDefinitionStatus::Unreadable);
}

TEST(UpdateDefinition, ReadsChangesInOrderAsOneLineEach) {
    // Every child of changes counts, whatever its name. Whitespace inside a change collapses to
    // single spaces and is trimmed. Comments are skipped, nested markup gives up its text,
    // entities are decoded, CDATA is taken as written and an empty element yields an empty entry.
    const TUpdateDefinition definition =
        ParseUpdateDefinition(Definition("<meterlyn version=\"21\"><changes>"
                                         "<change>First fix</change>"
                                         "<item>  Second\n   fix  </item>"
                                         "<!-- a comment is no change -->"
                                         "<change>Third <b>bold</b> fix &amp; more</change>"
                                         "<change><![CDATA[Fourth <fix>]]></change>"
                                         "<change/>"
                                         "</changes></meterlyn>"));
    ASSERT_EQ(definition.Status, TDefinitionStatus::Read);
    EXPECT_EQ(definition.Changes, (QStringList{"First fix", "Second fix", "Third bold fix & more",
                                               "Fourth <fix>", ""}));
}

TEST(UpdateDefinition, ReadsMirrorsWithTheirDigests) {
    // Digests are written as 64 hex characters and read back as the 32 raw bytes.
    const QByteArray digest = QCryptographicHash::hash("installer", QCryptographicHash::Sha256);
    const QByteArray hex = digest.toHex();
    // The six entries cover: a lowercase digest with a scheme, an uppercase digest under another
    // element name with a padded URL, no digest, 62 hex characters, 64 characters ending in a
    // non-hex g, and a URL of only spaces.
    const TUpdateDefinition definition =
        ParseUpdateDefinition(Definition("<meterlyn version=\"21\"><mirrors>"
                                         "<mirror sha256=\"" +
                                         hex +
                                         "\">http://one.example/meterlyn.deb</mirror>"
                                         "<any sha256=\"" +
                                         hex.toUpper() +
                                         "\"> two.example/meterlyn.AppImage </any>"
                                         "<mirror>three.example/meterlyn.deb</mirror>"
                                         "<mirror sha256=\"" +
                                         hex.left(62) +
                                         "\">four.example/short</mirror>"
                                         "<mirror sha256=\"" +
                                         hex.left(63) +
                                         "g\">five.example/not-hex</mirror>"
                                         "<mirror sha256=\"" +
                                         hex +
                                         "\">   </mirror>"
                                         "</mirrors></meterlyn>"));
    ASSERT_EQ(definition.Status, TDefinitionStatus::Read);
    ASSERT_EQ(definition.Mirrors.size(), 5); // the entry without a URL is left out
    EXPECT_EQ(definition.Mirrors[0].Url, QStringLiteral("http://one.example/meterlyn.deb"));
    EXPECT_EQ(definition.Mirrors[0].Sha256, digest);
    EXPECT_EQ(definition.Mirrors[1].Url, QStringLiteral("two.example/meterlyn.AppImage"));
    EXPECT_EQ(definition.Mirrors[1].Sha256, digest);
    // A missing, short or malformed digest leaves Sha256 empty but keeps the mirror.
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(definition.Mirrors[i].Sha256.isEmpty()) << i;
}

TEST(UpdateDefinition, DeepNestingNeitherCrashesNorRecursesAway) {
    // A hundred thousand nested elements sit inside one change, and the text at the bottom must
    // still become that whole change.
    const int depth = 100000;
    QByteArray xml = "<software><meterlyn version=\"21\"><changes><change>";
    xml += QByteArray("<a>").repeated(depth) + "deep" + QByteArray("</a>").repeated(depth);
    xml += "</change></changes></meterlyn></software>";
    const TUpdateDefinition definition = ParseUpdateDefinition(xml);
    ASSERT_EQ(definition.Status, TDefinitionStatus::Read);
    EXPECT_EQ(definition.Changes, QStringList{"deep"});
}

TEST(UpdateDefinition, ReadsTheFileAndTreatsAMissingOneAsUnreadable) {
    TestEnvironment env;
    env.WriteFile(QStringLiteral("meterlyn.xml"), Definition("<meterlyn version=\"22\"/>"));
    const TUpdateDefinition read = ReadUpdateDefinition(env.DataPath() + "meterlyn.xml");
    EXPECT_EQ(read.Status, TDefinitionStatus::Read);
    EXPECT_DOUBLE_EQ(read.Version, 22);
    EXPECT_EQ(ReadUpdateDefinition(env.DataPath() + "missing.xml").Status,
              TDefinitionStatus::Unreadable);
    // A file ten bytes over the bound is refused when read from disk as well.
    env.WriteFile(QStringLiteral("big.xml"), QByteArray(MaxDefinitionSize + 10, ' '));
    EXPECT_EQ(ReadUpdateDefinition(env.DataPath() + "big.xml").Status,
              TDefinitionStatus::Unreadable);
}

TEST(UpdateDefinition, EveryMirrorCanBeChosen) {
    // A fixed seed makes the draws the same on every run.
    QRandomGenerator random(17);
    // No mirrors gives -1, and one mirror always gives index 0.
    EXPECT_EQ(ChooseMirror(0, random), -1);
    EXPECT_EQ(ChooseMirror(1, random), 0);
    for (int count : {2, 3, 5}) {
        QSet<qsizetype> chosen;
        // For each count, 200 draws must hit every index from 0 to count - 1.
        for (int i = 0; i < 200; ++i) {
            const qsizetype index = ChooseMirror(count, random);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, count);
            chosen.insert(index);
        }
        EXPECT_EQ(chosen.size(), count) << "the last entry must be reachable too";
    }
}
