/*
 * Drives TLogManager, the log window, against a data mine built on the two adapters that
 * TwoAdaptersTest scripts. Start writes config.ini and an optional eth0 log, then creates the
 * mine. Each test opens the window on Objects() and reads cells, settings and files back. Tick
 * moves eth0's scripted counters and steps the mine's adapters, so the sampler logs. UpdateTimer
 * refreshes the list as the window's timer does. Message boxes and file dialogs are answered from
 * queues on env, and env.clock fixes which day counts as today.
 */
#include "ui/logs/LogManager.h"

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "support/TwoAdapters.h"
#include "ui/UiTestSupport.h"
#include "ui/display/Display.h"
#include "usage/DataMine.h"
#include "usage/UsageReport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// The second adapter in the list, whose log the window opens when it is switched to.
const QString kZero = QStringLiteral("00-00-00-00-00-00");
const QString kLog = QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat");

TDateTime Day(int y, int m, int d) {
    return EncodeDate(QDate(y, m, d));
}

// 1 to 5 December, In = day x 1 MB, Out = day x 1 KB; the clock stands on 11 December.
QByteArray FiveDays() {
    // Shifting by 20 and 10 multiplies by 1048576 and 1024, so day 5 holds 5242880 bytes in and
    // 5120 out.
    QByteArray bytes;
    for (int d = 1; d <= 5; ++d)
        bytes += LogRecord(Day(2026, 12, d), static_cast<quint64>(d) << 20,
                           static_cast<quint64>(d) << 10);
    return bytes;
}

class LogManagerTest : public TwoAdaptersTest {
protected:
    // config.ini that watches eth0 and skips the log migrations, then the data mine on it.
    void Start(const QByteArray& extra = {}, const QByteArray& log = {}) {
        OpenSettings("averagedata=0\n" + extra);
        // A default-constructed array is null, so no file is written and the mine starts without
        // one.
        if (!log.isNull())
            env.WriteFile(kLog, log);
        env.CreateDataMine();
    }
    // The program's objects as the window is given them.
    TProgramObjects Objects() const { return {nullptr, env.Settings(), env.Mine()}; }
    QString Setting(const QString& section, const QString& key) const {
        return env.Settings()->ReadString(section, key, QStringLiteral("<none>"));
    }
    // Reads the model's display text, the same string the view draws.
    static QString Cell(const TLogManager& m, int row, int column) {
        const QAbstractItemModel* model = m.DataWindow->model();
        return model->index(row, column).data().toString();
    }
    static int Rows(const TLogManager& m) { return m.DataWindow->model()->rowCount(); }
    // One sampler step on eth0 with its counters moved on by these amounts.
    void Tick(quint64 in, quint64 out) {
        // The counters are running totals, so Tick adds the deltas and one step moves eth0 by
        // exactly these amounts.
        counterIn += in;
        counterOut += out;
        table.SetCounters(2, counterIn, counterOut);
        env.Mine()->Adapters->Tick();
    }
    // Dereferenced without a check, so callers rely on eth0's log being open in the mine.
    TArchive& EthLog() { return *env.Mine()->Archives->Find(kEth); }

    quint64 counterIn = 0;
    quint64 counterOut = 0;
};
} // namespace

