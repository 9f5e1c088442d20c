// The default themes laid out for the largest figures they can show.
#include "components/ThemeGraph.h"
#include "components/ThemeText.h"
#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "theme/ThemeLibrary.h"
#include "usage/DataMine.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// Every amount, rate and percentage at 99999.99 of its unit; names, dates and times as the data
// mine gives them, at a time of day with the widest figures.
QString LargestFigures(const TDataMine& mine, const QString& value) {
    // Matches Adapter, Archive and Quota fields in a byte, bit or percent unit with any trailing
    // letters, such as %Archive:MBBothToday%; fields outside these, like %Times:Time%, are left
    // for the mine to expand.
    static const QRegularExpression amount(
        QStringLiteral("%(Adapter|Archive|Quota):(KB|MB|GB|TB|Mbit|Kbit|B|Percent)[A-Za-z]*%"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = value;
    // Replacing before expanding keeps these fields away from the mine, so their width does not
    // depend on the recorded traffic.
    text.replace(amount, QStringLiteral("99999.99"));
    return mine.Expand(text);
}

// Parameterised by the folder name of a default theme.
class DefaultThemesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The C locale fixes the decimal point and the digit grouping of the expanded figures.
        QLocale::setDefault(QLocale::c());
        table.rows = {ScriptedInterfaceTable::Row(2, QStringLiteral("wlp0s20f3 (wireless)"), 7)};
        env.WriteFile(QStringLiteral("config.ini"),
                      "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nautocheck=0\n"
                      "activeadapter=00-1A-2B-3C-4D-07\n");
        env.OpenSettingsFile();
        // At 23:58:58 the hours, minutes and seconds all show two digits.
        env.clock.Set(QDateTime(QDate(2024, 12, 28), QTime(23, 58, 58)));
        env.CreateDataMine();
    }
    void TearDown() override { env.DestroyDataMine(); }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};
} // namespace

TEST_P(DefaultThemesTest, NoTwoTextsTouchAtTheLargestFigures) {
    // The theme is copied from the source tree into the test's data folder under the name Case, so
    // LoadTheme reads it as it would any installed theme.
    QFile file(QStringLiteral(METERLYN_SOURCE_DIR "/defaults/Themes/") +
               QString::fromLatin1(GetParam()) + QStringLiteral("/repositary.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    env.WriteFile(QStringLiteral("Themes/Case/repositary.xml"), file.readAll());
    TTheme theme(env.Mine());
    theme.LoadTheme(ThemeFile(QStringLiteral("Case")));
    const TThemeElement* main = theme.Elements().Find(QStringLiteral("main"));
    ASSERT_NE(main, nullptr);
    // The main element's width and height form the surface that every text must stay inside.
    const QRect surface(0, 0, main->Width(), main->Height());

    struct Box {
        QString name;
        QRect rect;
    };
    QList<Box> texts;
    QList<Box> graphs;
    for (int i = 0; i < theme.Elements().Count(); ++i) {
        TThemeElement& element = theme.Elements().Item(i);
        // Only texts and graphs are collected; shapes and other kinds may lie under anything.
        if (auto* text = dynamic_cast<TThemeText*>(element.Component())) {
            text->Text = LargestFigures(*env.Mine(), element.Property({"value"}));
            // Bounds takes the surface height and gives an empty rectangle for a text that cannot
            // reach the surface.
            const QRect box = text->Bounds(surface.height());
            if (!box.isEmpty()) // the tray tip's text lies off the surface
                texts.append({element.Name(), box});
        } else if (auto* graph = dynamic_cast<TThemeGraph*>(element.Component())) {
            graphs.append({element.Name(), QRect(graph->X, graph->Y, graph->Width, graph->Height)});
        }
    }
    // Requiring six texts on the surface stops a theme that loaded nothing from passing with no
    // pairs to compare.
    ASSERT_GE(texts.size(), 6);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const Box& a = texts[i];
        EXPECT_TRUE(surface.contains(a.rect)) << a.name.toStdString() << " leaves the window";
        // Starting j at i + 1 compares each pair of texts once.
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(a.rect.intersects(texts[j].rect))
                << a.name.toStdString() << " runs into " << texts[j].name.toStdString();
        for (const Box& graph : graphs)
            EXPECT_FALSE(a.rect.intersects(graph.rect))
                << a.name.toStdString() << " runs into the graph " << graph.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Themes, DefaultThemesTest, ::testing::Values("Darvelo", "Darvelo (Quota)", "Darvelo (Vista)"),
    [](const ::testing::TestParamInfo<const char*>& param) {
        // gtest names allow only letters, digits and underscores, so "A (B)" becomes "AB".
        QString name = QString::fromLatin1(param.param);
        name.remove(QLatin1Char(' ')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        return name.toStdString();
    });
