/*
 * These tests drive TFWizard over a scripted table of three interfaces, lo, eth0 and wlan0. They
 * cover its two pages, the adapter choice and the month start, along with the Next, Back and
 * Finish captions and the ordinal suffix of the start day. They also check what Finish writes to
 * the settings and the data mine. The fixture opens a settings file and fills the table before
 * each test. Tests that change rows do so before CreateDataMine, and each wizard is built from the
 * environment's settings and data mine.
 */
#include "ui/settings/Wizard.h"

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "ui/settings/UpDown.h"
#include "usage/DataMine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
using Row = ScriptedInterfaceTable;

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.OpenSettingsFile();
        // The third value becomes the address shown in the combo text, so 0x02 ends wlan0's entry
        // in "-02". lo has 0 there and no address, and eth0's fourth value of 0 is what the
        // auto-select test treats as nothing received.
        table.rows = {
            Row::Row(1, QStringLiteral("lo"), 0, 5000, 5000, 10000000),
            Row::Row(2, QStringLiteral("eth0"), 0x01, 0, 900, 1000000000),
            Row::Row(3, QStringLiteral("wlan0"), 0x02, 700, 800, 54000000),
        };
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};
} // namespace

TEST_F(WizardTest, HasItsControlsAndNoCloseBox) {
    env.CreateDataMine();
    TFWizard wizard({nullptr, env.Settings(), env.Mine()});
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Setup"));
    EXPECT_EQ(wizard.size(), QSize(422, 174));
    EXPECT_FALSE(wizard.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(wizard.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    const auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->widget(0)->objectName(), QStringLiteral("pAdapter"));
    EXPECT_EQ(pages->widget(1)->objectName(), QStringLiteral("pMonthStart"));
    EXPECT_EQ(pages->currentIndex(), 0);
    for (const char* name : {"BNext", "BBack", "bAutoSelect"})
        EXPECT_NE(wizard.findChild<QPushButton*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(wizard.bAutoSelect->text(), QStringLiteral("Auto-Select"));
    EXPECT_TRUE(wizard.BNext->isDefault());
    // The start day opens at 1, paired with the suffix "st".
    EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("eMonthBegin"))->text(),
              QStringLiteral("1"));
    EXPECT_EQ(wizard.findChild<QLabel*>(QStringLiteral("LDateSuffix"))->text(),
              QStringLiteral("st"));
    // The same entries as the settings dialog, the data mine's choice selected.
    const auto* adapters = wizard.findChild<QComboBox*>(QStringLiteral("cbAdapters"));
    ASSERT_NE(adapters, nullptr);
    ASSERT_EQ(adapters->count(), 3);
    // Each entry is the description, then " @", then the address.
    EXPECT_EQ(adapters->itemText(2), QStringLiteral("wlan0 @00-1A-2B-3C-4D-02"));
    EXPECT_EQ(adapters->currentIndex(), 0);
}

TEST_F(WizardTest, NextBackAndFinishCaptionsFollowThePage) {
    env.CreateDataMine();
    TFWizard wizard({nullptr, env.Settings(), env.Mine()});
    EXPECT_EQ(wizard.BNext->text(), QStringLiteral("&Next"));
    EXPECT_EQ(wizard.BBack->text(), QStringLiteral("&Back"));
    EXPECT_FALSE(wizard.BBack->isEnabled());

    wizard.BNext->click();
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.pMonthStart);
    // On the last page Next turns into Finish, and a click there accepts the dialog, as the Finish
    // test shows.
    EXPECT_EQ(wizard.BNext->text(), QStringLiteral("Finish"));
    EXPECT_TRUE(wizard.BBack->isEnabled());

    wizard.BBack->click();
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.pAdapter);
    // Back on the first page the caption has no accelerator any more.
    EXPECT_EQ(wizard.BNext->text(), QStringLiteral("Next"));
    EXPECT_FALSE(wizard.BBack->isEnabled());
    // Back is disabled on the first page, so this click must leave the page unchanged.
    wizard.BBack->click();
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.pAdapter);
    // Nothing is written on the way.
    EXPECT_FALSE(env.Settings()->Exists(Setting::monthoffset));
}