TEST_F(LogManagerTest, EveryControlCarriesItsName) {
    Start();
    TLogManager m(Objects());
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Log Manager"));
    EXPECT_EQ(m.size(), QSize(534, 417));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(m.minimumSize(), m.maximumSize());
    for (const char* name : {"cbAdapterList", "cbDataFormat"})
        EXPECT_NE(m.findChild<QComboBox*>(QLatin1String(name)), nullptr) << name;
    for (const char* name : {"bDeleteAll", "bImport", "bOK"})
        EXPECT_NE(m.findChild<QPushButton*>(QLatin1String(name)), nullptr) << name;
    EXPECT_NE(m.findChild<QTableView*>(QStringLiteral("DataWindow")), nullptr);
    EXPECT_NE(m.findChild<QTimer*>(QStringLiteral("Update")), nullptr);
    const auto* logging = m.findChild<QCheckBox*>(QStringLiteral("cEnableLogging"));
    ASSERT_NE(logging, nullptr);
    EXPECT_EQ(logging->text(), QStringLiteral("Enable logging on this adapter"));
    EXPECT_EQ(m.bDeleteAll->text(), QStringLiteral("Delete All"));
    EXPECT_EQ(m.bImport->text(), QStringLiteral("Import.."));
    EXPECT_EQ(m.bOK->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(m.bOK->isDefault());
    EXPECT_EQ(m.PageControl->tabText(m.PageControl->currentIndex()), QStringLiteral("Tasks"));
    EXPECT_EQ(m.Update->interval(), 1000);
    QStringList units;
    for (int i = 0; i < m.cbDataFormat->count(); ++i)
        units << m.cbDataFormat->itemText(i);
    // A unit's index here is the value stored as preferredformat.
    EXPECT_EQ(units, (QStringList{"b Bytes", "KB Kilobytes", "MB Megabytes", "GB Gigabytes",
                                  "TB Terrabytes"}));
    QStringList columns;
    for (int c = 0; c < m.DataWindow->model()->columnCount(); ++c)
        columns << m.DataWindow->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(columns, (QStringList{"Date", "Downloaded", "Uploaded"}));
    EXPECT_EQ(m.DataWindow->horizontalHeader()->sectionSize(0), 128);
    EXPECT_EQ(m.DataWindow->horizontalHeader()->sectionSize(1), 96);
}

TEST_F(LogManagerTest, OpensOnTheWatchedAdaptersLogNewestFirstInThePreferredUnit) {
    // Unit 1 shows kilobytes: day 5's 5242880 bytes become 5120.00KB, and its 5120 bytes out
    // become 5.00KB.
    Start("preferredformat=1\n", FiveDays());
    TLogManager m(Objects());
    ASSERT_EQ(m.cbAdapterList->count(), 2);
    EXPECT_EQ(m.cbAdapterList->itemText(0), QStringLiteral("eth0 @") + kEth);
    EXPECT_EQ(m.cbAdapterList->currentIndex(), 0);
    ASSERT_NE(m.ShownLog(), nullptr);
    EXPECT_EQ(m.ShownLog()->Name, kEth);
    EXPECT_EQ(m.cbDataFormat->currentIndex(), 1);
    EXPECT_TRUE(m.cEnableLogging->isChecked());
    ASSERT_EQ(Rows(m), 5);
    EXPECT_EQ(Cell(m, 0, 0), QLocale().toString(QDate(2026, 12, 5), QLocale::ShortFormat));
    EXPECT_EQ(Cell(m, 0, 1), QStringLiteral("5120.00KB"));
    EXPECT_EQ(Cell(m, 0, 2), QStringLiteral("5.00KB"));
    EXPECT_EQ(Cell(m, 4, 0), QLocale().toString(QDate(2026, 12, 1), QLocale::ShortFormat));

    // Another adapter: its log, opened (and created) on the way, and its own logging switch.
    EXPECT_TRUE(env.Settings()->WriteBool(QStringLiteral("performlogs"), kZero, false));
    m.cbAdapterList->setCurrentIndex(1);
    ASSERT_NE(m.ShownLog(), nullptr);
    EXPECT_EQ(m.ShownLog()->Name, kZero);
    EXPECT_EQ(Rows(m), 0);
    EXPECT_FALSE(m.cEnableLogging->isChecked());
    // Choosing an adapter that has no log creates an empty file for it under Logs.
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/") + kZero + ".dat"));
}

TEST_F(LogManagerTest, OpensOnTheWatchedAdapterWhereverItStands) {
    Start();
    // The mine watches kZero before the window opens, so the window starts on that adapter.
    env.Mine()->SelectAdapter(kZero);
    TLogManager m(Objects());
    EXPECT_EQ(m.cbAdapterList->currentIndex(), 1);
    EXPECT_EQ(m.ShownLog()->Name, kZero);
}

TEST_F(LogManagerTest, TheUnitShowsTwoDecimalsAndTheLabelAndIsStored) {
    // 1572864 / 1048576 = 1.5 and 13107200 / 1048576 = 12.5, while 21474837 / 1073741824 rounds to
    // 0.02.
    struct Case {
        int unit;
        quint64 bytes;
        QString shown;
    } const cases[] = {
        {2, 1572864, QStringLiteral("1.50MB")},    {1, 1572864, QStringLiteral("1536.00KB")},
        {3, 21474837, QStringLiteral("0.02GB")},   {0, 1536, QStringLiteral("1536.00b")},
        {4, 1ull << 40, QStringLiteral("1.00TB")}, {2, 13107200, QStringLiteral("12.50MB")},
    };
    for (const Case& c : cases) {
        // Each case builds a new mine, and DestroyDataMine clears it so the next Start begins
        // again.
        Start({}, LogRecord(Day(2026, 12, 10), c.bytes, 0));
        {
            // The window goes before the data mine, as in the program.
            TLogManager m(Objects());
            m.cbDataFormat->setCurrentIndex(c.unit);
            EXPECT_EQ(Setting(QStringLiteral("settings"), QStringLiteral("preferredformat")),
                      QString::number(c.unit));
            EXPECT_EQ(Cell(m, 0, 1), c.shown) << c.unit;
            // The bytes label is one character and the others two, so zero uploaded shows as
            // "0.00" with the same label.
            EXPECT_EQ(Cell(m, 0, 2), QStringLiteral("0.00") + c.shown.right(c.unit == 0 ? 1 : 2));
        }
        env.DestroyDataMine();
    }
}

// Only an edited config.ini holds a unit outside the list: the nearest one is shown and stored.
TEST_F(LogManagerTest, AStoredUnitOutsideTheListIsClamped) {
    // 7 is lowered to 4 and -3 raised to 0, a non-number lands on 2, and a valid 2 stays.
    const struct {
        QByteArray stored;
        int unit;
    } cases[] = {{"7", 4}, {"-3", 0}, {"x", 2}, {"2", 2}};
    for (const auto& c : cases) {
        Start("preferredformat=" + c.stored + "\n", LogRecord(Day(2026, 12, 10), 1536, 0));
        {
            TLogManager m(Objects());
            EXPECT_EQ(m.cbDataFormat->currentIndex(), c.unit) << c.stored.constData();
            EXPECT_EQ(Setting(QStringLiteral("settings"), QStringLiteral("preferredformat")),
                      QString::number(c.unit));
            EXPECT_FALSE(Cell(m, 0, 1).isEmpty());
        }
        env.DestroyDataMine();
    }
}

TEST_F(LogManagerTest, TodaysRowIsTintedAndTheFocusedRowIsGreen) {
    Start({}, FiveDays() + LogRecord(Day(2026, 12, 11), 1, 1));
    TLogManager m(Objects());
    m.show();
    const QColor today(0xCC, 0xAA, 0xFF);
    const QColor focused(0xA0, 0xF5, 0xAE);
    // The colour drawn at the right end of the date cell, clear of the text.
    auto drawn = [&](int row) {
        const QImage picture = m.DataWindow->viewport()->grab().toImage();
        const QRect cell = m.DataWindow->visualRect(m.DataWindow->model()->index(row, 0));
        // Sampled six pixels inside the cell's right edge, so the text's pixels are not read.
        return QColor(picture.pixel(cell.right() - 6, cell.center().y()));
    };
    // Row 0 is 11 December, the clock's day; other rows give an invalid RowTint.
    EXPECT_EQ(m.RowTint(0), today);
    EXPECT_EQ(drawn(0), today);
    EXPECT_FALSE(m.RowTint(1).isValid());
    EXPECT_NE(drawn(1), today);
    EXPECT_NE(drawn(1), focused);

    m.DataWindow->setCurrentIndex(m.DataWindow->model()->index(2, 0));
    EXPECT_EQ(drawn(2), focused); // green rather than the colour of a selection
    EXPECT_EQ(drawn(0), today);
    m.DataWindow->setCurrentIndex(m.DataWindow->model()->index(0, 0));
    EXPECT_EQ(drawn(0), focused);
    EXPECT_NE(drawn(2), focused);

    // Another day: yesterday's row is no longer today's.
    env.clock.Advance(1);
    // Moving the current row repaints the list, which shows that the tint follows the clock's new
    // day.
    m.DataWindow->setCurrentIndex(m.DataWindow->model()->index(3, 0));
    EXPECT_NE(drawn(0), today);
}

TEST_F(LogManagerTest, TheListKeepsItsSelectedPositionsWhileItIsRefreshed) {
    Start({}, FiveDays());
    TLogManager m(Objects());
    QItemSelectionModel* selection = m.DataWindow->selectionModel();
    const QAbstractItemModel* model = m.DataWindow->model();
    m.DataWindow->setCurrentIndex(model->index(1, 0));
    selection->select(model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex& index : selection->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    ASSERT_EQ(selectedRows(), (QList<int>{1, 3}));
    // This first step sets the baseline, so each later step adds exactly 1000 bytes in.
    Tick(0, 0);
    for (int second = 0; second < 3; ++second) {
        Tick(1000, 10);
        m.UpdateTimer();
        // Positions are kept rather than records: rows 1 and 3 stay selected even as a new row
        // comes in at the top.
        EXPECT_EQ(selectedRows(), (QList<int>{1, 3})) << second;
        EXPECT_EQ(m.DataWindow->currentIndex().row(), 1) << second;
    }
    // TPeriod::Today's new record came in at the top.
    EXPECT_EQ(Rows(m), 6);
    // 3000 bytes over 1048576 rounds to 0.00MB, and in bytes the same cell shows 3000.00b.
    EXPECT_EQ(Cell(m, 0, 1), QStringLiteral("0.00MB"));
    m.cbDataFormat->setCurrentIndex(0);
    EXPECT_EQ(Cell(m, 0, 1), QStringLiteral("3000.00b"));
}

// The sampler runs on timers of this thread; the window's own loop serves them. With the window
// open every step is logged once: the log grows by exactly what was sampled, and the list shows
// it.
TEST_F(LogManagerTest, TheSamplerGoesOnLoggingWhileTheWindowIsOpen) {
    Start({}, FiveDays());
    TLogManager m(Objects());
    Tick(0, 0);
    quint64 in = 0;
    quint64 out = 0;
    bool ran = false;
    // Runs once exec's loop is serving events. Thirty steps add 1000 × 465 = 465000 bytes in and
    // 465 out, with a refresh every third step and once at the end, and bOK ends exec with
    // Accepted.
    QTimer::singleShot(0, &m, [&] {
        ASSERT_TRUE(m.isVisible());
        for (int second = 1; second <= 30; ++second) {
            Tick(static_cast<quint64>(second) * 1000, static_cast<quint64>(second));
            in += static_cast<quint64>(second) * 1000;
            out += static_cast<quint64>(second);
            if (second % 3 == 0)
                m.UpdateTimer();
        }
        m.UpdateTimer();
        ran = true;
        m.bOK->click();
    });
    EXPECT_EQ(m.exec(), QDialog::Accepted);
    ASSERT_TRUE(ran);
    EXPECT_EQ(EthLog().Total(TPeriod::Today, TKind::In), in);
    EXPECT_EQ(EthLog().Total(TPeriod::Today, TKind::Out), out);
    // Five December days plus today's record.
    EXPECT_EQ(EthLog().Count(), 6);
    EXPECT_EQ(Cell(m, 0, 2), FormatAmount(out, 2));
    // Each step's addition was saved at once.
    EXPECT_EQ(EthLog().Unsaved, 0);
}

TEST_F(LogManagerTest, UncheckingLoggingStopsTheLogAtTheNextStepWhileRatesGoOn) {
    Start({}, FiveDays());
    TLogManager m(Objects());
    Tick(0, 0);
    Tick(5000, 50);
    ASSERT_EQ(EthLog().Total(TPeriod::Today, TKind::In), 5000u);

    // One click unchecks the box and writes performlogs as 0 at once.
    m.cEnableLogging->click();
    EXPECT_FALSE(m.cEnableLogging->isChecked());
    EXPECT_EQ(Setting(QStringLiteral("performlogs"), kEth), QStringLiteral("0"));
    Tick(7000, 70);
    m.UpdateTimer();
    // The 7000 bytes are not logged, and the list still has the five days plus today's row from
    // the earlier step.
    EXPECT_EQ(EthLog().Total(TPeriod::Today, TKind::In), 5000u);
    EXPECT_EQ(Rows(m), 6);
    const TAdapter* eth = env.Mine()->Adapters->FindByAddress(kEth);
    EXPECT_EQ(eth->InRate(false), 7000u);
    // The rate still follows the counters: 7000 / 1024 = 6.8359, shown as 6.84.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Adapter:KBInPerSec%")), QStringLiteral("6.84"));

    m.cEnableLogging->click();
    EXPECT_EQ(Setting(QStringLiteral("performlogs"), kEth), QStringLiteral("1"));
    Tick(100, 1);
    // Logging resumes with the next step only: 5000 + 100, and the 7000 from the unlogged step is
    // not added.
    EXPECT_EQ(EthLog().Total(TPeriod::Today, TKind::In), 5100u);
}

TEST_F(LogManagerTest, DeleteAllAsksAndOnYesEmptiesTheListAndTheFile) {
    Start({}, FiveDays());
    TLogManager m(Objects());
    // Answers are used in order: the first click is answered No, the second Yes.
    env.messages.answers = {false, true};
    m.bDeleteAll->click();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    const auto& q = env.messages.messages.front();
    EXPECT_TRUE(q.question);
    EXPECT_EQ(q.caption, QStringLiteral("Delete All"));
    EXPECT_EQ(q.text,
              QStringLiteral("Are you sure you want to erase all log data for this adapter?"));
    EXPECT_EQ(q.icon, MessageIcon::Question);
    EXPECT_EQ(Rows(m), 5);
    EXPECT_EQ(env.ReadFile(kLog), FiveDays());

    m.bDeleteAll->click();
    EXPECT_EQ(env.messages.messages.size(), 2u);
    EXPECT_EQ(Rows(m), 0);
    EXPECT_EQ(EthLog().Count(), 0);
    // The file is kept but emptied.
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + kLog));
    EXPECT_EQ(env.ReadFile(kLog).size(), 0);
}

