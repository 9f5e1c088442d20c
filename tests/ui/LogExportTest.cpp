/*
 * Checks the log manager's export of the shown adapter's day table to a CSV file. LogExportTest
 * writes settings and a log for the watched adapter, then creates the data mine. The test then
 * clicks bExport and checks the recorded save request and the file written. With scripted answers
 * on env.dialogs and env.messages, it also covers a cancel and a path that cannot be written.
 */
#include "ui/logs/LogManager.h"

#include "support/TestSupport.h"
#include "support/TwoAdapters.h"
#include "usage/DataMine.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
TDateTime Day(int y, int m, int d) {
    return EncodeDate(QDate(y, m, d));
}

class LogExportTest : public TwoAdaptersTest {
protected:
    // The log is written before CreateDataMine, so it is already on disk when the mine opens it.
    void Start(const QByteArray& log) {
        OpenSettings("averagedata=0\n");
        env.WriteFile(QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat"), log);
        env.CreateDataMine();
    }
};
} // namespace

// The shown day table goes to a CSV file the user names: newest day first, ISO dates, whole
// bytes whatever unit the list shows.
TEST_F(LogExportTest, TheDayTableIsSavedAsCsv) {
    // 1572864 is 1.5 × 1048576. The next day holds the largest unsigned 64-bit count, which the
    // file must give in full digits.
    Start(LogRecord(Day(2026, 11, 30), 1572864, 1024) +
          LogRecord(Day(2026, 12, 1), 18446744073709551615ull, 0));
    TLogManager m(TProgramObjects{nullptr, env.Settings(), env.Mine()});
    auto* button = m.findChild<QPushButton*>(QStringLiteral("bExport"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Export.."));

    const QString path = env.DataPath() + QStringLiteral("out/days.csv");
    QDir().mkpath(env.DataPath() + QStringLiteral("out"));
    env.dialogs.SetNextAnswer(path);
    button->click();
    ASSERT_EQ(env.dialogs.requests.size(), 1u);
    EXPECT_EQ(env.dialogs.requests.front().kind, QStringLiteral("save"));
    EXPECT_EQ(env.dialogs.requests.front().text, QStringLiteral("CSV Files (*.csv)|*.csv"));
    // The suggested file name is the adapter address with .csv in place of .dat.
    EXPECT_EQ(env.dialogs.requests.front().value, QStringLiteral("00-1A-2B-3C-4D-5E.csv"));
    EXPECT_EQ(env.ReadFile(QStringLiteral("out/days.csv")),
              QByteArray("date,received,sent\r\n"
                         "2026-12-01,18446744073709551615,0\r\n"
                         "2026-11-30,1572864,1024\r\n"));
    EXPECT_TRUE(env.messages.messages.empty());

    // Cancelled: nothing written.
    button->click();
    // No answer was scripted for this click, so the dialog counts as cancelled: a second request
    // is made and nothing else happens.
    EXPECT_EQ(env.dialogs.requests.size(), 2u);

    // A place that cannot take the file is told.
    env.dialogs.SetNextAnswer(env.DataPath() + QStringLiteral("no/such/folder/days.csv"));
    // Only "out" was created, so this folder does not exist, the write fails and one error box is
    // expected.
    button->click();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Export Log"));
    EXPECT_EQ(env.messages.messages.front().icon, MessageIcon::Error);
}
