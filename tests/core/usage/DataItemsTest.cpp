/*
 * Checks the catalogue of data items that the palette offers, the lookup of items by name and the
 * rules by which item tokens in a text are expanded. The first two tests read the catalogue
 * directly. The third test expands every catalogued item through a data mine that has a watched
 * adapter. The last test drives ExpandDataItems with a lookup that answers "V" for any known item
 * and refuses unknown ones, so each expected string shows only how the text around the tokens is
 * treated.
 */
#include "usage/DataItems.h"

#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "usage/DataMine.h"

#include <QMap>
#include <gtest/gtest.h>

// The fifty-two items of the eight original groups, and the data-cap figures in a group of
// their own.
TEST(DataItems, ThePaletteOffersItsItemsInNineGroups) {
    QStringList groups;
    QMap<QString, int> perGroup;
    QStringList subGroups;
    int offered = 0;
    // Items with a null Group are not offered and are skipped. A group name is appended only when
    // it differs from the previous one, so a group split into two runs would appear twice and fail
    // the order check below.
    for (const TDataItem& item : DataItemCatalogue()) {
        if (!item.Group)
            continue;
        ++offered;
        const QString group = QString::fromUtf8(item.Group);
        if (groups.isEmpty() || groups.back() != group)
            groups << group;
        ++perGroup[group];
        if (item.SubGroup && !subGroups.contains(QString::fromUtf8(item.SubGroup)))
            subGroups << QString::fromUtf8(item.SubGroup);
    }
    // 52 items in the eight groups plus the 22 quota figures gives 74 offered items.
    EXPECT_EQ(offered, 52 + 22);
    // Each group in one run, in display order.
    EXPECT_EQ(groups, (QStringList{"Adapter Data", "Daily Data", "Dates & Times", "Hourly Data",
                                   "Misc Data", "Monthly Data", "Quota Data", "Weekly Data",
                                   "Yearly Data"}));
    // Four units of five amounts, the percentage and the days left.
    EXPECT_EQ(perGroup.value(QStringLiteral("Quota Data")), 22);
    EXPECT_EQ(perGroup.value(QStringLiteral("Adapter Data")), 10);
    EXPECT_EQ(perGroup.value(QStringLiteral("Misc Data")), 9);
    EXPECT_EQ(subGroups, (QStringList{"Misc", "Since Reboot"}));
    // The catalogue's first entry is also the first item of the first group, "Adapter Data".
    EXPECT_STREQ(DataItemCatalogue().front().Text, "%Adapter:KBInPerSec%");
}

TEST(DataItems, NamesAreFoundWithoutRegardToCase) {
    const TDataItem* item = FindDataItem(u"archive:gbboththismonth");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->Text, "%Archive:GBBothThisMonth%");
    EXPECT_EQ(FindDataItem(u"ARCHIVE:GBBOTHTHISMONTH"), item);
    // An unknown name and a bare category without an item both give nullptr, not a nearest match.
    EXPECT_EQ(FindDataItem(u"Archive:GBBothThisDecade"), nullptr);
    EXPECT_EQ(FindDataItem(u"Archive"), nullptr);
    ASSERT_NE(FindDataItem(u"theme:path"), nullptr);
    EXPECT_EQ(FindDataItem(u"theme:path")->Source, TDataItemSource::ThemePath);
}

// Every item of the catalogue is understood: with a watched adapter each one expands to a value,
// and only %Theme:Path% needs a theme to do so.
TEST(DataItems, TheDataMineUnderstandsEveryItemOfTheCatalogue) {
    TestEnvironment env;
    ScriptedInterfaceTable table;
    // The settings below name the key that ends in 5E, matching this row, so the mine watches it
    // and adapter items have a value.
    table.rows = {
        ScriptedInterfaceTable::Row(2, QStringLiteral("eth0"), 0x5E, 5000, 7000, 100000000)};
    env.WriteFile(QStringLiteral("config.ini"),
                  "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-1A-2B-3C-4D-5E\n");
    env.OpenSettingsFile();
    TDataMine& mine = env.CreateDataMine();
    ASSERT_NE(mine.ActiveAdapter, nullptr);
    for (const TDataItem& item : DataItemCatalogue()) {
        const QString text = QString::fromLatin1(item.Text);
        const QString value = mine.Expand(text);
        // With no theme the item is unknown. Its closing percent is taken as the start of a
        // further token, which stands alone at the end and is dropped, so "%Theme:Path" is left.
        if (item.Source == TDataItemSource::ThemePath)
            EXPECT_EQ(value, QStringLiteral("%Theme:Path")) << item.Text; // unknown here
        else
            EXPECT_FALSE(value.contains(QLatin1Char('%')))
                << item.Text << " gave " << qPrintable(value);
    }
}

// Traced through the cases: an unknown "%foo" is written back, and its closing percent opens the
// next token. In "%foo% x" that token " x" is unknown and kept whole, while in "%foo%" the
// trailing lone percent vanishes. "%%" is an empty token and gives nothing. An unterminated known
// token at the end, as in "a%Times:Day", still expands.
TEST(DataItems, ExpansionRulesOfUnknownItemsAndStrayPercents) {
    const auto lookup = [](const TDataItem* item, QStringView, QString& value) {
        if (!item)
            return false;
        value = QStringLiteral("V");
        return true;
    };
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%foo% x", "%foo% x"},
        {"%foo%", "%foo"},
        {"50% done", "50% done"},
        {"50%", "50"},
        {"%%", ""},
        {"a%Times:Day", "aV"},
        {"%Times:Day%%Times:Date%", "VV"},
        {"%x%Times:Day%", "%xV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandDataItems(QString::fromLatin1(c.text), lookup),
                  QString::fromLatin1(c.expected))
            << c.text;
}
