/*
 * Tests the Quota page of the settings dialog. The fixture scripts two interfaces, eth0 and wlan0,
 * and writes a config.ini that gives the wlan0 key a cap, a threshold list and a remembered
 * warning record, plus a cap for a key no interface has. It then opens the settings file and a
 * data mine. Each test builds TFSettings from these objects, finds the page by its object name and
 * drives its adapter list and editors directly. The checks cover what the page shows for each
 * adapter and what OK and Cancel leave in config.ini as read back through ReadQuota.
 */
#include "ui/settings/QuotaPage.h"

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "ui/settings/Settings.h"
#include "usage/DataMine.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
using Row = ScriptedInterfaceTable;
// One binary gigabyte, 2^30 bytes; the configured cap of 53687091200 bytes is 50 * kGiB, which the
// page shows as 50 GB.
constexpr quint64 kGiB = quint64(1) << 30;

class QuotaPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The third argument becomes the last byte of the hardware address, so wlan0 has the key
        // ending in 02 that config.ini configures.
        table.rows = {
            Row::Row(1, QStringLiteral("eth0"), 0x01, 0, 0, 1000000000),
            Row::Row(2, QStringLiteral("wlan0"), 0x02, 0, 0, 54000000),
        };
        env.WriteFile(QStringLiteral("config.ini"),
                      "[settings]\nactiveadapter=00-1A-2B-3C-4D-02\n[quota]\n"
                      "00-1A-2B-3C-4D-02=53687091200\n00-1A-2B-3C-4D-02.thresholds=50,75\n"
                      "00-1A-2B-3C-4D-02.told=2027-02-01;53687091200;50;0\n"
                      "AA-BB-CC-DD-EE-FF=1073741824\n");
        env.OpenSettingsFile();
        env.CreateDataMine();
    }
    // Matches by suffix because each list item ends with the adapter's key. It returns -1 when no
    // item matches.
    static int RowOf(const TQuotaPage& page, const QString& key) {
        for (int i = 0; i < page.lQuotaAdapters->count(); ++i)
            if (page.lQuotaAdapters->item(i)->text().endsWith(key))
                return i;
        return -1;
    }

    // The quota page needs no theme, so the theme slot is null.
    TProgramObjects Objects() const { return {nullptr, env.Settings(), env.Mine()}; }
    static QPushButton* Button(const TFSettings& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};
} // namespace

TEST_F(QuotaPageTest, ThePageShowsTheWatchedAdaptersCapAndAbsentCappedAdapters) {
    TFSettings dialog(Objects());
    TQuotaPage* page = dialog.findChild<TQuotaPage*>(QStringLiteral("pQuota"));
    ASSERT_NE(page, nullptr);
    const auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("ContentPages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(pages->indexOf(page)), QStringLiteral("Quota"));
    // Two adapters of this machine and one that only config.ini knows.
    ASSERT_EQ(page->lQuotaAdapters->count(), 3);
    // The list opens on the adapter that settings name as active.
    EXPECT_EQ(page->lQuotaAdapters->currentRow(),
              RowOf(*page, QStringLiteral("00-1A-2B-3C-4D-02")));
    // 53687091200 bytes divided by kGiB gives 50, shown with the GB unit.
    EXPECT_DOUBLE_EQ(page->udQuotaLimit->value(), 50.0);
    EXPECT_EQ(page->cbQuotaUnit->currentText(), QStringLiteral("GB"));
    EXPECT_EQ(page->eQuotaThresholds->text(), QStringLiteral("50,75"));
    EXPECT_EQ(page->cbQuotaCount->currentText(), QStringLiteral("Received and sent"));
    page->lQuotaAdapters->setCurrentRow(RowOf(*page, QStringLiteral("00-1A-2B-3C-4D-01")));
    // eth0 has no quota entry, so it shows no cap and the default thresholds 80, 90 and 100.
    EXPECT_DOUBLE_EQ(page->udQuotaLimit->value(), 0.0);
    EXPECT_EQ(page->eQuotaThresholds->text(), QStringLiteral("80,90,100"));
}

TEST_F(QuotaPageTest, OkStoresTheEditsOfEveryAdapterAndCancelWritesNothing) {
    const QByteArray before = env.ReadFile(QStringLiteral("config.ini"));
    // The same edits are made in two dialogs: the first is cancelled and the second accepted, so
    // the results can be compared.
    const auto edit = [](TFSettings& dialog) {
        TQuotaPage* page = dialog.findChild<TQuotaPage*>(QStringLiteral("pQuota"));
        page->lQuotaAdapters->setCurrentRow(RowOf(*page, QStringLiteral("00-1A-2B-3C-4D-01")));
        page->udQuotaLimit->setValue(1.5);
        page->cbQuotaUnit->setCurrentIndex(2);  // TB
        page->cbQuotaCount->setCurrentIndex(1); // received
        page->udQuotaDay->setValue(700);        // MB
        page->eQuotaThresholds->setText(QStringLiteral("95, 70"));
        // Another adapter: the edits above are kept meanwhile.
        page->lQuotaAdapters->setCurrentRow(RowOf(*page, QStringLiteral("AA-BB-CC-DD-EE-FF")));
        // A limit of zero removes the cap of the key that only config.ini knows.
        page->udQuotaLimit->setValue(0); // no cap any more
        page->lQuotaAdapters->setCurrentRow(RowOf(*page, QStringLiteral("00-1A-2B-3C-4D-02")));
        // A threshold text that cannot be parsed as a list, entered for the wlan0 adapter.
        page->eQuotaThresholds->setText(QStringLiteral("not a list"));
    };
    {
        TFSettings dialog(Objects());
        edit(dialog);
        Button(dialog, "bCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // After Cancel the file is byte for byte what it was before the dialog opened.
        EXPECT_EQ(env.ReadFile(QStringLiteral("config.ini")), before);
    }
    TFSettings dialog(Objects());
    edit(dialog);
    Button(dialog, "bOK")->click();
    const TQuota first = ReadQuota(*env.Settings(), QStringLiteral("00-1A-2B-3C-4D-01"));
    // 1.5 TB is 1.5 * 1024 = 1536 GiB, which is 1536 * kGiB = 1649267441664 bytes.
    EXPECT_EQ(first.Limit, quint64(1.5 * 1024) * kGiB);
    // 700 MB is 700 << 20 = 734003200 bytes.
    EXPECT_EQ(first.DayLimit, 700ull << 20);
    // Choosing index 1 ("received") in the count box is stored as Count 0, so the combo index and
    // the stored value differ.
    EXPECT_EQ(first.Count, 0);
    // The typed "95, 70" is accepted with its space and stored in ascending order.
    EXPECT_EQ(first.Thresholds, (std::vector<int>{70, 95}));
    EXPECT_FALSE(ReadQuota(*env.Settings(), QStringLiteral("AA-BB-CC-DD-EE-FF")).Capped());
    // Untouched but for a list that is not one: it keeps its cap, its thresholds and what the
    // warnings remember.
    const TQuota second = ReadQuota(*env.Settings(), QStringLiteral("00-1A-2B-3C-4D-02"));
    // 50 * kGiB, the same cap that was loaded from config.ini.
    EXPECT_EQ(second.Limit, 50 * kGiB);
    EXPECT_EQ(second.Thresholds, (std::vector<int>{50, 75}));
    EXPECT_EQ(env.Settings()->ReadString(QStringLiteral("quota"),
                                         QStringLiteral("00-1A-2B-3C-4D-02.told"), QString()),
              QStringLiteral("2027-02-01;53687091200;50;0"));
}
