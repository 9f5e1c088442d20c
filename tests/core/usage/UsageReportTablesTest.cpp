#include "usage/UsageReportTables.h"

#include "support/TestSupport.h"
#include "usage/Archive.h"

#include <QDate>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
TDateTime Day(int y, int m, int d) {
    return EncodeDate(QDate(y, m, d));
}

TDateTime At(int y, int m, int d, int h, int minute = 0) {
    return EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, minute)));
}

TUsageRecord R(TDateTime date, quint64 in, quint64 out) {
    return {date, in, out};
}

TReportOptions Options(TReportTable table, int count = 0, std::optional<QDate> begin = {},
                       std::optional<QDate> end = {}) {
    TReportOptions o;
    o.Table = table;
    o.Count = count;
    o.Begin = begin;
    o.End = end;
    return o;
}

// "2026-12-01=10/1" for every row: its first day and figures.
std::string Rows(const TUsageTable& table) {
    std::string out;
    for (const TUsageRow& row : table.Rows) {
        if (!out.empty())
            out += ' ';
        out += DecodeDate(std::floor(row.Begin)).toString(Qt::ISODate).toStdString() + '=' +
               std::to_string(row.Figures.In) + '/' + std::to_string(row.Figures.Out);
    }
    return out;
}

// "2026-01-01..2026-01-11 4/s": the total's first day, the day after its last, and its rate.
std::string TotalSpan(const TUsageTable& table) {
    return DecodeDate(std::floor(table.Total.Begin)).toString(Qt::ISODate).toStdString() + ".." +
           DecodeDate(std::floor(table.Total.End)).toString(Qt::ISODate).toStdString() + ' ' +
           std::to_string(table.Total.AverageRate()) + "/s";
}
} // namespace