TEST_F(LogManagerTest, ImportAsksThenReplacesTheLog) {
    // Newest first, 2097152 bytes show as 2.00MB in row 0.
    const QByteArray other =
        LogRecord(Day(2025, 6, 1), 1048576, 1024) + LogRecord(Day(2025, 6, 2), 2097152, 2048);
    env.WriteFile(QStringLiteral("old/eth.dat"), other);
    Start({}, FiveDays());
    TLogManager m(Objects());
    const QString path = env.DataPath() + QStringLiteral("old/eth.dat");

    env.dialogs.SetNextAnswer(path);
    // The path is chosen but the question is answered No, so the log stays as it was.
    env.messages.answers = {false};
    m.bImport->click();
    ASSERT_EQ(env.dialogs.requests.size(), 1u);
    EXPECT_EQ(env.dialogs.requests.front().kind, QStringLiteral("open"));
    EXPECT_EQ(env.dialogs.requests.front().text,
              QStringLiteral("Meterlyn 1.0 Data Files (*.dat)|*.dat"));
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Import Log"));
    EXPECT_EQ(env.messages.messages.front().text,
              QStringLiteral("Are you sure you want to import this log? Changes to the existing "
                             "log will be lost"));
    EXPECT_EQ(env.messages.messages.front().icon, MessageIcon::Question);
    EXPECT_EQ(Rows(m), 5);

    // Cancelled: no question at all.
    m.bImport->click();
    // With no scripted path the dialog counts as cancelled, and no question is asked.
    EXPECT_EQ(env.messages.messages.size(), 1u);

    env.dialogs.SetNextAnswer(path);
    env.messages.answers = {true};
    m.bImport->click();
    EXPECT_EQ(env.messages.messages.size(), 2u); // the question only: no error
    ASSERT_EQ(Rows(m), 2);
    EXPECT_EQ(Cell(m, 0, 1), QStringLiteral("2.00MB"));
    // The file now matches the imported bytes exactly.
    EXPECT_EQ(env.ReadFile(kLog), other);
}

