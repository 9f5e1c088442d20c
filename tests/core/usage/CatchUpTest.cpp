// Traffic that happened while the program did not run, recovered at start from the kernel's
// counters and the counters the logs last took.
#include "usage/CounterState.h"
#include "usage/DataMine.h"

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {
using Row = ScriptedInterfaceTable;
const QString kEth = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString kCounters = QStringLiteral("Logs/counters.state");

TDateTime At(int y, int m, int d, int h, int min = 0) {
    return EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}
TDateTime Day(int y, int m, int d) {
    return EncodeDate(QDate(y, m, d));
}

class CatchUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        TInterfaceRow eth = Row::Row(2, QStringLiteral("eth0"), 0x5E);
        eth.Name = QStringLiteral("eth0");
        table.rows = {eth};
        Settings("");
        env.boot.boot = {QStringLiteral("boot-1"), At(2026, 12, 1, 8)};
    }
    void TearDown() override { env.DestroyDataMine(); }
    void Settings(const QByteArray& extra) {
        env.WriteFile(QStringLiteral("config.ini"),
                      "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=" +
                          kEth.toUtf8() + "\n" + extra);
        env.OpenSettingsFile();
    }
    // A run of the program at `when`: its first sample sees the counters, then `traffic` bytes
    // in one second, then it ends in order.
    void Run(TDateTime when, quint64 in, quint64 out, quint64 traffic = 0) {
        env.clock.Set(when);
        TDataMine& mine = env.CreateDataMine();
        SetCounters(in, out);
        mine.Adapters->Tick();
        if (traffic > 0) {
            SetCounters(in + traffic, out);
            mine.Adapters->Tick();
        }
        mine.SaveLogs();
        env.DestroyDataMine();
    }
    std::vector<TUsageRecord> Records() const {
        return TArchive::ReadRecords(env.DataPath() + QStringLiteral("Logs/") + kEth +
                                     QStringLiteral(".dat"));
    }
    // The log as it stands after a run started at `when` with these counters, and the log
    // itself, kept open (its hour slots live only in memory).
    TArchive& Start(TDateTime when, quint64 in, quint64 out) {
        env.clock.Set(when);
        TDataMine& mine = env.CreateDataMine();
        SetCounters(in, out);
        mine.Adapters->Tick();
        return *mine.Archives->Find(kEth);
    }
    void SetCounters(quint64 in, quint64 out) {
        table.rows[0].InOctets = in;
        table.rows[0].OutOctets = out;
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};

} // namespace

// Three hours closed within one boot: the counters' growth lands in those three hours.
TEST_F(CatchUpTest, ThreeHoursClosedOnTheSameBoot) {
    Run(At(2026, 12, 11, 9), 1000, 500, 2000);
    TArchive& log = Start(At(2026, 12, 11, 12), 3000 + 3 * 3600, 500 + 3 * 360);
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.RecordAt(0)->In, 2000u + 3 * 3600);
    EXPECT_EQ(log.RecordAt(0)->Out, 3u * 360);
    // The hour slots of this run hold the recovered hours.
    for (int h = 9; h < 12; ++h) {
        EXPECT_EQ(log.Hours[static_cast<size_t>(h)].In, 3600u) << h;
        EXPECT_EQ(log.Hours[static_cast<size_t>(h)].Out, 360u) << h;
    }
    // On disk at once, not only at the next save.
    EXPECT_EQ(Records().back().In, 2000u + 3 * 3600);
}

// A gap over midnight, over a month's start, and over days without any record: each day takes
// its share, and days without a record get one, in date order after the last.
TEST_F(CatchUpTest, AGapOverMidnightOrAMonthStartLandsInTheRightDays) {
    struct Case {
        const char* what;
        TDateTime closed;
        TDateTime opened;
        std::vector<std::pair<TDateTime, quint64>> days; // date, In of the gap on that day
    };
    const Case cases[] = {
        {"midnight",
         At(2026, 12, 10, 23),
         At(2026, 12, 11, 1),
         {{Day(2026, 12, 10), 3600}, {Day(2026, 12, 11), 3600}}},
        {"a month start",
         At(2026, 11, 30, 22, 30),
         At(2026, 12, 1, 0, 30),
         {{Day(2026, 11, 30), 5400}, {Day(2026, 12, 1), 1800}}},
        {"three days",
         At(2026, 12, 8, 12),
         At(2026, 12, 11, 12),
         {{Day(2026, 12, 8), 12 * 3600},
          {Day(2026, 12, 9), 24 * 3600},
          {Day(2026, 12, 10), 24 * 3600},
          {Day(2026, 12, 11), 12 * 3600}}},
    };
    for (const Case& c : cases) {
        QFile::remove(env.DataPath() + QStringLiteral("Logs/") + kEth + QStringLiteral(".dat"));
        QFile::remove(env.DataPath() + kCounters);
        // One second of 10 bytes at closing time, so the log's last record is that day.
        Run(c.closed, 0, 0, 10);
        quint64 gap = 0;
        for (const auto& day : c.days)
            gap += day.second;
        TArchive& log = Start(c.opened, 10 + gap, 0);
        const std::vector<TUsageRecord> days = Records();
        ASSERT_EQ(days.size(), c.days.size()) << c.what;
        for (size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].Date, c.days[i].first) << c.what << " record " << i;
            EXPECT_EQ(days[i].In, c.days[i].second + (i == 0 ? 10 : 0)) << c.what << " " << i;
        }
        EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), c.days.back().second) << c.what;
        quint64 december = 0;
        for (const TUsageRecord& r : days)
            if (r.Date >= Day(2026, 12, 1))
                december += r.In;
        EXPECT_EQ(log.Total(TPeriod::ThisMonth, TKind::In), december) << c.what;
        env.DestroyDataMine();
    }
}