// Every table against logs whose totals are known.
TEST(UsageReportTables, TablesHoldTheKnownTotals) {
    // A log with a gap (2 Dec), the turn of a year, and two records of one day.
    const std::vector<TUsageRecord> gaps = {R(Day(2026, 12, 1), 10, 1), R(Day(2026, 12, 3), 30, 3),
                                            R(Day(2026, 12, 3), 5, 5)};
    const std::vector<TUsageRecord> newYear = {
        R(Day(2025, 12, 29), 1, 0), R(Day(2025, 12, 30), 2, 0), R(Day(2025, 12, 31), 4, 0),
        R(Day(2026, 1, 1), 8, 0),   R(Day(2026, 1, 2), 16, 0),  R(Day(2026, 1, 3), 32, 0)};
    // Usage months beginning on the 15th: 14 March belongs to February's, 15 March to March's.
    const std::vector<TUsageRecord> months = {R(Day(2026, 3, 14), 1, 0), R(Day(2026, 3, 15), 2, 0),
                                              R(Day(2026, 4, 14), 4, 0), R(Day(2026, 4, 15), 8, 0)};
    // Beginning on the 31st: March's runs from 31 March to 30 April, April's from 1 to 30 May.
    const std::vector<TUsageRecord> day31 = {R(Day(2026, 3, 30), 1, 0), R(Day(2026, 3, 31), 2, 0),
                                             R(Day(2026, 4, 30), 4, 0), R(Day(2026, 5, 1), 8, 0)};
    // Today (10 Jan, half past) among the largest days; 3 Jan is not.
    const std::vector<TUsageRecord> busy = {
        R(Day(2026, 1, 1), 345600, 0), R(Day(2026, 1, 3), 100, 0), R(Day(2026, 1, 10), 259200, 0)};
    const std::vector<TUsageRecord> empty;
    struct Case {
        const char* what;
        const std::vector<TUsageRecord>* log;
        TReportOptions options;
        int monthOffset;
        TDateTime now;
        std::string rows;
        quint64 totalIn;
        // When given: the total's span and average rate (TotalSpan).
        std::string total = {};
    } const cases[] = {
        {"days with a gap show it as 0", &gaps, Options(TReportTable::Days), 0, At(2026, 12, 4, 12),
         "2026-12-01=10/1 2026-12-02=0/0 2026-12-03=35/8 2026-12-04=0/0", 45},
        {"the last 2 days", &gaps, Options(TReportTable::Days, 2), 0, At(2026, 12, 4, 12),
         "2026-12-03=35/8 2026-12-04=0/0", 35},
        {"days begin at the log's first day", &gaps, Options(TReportTable::Days, 30), 0,
         At(2026, 12, 2, 12), "2026-12-01=10/1 2026-12-02=0/0 2026-12-03=35/8", 45},
        {"days of a range over New Year", &newYear,
         Options(TReportTable::Days, 0, QDate(2025, 12, 31), QDate(2026, 1, 1)), 0,
         At(2026, 1, 10, 12), "2025-12-31=4/0 2026-01-01=8/0", 12},
        {"years over New Year", &newYear, Options(TReportTable::Years), 0, At(2026, 1, 10, 12),
         "2025-01-01=7/0 2026-01-01=56/0", 63},
        {"a range over New Year", &newYear,
         Options(TReportTable::Range, 0, QDate(2025, 12, 30), QDate(2026, 1, 2)), 0,
         At(2026, 1, 10, 12), "", 30},
        {"a range from the first day", &newYear,
         Options(TReportTable::Range, 0, std::nullopt, QDate(2025, 12, 31)), 0, At(2026, 1, 10, 12),
         "", 7},
        {"calendar months", &months, Options(TReportTable::Months), 0, At(2026, 4, 20, 12),
         "2026-03-01=3/0 2026-04-01=12/0", 15},
        {"usage months from the 15th", &months, Options(TReportTable::Months), 14,
         At(2026, 4, 20, 12), "2026-02-15=1/0 2026-03-15=6/0 2026-04-15=8/0", 15},
        {"the last usage month", &months, Options(TReportTable::Months, 1), 14, At(2026, 4, 20, 12),
         "2026-04-15=8/0", 8},
        {"usage months from the 31st", &day31, Options(TReportTable::Months), 30,
         At(2026, 5, 1, 12), "2026-03-03=1/0 2026-03-31=6/0 2026-05-01=8/0", 15},
        {"the largest days", &newYear, Options(TReportTable::Top, 3), 0, At(2026, 1, 10, 12),
         "2026-01-03=32/0 2026-01-02=16/0 2026-01-01=8/0", 56, "2026-01-01..2026-01-04 0/s"},
        // 604800 bytes over a whole day and half of today: 4.67 a second. Over the span from
        // 1 to 10 Jan it would read 0.
        {"the largest days' total spans them; its rate is over their time", &busy,
         Options(TReportTable::Top, 2), 0, At(2026, 1, 10, 12),
         "2026-01-01=345600/0 2026-01-10=259200/0", 604800, "2026-01-01..2026-01-11 4/s"},
        {"the largest days of a range", &newYear,
         Options(TReportTable::Top, 0, QDate(2025, 12, 1), QDate(2025, 12, 31)), 0,
         At(2026, 1, 10, 12), "2025-12-31=4/0 2025-12-30=2/0 2025-12-29=1/0", 7},
        {"the largest days of an empty log", &empty, Options(TReportTable::Top, 2), 0,
         At(2026, 1, 10, 12), "", 0},
        {"an empty log: days", &empty, Options(TReportTable::Days), 0, At(2026, 1, 10, 12), "", 0},
        {"an empty log: months", &empty, Options(TReportTable::Months), 14, At(2026, 1, 10, 12), "",
         0},
        {"an empty log: range", &empty,
         Options(TReportTable::Range, 0, QDate(2025, 1, 1), QDate(2026, 1, 1)), 0,
         At(2026, 1, 10, 12), "", 0},
    };
    for (const Case& c : cases) {
        const TUsageTable table = DayTable(MakeDaySeries(*c.log), c.options, c.now, c.monthOffset);
        EXPECT_EQ(Rows(table), c.rows) << c.what;
        EXPECT_EQ(table.Total.Figures.In, c.totalIn) << c.what;
        if (!c.total.empty()) {
            EXPECT_EQ(TotalSpan(table), c.total) << c.what;
        }
    }
}