// A path without a file, or a file that is not a log, is refused with a message; the log, the
// records not yet saved included, and its file stay as they were.
TEST_F(LogManagerTest, ImportRefusesWhatIsNotALog) {
    // Two trailing bytes leave a partial record; the NaN date and the half-day date make the other
    // two files invalid.
    env.WriteFile(QStringLiteral("odd.dat"), FiveDays() + "xy");
    env.WriteFile(QStringLiteral("nan.dat"), FiveDays() + LogRecord(std::nan(""), 1, 1));
    env.WriteFile(QStringLiteral("half.dat"), LogRecord(Day(2026, 1, 1) + 0.5, 1, 1));
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.dat", "does not exist"},
        {"odd.dat", "is not a usage log"},
        {"nan.dat", "is not a usage log"},
        {"half.dat", "is not a usage log"},
        {"", "is a folder"}, // the data folder itself
    };
    Start({}, FiveDays());
    TLogManager m(Objects());
    Tick(0, 0);
    Tick(3000, 30);
    // The step saved today's record at once.
    const QByteArray saved = env.ReadFile(kLog);
    ASSERT_TRUE(saved.startsWith(FiveDays()));
    for (const auto& c : cases) {
        env.messages.messages.clear();
        env.dialogs.SetNextAnswer(env.DataPath() + QLatin1String(c.file));
        env.messages.answers = {true};
        m.bImport->click();
        // Each import brings the question, answered Yes, then the refusal.
        ASSERT_EQ(env.messages.messages.size(), 2u) << c.file;
        const auto& refusal = env.messages.messages.back();
        EXPECT_FALSE(refusal.question);
        EXPECT_EQ(refusal.icon, MessageIcon::Error);
        EXPECT_TRUE(refusal.text.contains(QLatin1String(c.says))) << refusal.text.toStdString();
        // Today's row from the steps above must survive each refusal.
        EXPECT_EQ(Rows(m), 6) << c.file;
        EXPECT_EQ(EthLog().Total(TPeriod::Today, TKind::In), 3000u) << c.file;
        EXPECT_EQ(env.ReadFile(kLog), saved) << c.file;
    }
    // A refused import does not create the missing file.
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("missing.dat")));
}

