// A prepared text expands exactly as ExpandDataItems does, whatever the values do between two
// expansions: an item that becomes unknown, a value equal to its item's name, values that
// hold "%" signs.
#include "usage/DataItems.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Sets how the lookup answers for items whose text begins with %Adapter; other known items always
// get the default value.
enum class TMode { Values, Unknown, EchoName, Percent, Empty };

// Known items give a value per item; the modes change how the adapter items answer.
class TLookups {
public:
    TMode mode = TMode::Values;
    // Counts every call of every lambda made by Lookup, whether a prepared or a plain expansion
    // made it.
    int calls = 0;

    // The returned lambda reads mode and counts calls through this pointer, so the TLookups must
    // outlive every lambda it hands out.
    TDataItemLookup Lookup() {
        return [this](const TDataItem* item, QStringView source, QString& value) {
            ++calls;
            // A null item is answered as unknown in every mode.
            if (!item)
                return false;
            const bool adapter =
                QString::fromLatin1(item->Text).startsWith(QLatin1String("%Adapter"));
            if (adapter) {
                switch (mode) {
                case TMode::Unknown:
                    return false;
                case TMode::EchoName:
                    // The value is the source as written, so it looks exactly like an item name
                    // and must not be expanded again.
                    value = source.toString();
                    return true;
                case TMode::Percent:
                    // A value holding a percent sign, which must appear as it is and not start a
                    // new item.
                    value = QStringLiteral("5%");
                    return true;
                case TMode::Empty:
                    value.clear();
                    return true;
                case TMode::Values:
                    break;
                }
            }
            // The default value is the item text's characters 1 to 6 in angle brackets; for
            // example, %Adapter:KBInPerSec% gives <Adapte>.
            value = QStringLiteral("<") + QString::fromLatin1(item->Text).mid(1, 6) +
                    QStringLiteral(">");
            return true;
        };
    }
};

// Edge cases include lone and doubled percent signs, unclosed items, case variants, unknown names,
// non-ASCII letters inside names, line breaks, and spaces just inside the signs.
const char* const kTexts[] = {
    "",
    "plain text",
    "%",
    "%%",
    "%%%",
    "a%",
    "%a",
    "50% done",
    "50%",
    "%foo% x",
    "%foo%",
    "%Adapter:Name%",
    "%adapter:name%%ADAPTER:NAME%",
    "%Adapter:Name",
    "a%Times:Day",
    "Down: %Adapter:KBInPerSec% KB/s",
    "%Unknown:Item%%Adapter:Name%",
    "100%%Adapter:Name%",
    "%%Adapter:Name%%",
    "%Archive:Foo% %Archive:MBInToday%",
    "%Adapter:KBInPerSe\u00e7%",
    "%Adapter:KBInPer\u017fec%", // a long s upper-cases to S
    "%adapter:name%%",
    "x%y%z%w%",
    "%Adapter:%",
    "%:%",
    "%Theme:Path%/x.png",
    "%Adapter:Name%Adapter:Name%",
    "%Times:Date%%Times:Time%",
    "%Adapter:KBInPerSec%\n%Adapter:KBOutPerSec%\r\nline",
    "% Adapter:Name%",
    "%Adapter:Name %",
};

// Adds to kTexts names of 253 to 300 letters followed by an item, around the 255-character cut of
// a source, and one 300-letter name with no closing sign.
QStringList Texts() {
    QStringList texts;
    for (const char* text : kTexts)
        texts << QString::fromUtf8(text);
    // A source is cut after 255 characters: names around that length.
    for (int n : {253, 254, 255, 256, 300})
        texts << QStringLiteral("%") + QString(n, QLatin1Char('a')) +
                     QStringLiteral("%Adapter:Name%");
    // No closing sign follows these 300 letters, so the text ends inside a would-be item.
    texts << QStringLiteral("%") + QString(300, QLatin1Char('b'));
    return texts;
}
} // namespace

// The mode list goes back to earlier modes, so one prepared text is checked after its answers
// change and after they change back.
TEST(PreparedText, ExpandsAsExpandDataItemsWhateverTheValuesDo) {
    const TMode modes[] = {TMode::Values,  TMode::Unknown, TMode::EchoName, TMode::Values,
                           TMode::Percent, TMode::Empty,   TMode::EchoName, TMode::Values};
    for (const QString& text : Texts()) {
        // The text is prepared once, outside the mode loop, so each later expansion runs on
        // whatever the earlier expansions left behind.
        TPreparedText prepared(text);
        TLookups lookups;
        for (TMode mode : modes) {
            lookups.mode = mode;
            // Both sides get lambdas of the same TLookups, so they see the same mode.
            EXPECT_EQ(prepared.Expand(lookups.Lookup()), ExpandDataItems(text, lookups.Lookup()))
                << qPrintable(text.left(60)) << " in mode " << int(mode);
        }
    }
}