TEST_F(WizardTest, TheMonthStartSuffixFollowsTheArrows) {
    env.CreateDataMine();
    TFWizard wizard({nullptr, env.Settings(), env.Mine()});
    wizard.BNext->click();
    wizard.udMonthBegin->setValue(21);
    // The arrow moves 21 to 22, whose suffix is "nd".
    QTest::keyClick(wizard.udMonthBegin, Qt::Key_Up);
    EXPECT_EQ(wizard.LDateSuffix->text(), QStringLiteral("nd"));
    wizard.udMonthBegin->setValue(29);
    QTest::keyClick(wizard.udMonthBegin, Qt::Key_Up);
    EXPECT_EQ(wizard.LDateSuffix->text(), QStringLiteral("th"));
    // Going from 29 to 30 gives "th", and the edit field shows 30, so it follows the arrows.
    EXPECT_EQ(wizard.eMonthBegin->text(), QStringLiteral("30"));
}

TEST_F(WizardTest, FinishWritesBothKeysAndWatchesTheAdapter) {
    env.CreateDataMine();
    TFWizard wizard({nullptr, env.Settings(), env.Mine()});
    wizard.show();
    wizard.bAutoSelect->click(); // lo has no address, eth0 received nothing
    EXPECT_EQ(wizard.cbAdapters->currentIndex(), 2);
    wizard.BNext->click();
    // Day 15 is stored below as monthoffset 14, which is the day minus one.
    wizard.udMonthBegin->setValue(15);
    wizard.BNext->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(env.Settings()->Read(Setting::monthoffset), 14);
    // Only the address is stored, without the description.
    EXPECT_EQ(env.Settings()->Read(Setting::activeadapter), QStringLiteral("00-1A-2B-3C-4D-02"));
    ASSERT_NE(env.Mine()->ActiveAdapter, nullptr);
    EXPECT_EQ(env.Mine()->ActiveAdapter->Description, QStringLiteral("wlan0"));
    // A finished wizard ends the first run.
    EXPECT_FALSE(IsFirstRun(*env.Settings()));
}

TEST_F(WizardTest, WithoutAnyAdapterFinishKeepsTheWizardOpen) {
    // The table is cleared before the data mine is created, so the mine sees no adapters at all.
    table.rows.clear();
    env.CreateDataMine();
    TFWizard wizard({nullptr, env.Settings(), env.Mine()});
    wizard.show();
    wizard.bAutoSelect->click();
    wizard.BNext->click();
    wizard.BNext->click();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.pMonthStart);
    EXPECT_FALSE(env.Settings()->Exists(Setting::monthoffset));
    EXPECT_FALSE(env.Settings()->Exists(Setting::activeadapter));
    // Finish fails silently here, with no message recorded.
    EXPECT_TRUE(env.messages.messages.empty());
    // Closed without Finish: still a first run.
    wizard.reject();
    EXPECT_TRUE(IsFirstRun(*env.Settings()));
}

TEST_F(WizardTest, ProposesTheInterfaceOfTheDefaultRouteAndAutoSelectKeepsIt) {
    for (TInterfaceRow& row : table.rows)
        row.Name = row.Description;
    table.rows[0].Loopback = true;
    // eth0 has received nothing yet, so the traffic rule alone would pass it over.
    table.routes = {{QStringLiteral("wlan0"), 600, false}, {QStringLiteral("eth0"), 100, false}};
    env.CreateDataMine();
    TFWizard wizard({nullptr, env.Settings(), env.Mine()});
    wizard.show();
    EXPECT_EQ(wizard.cbAdapters->currentText(), QStringLiteral("eth0 @00-1A-2B-3C-4D-01"));
    wizard.bAutoSelect->click();
    EXPECT_EQ(wizard.cbAdapters->currentText(), QStringLiteral("eth0 @00-1A-2B-3C-4D-01"));
    // The route moved to the wireless link after the wizard opened: Auto-Select follows it.
    table.routes = {{QStringLiteral("wlan0"), 600, false}};
    // Auto-Select reads the routes at each click rather than the ones in place when the wizard
    // opened.
    wizard.bAutoSelect->click();
    EXPECT_EQ(wizard.cbAdapters->currentText(), QStringLiteral("wlan0 @00-1A-2B-3C-4D-02"));
}