TEST_F(LogManagerTest, WithoutAdaptersTheListStaysEmptyAndTheTasksDoNothing) {
    // With no rows in the scripted table there are no adapters, so no log is ever opened.
    table.rows.clear();
    Start();
    TLogManager m(Objects());
    EXPECT_EQ(m.cbAdapterList->count(), 0);
    EXPECT_EQ(m.ShownLog(), nullptr);
    m.bDeleteAll->click();
    env.dialogs.SetNextAnswer(env.DataPath() + QStringLiteral("x.dat"));
    m.bImport->click();
    m.cEnableLogging->click();
    m.UpdateTimer();
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_EQ(Rows(m), 0);
    // The Logs folder is never created, since no adapter log was opened.
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs")));
}

// A log of the largest size a file may have: the list does not hold a row object per day.
TEST_F(LogManagerTest, AVeryLongLogOpensAndRefreshes) {
    QByteArray bytes;
    // Day numbers start at 0, which the last row shows as 30 December 1899; row 0 is day 199999,
    // with 199999 bytes in.
    const int days = 200000;
    bytes.reserve(days * 24);
    for (int d = 0; d < days; ++d)
        bytes += LogRecord(d, static_cast<quint64>(d), 0);
    Start({}, bytes);
    TLogManager m(Objects());
    m.show();
    EXPECT_EQ(Rows(m), days);
    m.UpdateTimer();
    EXPECT_EQ(Cell(m, 0, 1), FormatAmount(days - 1, 2));
    EXPECT_EQ(Cell(m, days - 1, 0), QLocale().toString(QDate(1899, 12, 30), QLocale::ShortFormat));
}