// A new boot: the counters since boot, spread from the boot to now; the old boot's counters
// play no part.
TEST_F(CatchUpTest, ANewBootAddsTheCountersSinceBoot) {
    Run(At(2026, 12, 10, 12), 5'000'000'000, 7'000'000'000, 1000);
    env.boot.boot = {QStringLiteral("boot-2"), At(2026, 12, 11, 10)};
    TArchive& log = Start(At(2026, 12, 11, 12), 7200, 720);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 7200u);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::Out), 720u);
    EXPECT_EQ(log.Hours[10].In, 3600u);
    EXPECT_EQ(log.Hours[11].In, 3600u);
    EXPECT_EQ(log.FindByDate(Day(2026, 12, 10))->In, 1000u);
}

// Counters lower than logged on the same boot, or another interface under the key: the
// interface was made anew, and nothing can be told of the time between.
TEST_F(CatchUpTest, ARecreatedInterfaceAddsNothing) {
    struct Case {
        const char* what;
        quint32 index;
        QString name;
        quint64 in;
        quint64 out;
    };
    const Case cases[] = {
        {"counters lower", 2, QStringLiteral("eth0"), 500, 0},
        {"one counter lower", 2, QStringLiteral("eth0"), 900000, 0},
        {"another interface number", 7, QStringLiteral("eth0"), 900000, 900000},
        {"another interface name", 2, QStringLiteral("lan0"), 900000, 900000},
    };
    for (const Case& c : cases) {
        QFile::remove(env.DataPath() + QStringLiteral("Logs/") + kEth + QStringLiteral(".dat"));
        QFile::remove(env.DataPath() + kCounters);
        Run(At(2026, 12, 11, 9), 1000, 1000, 1000);
        table.rows[0].Index = c.index;
        table.rows[0].Name = c.name;
        TArchive& log = Start(At(2026, 12, 11, 12), c.in, c.out);
        EXPECT_EQ(log.Total(TPeriod::Today, TKind::Both), 1000u) << c.what;
        // The new counters are the baseline from now on.
        SetCounters(c.in + 100, c.out);
        env.Mine()->Adapters->Tick();
        EXPECT_EQ(log.Total(TPeriod::Today, TKind::Both), 1100u) << c.what;
        env.DestroyDataMine();
        table.rows[0].Index = 2;
        table.rows[0].Name = QStringLiteral("eth0");
    }
}

// With catch-up off, the first sample is a baseline as before; the counters are still kept, so
// turning it on again later recovers only what follows.
TEST_F(CatchUpTest, CatchUpOffAddsNothing) {
    Settings("catchup=0\n");
    Run(At(2026, 12, 11, 9), 1000, 0, 1000);
    TArchive& log = Start(At(2026, 12, 11, 12), 50000, 0);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 1000u);
    env.DestroyDataMine();
    Settings("catchup=1\n");
    TArchive& again = Start(At(2026, 12, 11, 13), 50700, 0);
    EXPECT_EQ(again.Total(TPeriod::Today, TKind::In), 1700u);
}

// Without a boot id nothing can be told: no counters are kept and nothing is added.
TEST_F(CatchUpTest, AnUnknownBootAddsNothing) {
    env.boot.boot = {};
    Run(At(2026, 12, 11, 9), 1000, 0, 1000);
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + kCounters));
    TArchive& log = Start(At(2026, 12, 11, 12), 50000, 0);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 1000u);
}