TEST(PreparedText, RandomTextsOfItemsAndPercentSigns) {
    const QString pieces[] = {QStringLiteral("%"),
                              QStringLiteral("a"),
                              QStringLiteral(":"),
                              QStringLiteral(" "),
                              QStringLiteral("Adapter:Name"),
                              QStringLiteral("Times:Day"),
                              QStringLiteral("Archive:Nope"),
                              QStringLiteral("adapter:kbinpersec")};
    // A fixed seed makes the 2000 random texts the same on every run.
    QRandomGenerator random(19);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        // Up to 11 pieces, so the empty text is among the cases.
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        TPreparedText prepared(text);
        TLookups lookups;
        for (int step = 0; step < 4; ++step) {
            // Any of the five modes, Empty included.
            lookups.mode = TMode(random.bounded(5));
            ASSERT_EQ(prepared.Expand(lookups.Lookup()), ExpandDataItems(text, lookups.Lookup()))
                << qPrintable(text) << " in mode " << int(lookups.mode);
        }
    }
}

TEST(PreparedText, ASecondExpansionOnlyAsksForTheItems) {
    TPreparedText prepared(QStringLiteral("In %Adapter:KBInPerSec%, out %Adapter:KBOutPerSec%"));
    TLookups lookups;
    prepared.Expand(lookups.Lookup());
    // Only the calls of the second expansion are counted.
    lookups.calls = 0;
    EXPECT_EQ(prepared.Expand(lookups.Lookup()), QStringLiteral("In <Adapte>, out <Adapte>"));
    // Two calls, one per item; the literal parts ask for nothing.
    EXPECT_EQ(lookups.calls, 2);
    // The parts are "In ", the first item, ", out " and the second item.
    ASSERT_EQ(prepared.Parts().size(), 4u);
    EXPECT_EQ(prepared.Parts()[1].Kind, TPreparedText::TPart::Replaced);
    // With two items there is no sole item.
    EXPECT_EQ(prepared.SoleItem(), nullptr);

    TPreparedText sole(QStringLiteral("%adapter:kbinpersec%"));
    sole.Expand(lookups.Lookup());
    ASSERT_NE(sole.SoleItem(), nullptr);
    // The item keeps the catalogue's spelling while the source keeps the text's own spelling.
    EXPECT_STREQ(sole.SoleItem()->Text, "%Adapter:KBInPerSec%");
    EXPECT_EQ(sole.SoleSource(), QStringLiteral("adapter:kbinpersec"));
    lookups.mode = TMode::Unknown; // the way through the text changes: no longer one item
    // The expected text drops the closing percent sign, and SoleItem returns to null once the item
    // is unknown.
    EXPECT_EQ(sole.Expand(lookups.Lookup()), QStringLiteral("%adapter:kbinpersec"));
    EXPECT_EQ(sole.SoleItem(), nullptr);
}

TEST(PreparedText, NamesAreFoundAsTheUpperCaseRuleFindsThem) {
    for (const TDataItem& item : DataItemCatalogue()) {
        // The name is the item text without its first and last characters, its percent signs.
        const QString name = QString::fromLatin1(item.Text).mid(1).chopped(1);
        EXPECT_EQ(FindDataItem(name.toLower()), &item) << item.Text;
        EXPECT_EQ(FindDataItem(name.toUpper()), &item) << item.Text;
    }
    // The long s upper-cases to S, so it matches; c with a cedilla upper-cases to another letter
    // and finds nothing.
    EXPECT_EQ(FindDataItem(u"Adapter:KBInPer\u017fec"), FindDataItem(u"Adapter:KBInPerSec"));
    EXPECT_EQ(FindDataItem(u"Adapter:KBInPerSe\u00e7"), nullptr);
    EXPECT_EQ(FindDataItem(u"Adapter:KBInPerSecAndMuchLongerThanAnyNameInTheCatalogue"), nullptr);
    EXPECT_EQ(FindDataItem(u""), nullptr);
}