// "&Logs.." (Ctrl+A) opens the log manager modally; it goes when it is closed.
TEST_F(LogManagerTest, TheMenuOpensTheLogManager) {
    Start({}, FiveDays());
    TDisplay display(Objects());
    bool shown = false;
    // Fires inside the modal loop that trigger starts. It finds the visible manager, checks that
    // it is modal and has five rows, then closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* manager = qobject_cast<TLogManager*>(w); manager && manager->isVisible()) {
                shown = manager->isModal() && Rows(*manager) == 5;
                manager->bOK->click();
                return;
            }
    });
    auto* logs = display.PopupMenu()->findChild<QAction*>(QStringLiteral("mLogs"));
    ASSERT_NE(logs, nullptr);
    logs->trigger();
    EXPECT_TRUE(shown);
    // Once trigger returns, no log manager is left among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TLogManager*>(w), nullptr);
}

TEST_F(LogManagerTest, ItsBoxesAreItsOwn) {
    Start({}, FiveDays());
    RealBoxes boxes;
    TDisplay display;
    display.show();
    TLogManager m(Objects(), &display);
    m.show();
    TShownBox seen;
    // Fills seen when the next message box appears, including which widget owns it.
    WhenBoxShows(seen);
    m.bDeleteAll->click();
    ASSERT_TRUE(seen.shown);
    // Not the display window behind it, nor the screen: an always-on-top display would hide it.
    EXPECT_EQ(seen.owner, &m);
}

TEST_F(LogManagerTest, TheShownLogIsFoundAgainWhenTheLogsChangeHands) {
    Start({}, FiveDays());
    TLogManager m(Objects());
    ASSERT_EQ(Rows(m), 5);
    const QString newest = Cell(m, 0, 1);
    const auto listed = [this](const TArchive* log) {
        for (const auto& open : env.Mine()->Archives->List)
            if (open.get() == log)
                return true;
        return false;
    };
    // Handed to another program and taken back: each time every open log is freed.
    for (const bool release : {true, false}) {
        if (release)
            env.Mine()->ReleaseLogs();
        else
            env.Mine()->TakeLogs();
        EXPECT_TRUE(listed(m.ShownLog())) << release;
        ASSERT_EQ(Rows(m), 5) << release;
        EXPECT_EQ(Cell(m, 0, 1), newest) << release;
    }
}