// An interface that goes away and comes back during a run catches up too, and an adapter whose
// logging is off keeps no counters.
TEST_F(CatchUpTest, AnInterfaceThatComesBackCatchesUp) {
    TArchive& log = Start(At(2026, 12, 11, 9), 1000, 0);
    SetCounters(2000, 0);
    env.Mine()->Adapters->Tick();
    const TInterfaceRow eth = table.rows[0];
    table.rows.clear();
    env.Mine()->Adapters->Tick();
    table.rows = {eth};
    SetCounters(2500, 0);
    env.clock.Set(At(2026, 12, 11, 10));
    env.Mine()->Adapters->Tick();
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 1500u);

    EXPECT_TRUE(env.Settings()->WriteBool(QStringLiteral("performlogs"), kEth, false));
    SetCounters(3000, 0);
    env.Mine()->Adapters->Tick();
    env.Mine()->SaveLogs();
    TCounterState state(env.DataPath() + kCounters);
    EXPECT_EQ(state.Find(kEth), nullptr);
}

// Handing the logs to another process and taking them back: nothing is written meanwhile, and
// what happened meanwhile is recovered once from the counters on file, never twice.
TEST_F(CatchUpTest, ReleasedLogsAreTakenBackWithWhatHappenedMeanwhile) {
    Start(At(2026, 12, 11, 9), 1000, 0);
    SetCounters(2000, 0);
    env.Mine()->Adapters->Tick();
    env.Mine()->ReleaseLogs();
    const QByteArray onDisk = env.ReadFile(QStringLiteral("Logs/") + kEth + ".dat");
    for (quint64 counter = 3000; counter <= 6000; counter += 1000) {
        SetCounters(counter, 0);
        env.Mine()->Adapters->Tick();
    }
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/") + kEth + ".dat"), onDisk);
    EXPECT_EQ(QFileInfo(env.DataPath() + QStringLiteral("Logs/") + kEth + ".dat.journal").size(),
              0);
    env.Mine()->TakeLogs();
    SetCounters(6500, 0);
    env.Mine()->Adapters->Tick();
    TArchive* log = env.Mine()->Archives->Find(kEth);
    EXPECT_EQ(log->Total(TPeriod::Today, TKind::In), 5500u);
    SetCounters(7000, 0);
    env.Mine()->Adapters->Tick();
    EXPECT_EQ(log->Total(TPeriod::Today, TKind::In), 6000u);
}

// The decision alone, case by case.
TEST(CatchUpRule, SameBootNewBootAndRecreated) {
    const TBoot boot{QStringLiteral("b"), 100.0};
    const TCounterEntry last{QStringLiteral("b"), 3, QStringLiteral("eth0"), 1000, 2000, 101.5};
    const auto same = CatchUp(last, boot, 3, QStringLiteral("eth0"), 1500, 2000, 102.0);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->In, 500u);
    EXPECT_EQ(same->Out, 0u);
    EXPECT_EQ(same->From, 101.5);
    const auto reboot =
        CatchUp(last, TBoot{QStringLiteral("c"), 101.75}, 3, QStringLiteral("eth0"), 10, 20, 102.0);
    ASSERT_TRUE(reboot);
    EXPECT_EQ(reboot->In, 10u);
    EXPECT_EQ(reboot->Out, 20u);
    EXPECT_EQ(reboot->From, 101.75);
    // A boot said to start before the last run's last sample starts after it.
    EXPECT_EQ(
        CatchUp(last, TBoot{QStringLiteral("c"), 90.0}, 3, QStringLiteral("eth0"), 10, 20, 102.0)
            ->From,
        101.5);
    EXPECT_FALSE(CatchUp(last, boot, 3, QStringLiteral("eth0"), 999, 2000, 102.0));
    EXPECT_FALSE(CatchUp(last, boot, 4, QStringLiteral("eth0"), 1500, 2000, 102.0));
    EXPECT_FALSE(CatchUp(last, TBoot{}, 3, QStringLiteral("eth0"), 1500, 2000, 102.0));
}