// A log whose tail is damaged (a part of a record, a record whose date is no day) gives the totals
// of its sound records and says it is damaged.
TEST(UsageReportTables, ADamagedTailLeavesTheSoundRecords) {
    TestEnvironment env;
    const QByteArray sound =
        LogRecord(Day(2026, 12, 1), 100, 10) + LogRecord(Day(2026, 12, 2), 200, 20);
    for (const QByteArray& tail :
         {QByteArray(10, 'x'), LogRecord(std::nan(""), 1, 1), LogRecord(1e300, 1, 1)}) {
        env.WriteFile(QStringLiteral("Logs/a.dat"), sound + tail);
        const TDaySeries series =
            MakeDaySeries(TArchive::ReadRecords(env.DataPath() + QStringLiteral("Logs/a.dat")));
        EXPECT_EQ(series.Damaged, tail.size() == 24);
        const TUsageTable table =
            DayTable(series, Options(TReportTable::Days), At(2026, 12, 2, 12), 0);
        EXPECT_EQ(Rows(table), "2026-12-01=100/10 2026-12-02=200/20");
        EXPECT_EQ(table.Total.Figures.Both(), 330u);
    }
}

// The running day and usage month are projected linearly from the part that passed; the rate is
// both directions over the time that passed.
TEST(UsageReportTables, TheRunningPeriodIsEstimatedAndRatesUseTheTimePassed) {
    const std::vector<TUsageRecord> log = {R(Day(2026, 12, 1), 86400, 86400),
                                           R(Day(2026, 12, 2), 300, 100)};
    const TUsageTable days =
        DayTable(MakeDaySeries(log), Options(TReportTable::Days), At(2026, 12, 2, 6), 0);
    ASSERT_EQ(days.Rows.size(), 2u);
    EXPECT_FALSE(days.Rows[0].Running);
    EXPECT_EQ(days.Rows[0].AverageRate(), 2u); // 172800 bytes in a day
    ASSERT_TRUE(days.Rows[1].Running);
    EXPECT_EQ(days.Rows[1].Estimate.In, 1200u); // a quarter of the day passed
    EXPECT_EQ(days.Rows[1].Estimate.Out, 400u);
    EXPECT_DOUBLE_EQ(days.Rows[1].Seconds, 6 * 3600.0);

    // 10 days of a 30-day usage month (15 Nov to 14 Dec) have passed on 25 Nov at midnight.
    const std::vector<TUsageRecord> month = {R(Day(2026, 11, 20), 1000, 0)};
    const TUsageTable months =
        DayTable(MakeDaySeries(month), Options(TReportTable::Months), At(2026, 11, 25, 0), 14);
    ASSERT_EQ(months.Rows.size(), 1u);
    ASSERT_TRUE(months.Rows[0].Running);
    EXPECT_EQ(months.Rows[0].Estimate.In, 3000u);
    EXPECT_EQ(months.Rows[0].Named, QDate(2026, 11, 1));
}

TEST(UsageReportTables, HoursOfADayFromHourRecords) {
    const std::vector<TUsageRecord> hours = {
        R(Day(2026, 12, 1) + 23 / 24.0, 1, 1), // the day before
        R(Day(2026, 12, 2) + 0 / 24.0, 5, 1), R(Day(2026, 12, 2) + 13 / 24.0, 7, 2),
        R(Day(2026, 12, 3) + 0 / 24.0, 9, 9)}; // the day after
    TReportOptions o = Options(TReportTable::Hours);
    o.Day = QDate(2026, 12, 2);
    const TUsageTable table = HourTable(hours, o, At(2026, 12, 10, 12));
    ASSERT_EQ(table.Rows.size(), 24u);
    EXPECT_FALSE(table.NoHours);
    EXPECT_EQ(table.Rows[0].Figures.In, 5u);
    EXPECT_EQ(table.Rows[13].Figures.Out, 2u);
    EXPECT_EQ(table.Total.Figures.In, 12u);
    EXPECT_EQ(table.Total.Figures.Out, 3u);
    EXPECT_EQ(table.Rows[13].AverageRate(), 0u); // 9 bytes in an hour
    o.Day = QDate(2026, 11, 2);
    EXPECT_TRUE(HourTable(hours, o, At(2026, 12, 10, 12)).NoHours);
}