// The counters' file, cut at any byte of a write, keeps every adapter's counters as they were
// before that write or after it.
TEST(CounterStateFile, AWriteCutAnywhereKeepsTheCountersBeforeOrAfter) {
    TestEnvironment env;
    const QString path = env.DataPath() + kCounters;
    const TCounterEntry a{QStringLiteral("boot"), 2, QStringLiteral("eth 0/ü"), 1, 2, 46000.5};
    TCounterEntry b = a;
    b.In = 99;
    QByteArray before;
    QByteArray after;
    {
        TCounterState state(path);
        ASSERT_TRUE(state.Set(kEth, a));
        before = env.ReadFile(kCounters);
        ASSERT_TRUE(state.Set(kEth, b));
        after = env.ReadFile(kCounters);
    }
    ASSERT_GT(after.size(), before.size());
    ASSERT_TRUE(after.startsWith(before));
    for (qsizetype cut = before.size(); cut <= after.size(); ++cut) {
        env.WriteFile(kCounters, after.left(cut));
        TCounterState state(path);
        const TCounterEntry* e = state.Find(kEth);
        ASSERT_NE(e, nullptr) << cut;
        EXPECT_EQ(e->In, cut == after.size() ? 99u : 1u) << cut;
        EXPECT_EQ(e->Name, a.Name);
        EXPECT_EQ(e->When, a.When);
        // The next write follows the last whole line.
        TCounterEntry c = a;
        c.In = 7;
        ASSERT_TRUE(state.Set(kEth, c)) << cut;
        TCounterState again(path);
        ASSERT_NE(again.Find(kEth), nullptr) << cut;
        EXPECT_EQ(again.Find(kEth)->In, 7u) << cut;
    }
    // Damaged or foreign content is no state at all.
    for (const QByteArray& junk :
         {QByteArray("garbage\n"), QByteArray(), after.left(after.size() - 3) + "zz\n"}) {
        env.WriteFile(kCounters, junk);
        TCounterState state(path);
        if (junk.startsWith("meterlyn"))
            EXPECT_EQ(state.Find(kEth)->In, 1u);
        else
            EXPECT_EQ(state.Find(kEth), nullptr);
    }
}

// Each line read back holds what was set last, whichever of interface, name, boot or counters
// changed, and its time to the millisecond.
TEST(CounterStateFile, EachChangeReadsBackWhole) {
    TestEnvironment env;
    const QString path = env.DataPath() + kCounters;
    const TCounterEntry first{QStringLiteral("boot-1"),
                              2,
                              QStringLiteral("eth0"),
                              10,
                              20,
                              At(2026, 12, 12, 9, 30) + 0.123 / 86400};
    struct Change {
        const char* what;
        void (*apply)(TCounterEntry&);
    };
    const Change changes[] = {
        {"counters", [](TCounterEntry& e) { e.In += 5; }},
        {"name", [](TCounterEntry& e) { e.Name = QStringLiteral("wan 0/ü"); }},
        {"counters again", [](TCounterEntry& e) { e.Out += 7; }},
        {"index", [](TCounterEntry& e) { e.Index = 9; }},
        {"boot", [](TCounterEntry& e) { e.Boot = QStringLiteral("boot-2"); }},
        {"time and counters", [](TCounterEntry& e) { e.When += 1.5 / 86400, e.In += 1; }},
    };
    TCounterState state(path);
    TCounterEntry entry = first;
    ASSERT_TRUE(state.Set(kEth, entry));
    for (const Change& change : changes) {
        change.apply(entry);
        ASSERT_TRUE(state.Set(kEth, entry)) << change.what;
        const TCounterState read(path);
        const TCounterEntry* e = read.Find(kEth);
        ASSERT_NE(e, nullptr) << change.what;
        EXPECT_EQ(e->Boot, entry.Boot) << change.what;
        EXPECT_EQ(e->Index, entry.Index) << change.what;
        EXPECT_EQ(e->Name, entry.Name) << change.what;
        EXPECT_EQ(e->In, entry.In) << change.what;
        EXPECT_EQ(e->Out, entry.Out) << change.what;
        EXPECT_NEAR(e->When * 86400000.0, entry.When * 86400000.0, 0.5) << change.what;
    }
}

// A file written by an earlier version, whose lines carry the day number itself as the time,
// is read as before, and the lines appended to it now are read after them.
TEST(CounterStateFile, LinesWithTheDayNumberAreRead) {
    TestEnvironment env;
    const QString path = env.DataPath() + kCounters;
    const QByteArray body = kEth.toLatin1() + " boot-1 2 eth0 1000 2000 46368.25";
    const QByteArray crc = QByteArray::number(
        static_cast<quint32>(::crc32(0L, reinterpret_cast<const Bytef*>(body.constData()),
                                     static_cast<uInt>(body.size()))),
        16);
    env.WriteFile(kCounters, "meterlyn-counters 1\n" + body + ' ' + crc + '\n');
    {
        TCounterState state(path);
        const TCounterEntry* e = state.Find(kEth);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->In, 1000u);
        EXPECT_EQ(e->Out, 2000u);
        EXPECT_EQ(e->When, 46368.25);
        TCounterEntry next = *e;
        next.In = 1500;
        next.When = 46368.5;
        ASSERT_TRUE(state.Set(kEth, next));
    }
    TCounterState state(path);
    ASSERT_NE(state.Find(kEth), nullptr);
    EXPECT_EQ(state.Find(kEth)->In, 1500u);
    EXPECT_EQ(state.Find(kEth)->When, 46368.5);
    EXPECT_TRUE(env.ReadFile(kCounters).startsWith("meterlyn-counters 1\n" + body + ' ' + crc));
}
