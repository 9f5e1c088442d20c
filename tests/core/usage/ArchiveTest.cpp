#include "usage/Archive.h"

#include "config/SettingsFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <sys/stat.h>

namespace {
const TPeriod kPeriods[] = {TPeriod::ThisHour,  TPeriod::Today,    TPeriod::ThisWeek,
                            TPeriod::ThisMonth, TPeriod::ThisYear, TPeriod::AllRecords};
const TKind kKinds[] = {TKind::In, TKind::Out, TKind::Both};
const QString kKey = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString kLog = QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat");

TDateTime Day(int y, int m, int d) {
    return EncodeDate(QDate(y, m, d));
}
TDateTime At(int y, int m, int d, int h = 12) {
    return EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, 30)));
}

// One record per day from `first` to `last`, In = day of month, Out = 1000 x day of month.
QByteArray DailyRecords(const QDate& first, const QDate& last) {
    QByteArray bytes;
    for (QDate d = first; d <= last; d = d.addDays(1))
        bytes += LogRecord(EncodeDate(d), static_cast<quint64>(d.day()),
                           1000u * static_cast<quint64>(d.day()));
    return bytes;
}

// Sum of In over the days from `first` to `last`, as DailyRecords writes them.
quint64 InSum(const QDate& first, const QDate& last) {
    quint64 sum = 0;
    for (QDate d = first; d <= last; d = d.addDays(1))
        sum += static_cast<quint64>(d.day());
    return sum;
}

class ArchiveTest : public ::testing::Test {
protected:
    TestEnvironment env;
};
} // namespace

TEST_F(ArchiveTest, AMissingLogIsCreatedEmpty) {
    TArchive log(kKey);
    EXPECT_EQ(log.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + kLog));
    EXPECT_EQ(env.ReadFile(kLog).size(), 0);
}

TEST_F(ArchiveTest, AFiftyByteFileLoadsTwoRecordsAndSavesFortyEight) {
    QByteArray bytes =
        LogRecord(Day(2026, 12, 9), 1, 2) + LogRecord(Day(2026, 12, 10), 3, 4) + "xy";
    ASSERT_EQ(bytes.size(), 50);
    env.WriteFile(kLog, bytes);
    TArchive log(kKey);
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.RecordAt(1)->Date, Day(2026, 12, 10));
    EXPECT_EQ(log.RecordAt(1)->Out, 4u);
    EXPECT_EQ(log.RecordAt(2), nullptr);
    ASSERT_TRUE(log.Save());
    EXPECT_EQ(env.ReadFile(kLog), bytes.left(48));
}

TEST_F(ArchiveTest, RecordsAreStoredInTheTwentyFourByteFormat) {
    // 64-bit amounts above 4 GB survive the round trip.
    const quint64 big = 0x1'2345'6789ull;
    {
        TArchive log(kKey);
        log.Add(big, 7);
        ASSERT_TRUE(log.Save());
    }
    EXPECT_EQ(env.ReadFile(kLog), LogRecord(Day(2026, 12, 11), big, 7));
}

TEST_F(ArchiveTest, TheTwentyFifthAdditionWritesTheFileAndTheTwentyFourthDoesNot) {
    TArchive log(kKey);
    for (int i = 0; i < 24; ++i)
        log.Add(10, 1);
    EXPECT_EQ(env.ReadFile(kLog).size(), 0);
    EXPECT_EQ(log.Unsaved, 24);
    log.Add(10, 1);
    EXPECT_EQ(env.ReadFile(kLog), LogRecord(Day(2026, 12, 11), 250, 25));
    EXPECT_EQ(log.Unsaved, 0);
}

TEST_F(ArchiveTest, DaysAreFoundByDateWhereverTheyStand) {
    env.clock.Set(At(2026, 12, 10, 23));
    TArchive log(kKey);
    log.Add(5, 5);
    env.clock.Set(At(2026, 12, 11, 0));
    log.Add(7, 0); // the first addition after midnight starts a new day
    ASSERT_EQ(log.Count(), 2);
    EXPECT_EQ(log.FindByDate(Day(2026, 12, 10))->In, 5u);
    EXPECT_EQ(log.FindByDate(Day(2026, 12, 11))->In, 7u);

    env.clock.Set(At(2026, 12, 10, 9)); // clock set back
    log.Add(1, 0);
    EXPECT_EQ(log.Count(), 2);
    EXPECT_EQ(log.FindByDate(Day(2026, 12, 10))->In, 6u);
    EXPECT_EQ(log.FindByDate(Day(2026, 12, 9)), nullptr);
}

TEST_F(ArchiveTest, RecordsWithANegativeOrMissingDateStayInMemoryButNotInTheFile) {
    const QByteArray good = LogRecord(Day(2026, 12, 1), 1, 1);
    env.WriteFile(kLog, LogRecord(-3, 9, 9) + good + LogRecord(std::nan(""), 8, 8));
    TArchive log(kKey);
    EXPECT_EQ(log.Count(), 3);
    ASSERT_TRUE(log.Save());
    EXPECT_EQ(env.ReadFile(kLog), good);
    EXPECT_EQ(log.Count(), 3);
}

TEST_F(ArchiveTest, ResetEmptiesTheLogAndItsFile) {
    env.WriteFile(kLog, DailyRecords(QDate(2026, 12, 1), QDate(2026, 12, 11)));
    TArchive log(kKey);
    log.Reset();
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(env.ReadFile(kLog).size(), 0);
}

TEST_F(ArchiveTest, ImportReplacesTheRecordsAndSavesThem) {
    const QByteArray other = DailyRecords(QDate(2025, 1, 1), QDate(2025, 1, 3));
    env.WriteFile(QStringLiteral("old.dat"), other);
    TArchive log(kKey);
    log.Add(1, 1);
    log.Import(env.DataPath() + QStringLiteral("old.dat"));
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(env.ReadFile(kLog), other);
}

TEST_F(ArchiveTest, ImportOfAMissingFileIsRefusedAndLeavesTheLogAlone) {
    const QByteArray bytes = DailyRecords(QDate(2026, 12, 1), QDate(2026, 12, 3));
    env.WriteFile(kLog, bytes);
    TArchive log(kKey);
    const QString missing = env.DataPath() + QStringLiteral("nowhere.dat");
    EXPECT_THROW(log.Import(missing), EArchiveError);
    EXPECT_THROW(log.Import(QString()), EArchiveError);
    EXPECT_THROW(log.Import(env.DataPath()), EArchiveError); // a folder
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(env.ReadFile(kLog), bytes);
    EXPECT_THROW(log.Load(missing), EArchiveError);
    EXPECT_EQ(log.Count(), 3);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// The user picked the path in a dialog; "does not exist" for a folder, a pipe or a device would
// send them looking for a file that is right there.
TEST_F(ArchiveTest, ImportOfSomethingThatIsNoFileSaysWhatItIs) {
    const QByteArray bytes = DailyRecords(QDate(2026, 12, 1), QDate(2026, 12, 3));
    env.WriteFile(kLog, bytes);
    const QString fifo = env.DataPath() + QStringLiteral("pipe.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = env.DataPath() + QStringLiteral("folder.dat");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = env.DataPath() + QStringLiteral("link.dat");
    ASSERT_TRUE(QFile::link(fifo, link));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {env.DataPath() + QStringLiteral("nowhere.dat"), "does not exist"},
        {folder, "is a folder"},
        {fifo, "is a named pipe"},
        {link, "is a named pipe"}, // a link is judged by what it leads to
        {QStringLiteral("/dev/null"), "is a device"},
    };
    TArchive log(kKey);
    for (const auto& c : cases) {
        QString message;
        try {
            log.Import(c.path);
        } catch (const EArchiveError& error) {
            message = error.Message();
        }
        EXPECT_TRUE(message.contains(QLatin1Char('\'') + c.path + QStringLiteral("' ") +
                                     QString::fromUtf8(c.reason)))
            << c.path.toStdString() << ": " << message.toStdString();
        EXPECT_EQ(log.Count(), 3);
    }
    EXPECT_EQ(env.ReadFile(kLog), bytes);
}

// A file that is not a log is refused before anything is replaced: the records in memory, those
// not saved yet included, and the file stay as they were.
TEST_F(ArchiveTest, ImportOfAFileThatIsNotALogIsRefusedAndLeavesTheLogAlone) {
    const QByteArray good = DailyRecords(QDate(2025, 1, 1), QDate(2025, 1, 3));
    struct Case {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"a length of 50 bytes", good.left(48) + "xy"},
        {"a length of 23 bytes", good.left(23)},
        {"a date that is not a number", good + LogRecord(std::nan(""), 1, 1)},
        {"an infinite date", LogRecord(HUGE_VAL, 1, 1) + good},
        {"a date past year 9999", LogRecord(1e300, 1, 1)},
        {"a date with a time of day", LogRecord(Day(2025, 1, 4) + 0.5, 1, 1)},
        {"a negative date", LogRecord(-2, 1, 1)},
    };
    const QByteArray own = DailyRecords(QDate(2026, 12, 1), QDate(2026, 12, 10));
    for (const Case& c : cases) {
        env.WriteFile(kLog, own);
        env.WriteFile(QStringLiteral("foreign.dat"), c.bytes);
        TArchive log(kKey);
        log.Add(7, 7); // today, not saved yet
        EXPECT_THROW(log.Import(env.DataPath() + QStringLiteral("foreign.dat")), EArchiveError)
            << c.what;
        EXPECT_EQ(log.Count(), 11) << c.what;
        EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 7u) << c.what;
        EXPECT_EQ(log.Unsaved, 1) << c.what;
        EXPECT_EQ(env.ReadFile(kLog), own) << c.what;
    }
}

TEST_F(ArchiveTest, AnImportThatCannotBeWrittenKeepsTheLogAsItWas) {
    const QByteArray own = DailyRecords(QDate(2026, 12, 1), QDate(2026, 12, 10));
    env.WriteFile(kLog, own);
    env.WriteFile(QStringLiteral("big.dat"), DailyRecords(QDate(2000, 1, 1), QDate(2001, 1, 1)));
    TArchive log(kKey);
    log.Add(5, 0);
    {
        FileSizeLimit full(own.size() + 100);
        EXPECT_THROW(log.Import(env.DataPath() + QStringLiteral("big.dat")), EArchiveError);
    }
    EXPECT_EQ(log.Count(), 11);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 5u);
    EXPECT_EQ(env.ReadFile(kLog), own);
}

TEST_F(ArchiveTest, ReadRecordsOnlyReads) {
    const QString path = env.DataPath() + kLog;
    // A missing log is not created, nor is its folder.
    EXPECT_THROW(TArchive::ReadRecords(path), EArchiveError);
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs")));
    EXPECT_THROW(TArchive::ReadRecords(QString()), EArchiveError);

    const QByteArray bytes =
        LogRecord(Day(2026, 12, 9), 1, 2) + LogRecord(Day(2026, 12, 10), 3, 4) + "xy";
    env.WriteFile(kLog, bytes);
    const QDateTime modified = QFileInfo(path).lastModified();
    const std::vector<TUsageRecord> days = TArchive::ReadRecords(path);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[1].Date, Day(2026, 12, 10));
    EXPECT_EQ(days[1].In, 3u);
    EXPECT_EQ(days[1].Out, 4u);
    EXPECT_EQ(env.ReadFile(kLog), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(QDir(env.DataPath() + QStringLiteral("Logs")).entryList(QDir::Files),
              QStringList{kKey + QStringLiteral(".dat")});
}

// The open log and a reader of its records compute the same totals, and a damaged record stops
// the reader's sum without touching anything.
TEST_F(ArchiveTest, PeriodTotalAgreesWithTheOpenLog) {
    env.WriteFile(kLog, DailyRecords(QDate(2025, 12, 1), QDate(2027, 1, 10)));
    TArchive log(kKey);
    const std::vector<TUsageRecord> days = TArchive::ReadRecords(log.FileName());
    for (const QDate& now : {QDate(2026, 1, 1), QDate(2026, 3, 31), QDate(2026, 12, 28),
                             QDate(2027, 1, 4), QDate(2027, 2, 1)}) {
        env.clock.Set(EncodeDateTime(QDateTime(now, QTime(23, 59))));
        for (const TPeriod period : kPeriods)
            for (const TKind kind : kKinds) {
                if (period == TPeriod::ThisHour)
                    continue; // kept only by an open log
                const TPeriodSum sum = PeriodTotal(days, period, kind, Now(), log.MonthOffset);
                EXPECT_FALSE(sum.Damaged);
                EXPECT_EQ(sum.Sum, log.Total(period, kind))
                    << now.toString(Qt::ISODate).toStdString() << " " << int(period) << " "
                    << int(kind);
            }
    }
    std::vector<TUsageRecord> damaged = days;
    damaged[3].Date = std::nan("");
    const TPeriodSum sum = PeriodTotal(damaged, TPeriod::ThisYear, TKind::In, Day(2025, 12, 20), 0);
    EXPECT_TRUE(sum.Damaged);
    EXPECT_EQ(sum.Sum, 1u + 2 + 3); // what came before the damaged record
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST_F(ArchiveTest, AKeyCannotNameAFileOutsideTheLogsFolder) {
    TArchive log(QStringLiteral("../../escape"));
    log.Add(1, 1);
    ASSERT_TRUE(log.Save());
    EXPECT_TRUE(log.FileName().startsWith(env.DataPath() + QStringLiteral("Logs/")));
    EXPECT_FALSE(log.FileName().mid(env.DataPath().size() + 5).contains(QLatin1Char('/')));
}

TEST_F(ArchiveTest, AnEmptyLogTotalsZeroForEveryPeriodAndKind) {
    TArchive log(kKey);
    for (const TPeriod period : kPeriods)
        for (const TKind kind : kKinds)
            EXPECT_EQ(log.Total(period, kind), 0u) << int(period) << " " << int(kind);
}

TEST_F(ArchiveTest, TodayAndThisHourFollowTheAdditions) {
    env.clock.Set(At(2026, 12, 10, 20));
    TArchive log(kKey);
    log.Add(100, 1);
    env.clock.Set(At(2026, 12, 11, 9));
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::Both),
              0u); // no traffic yet today, though yesterday has some
    log.Add(30, 3);
    log.Add(20, 2);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 50u);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::Out), 5u);
    EXPECT_EQ(log.Total(TPeriod::ThisHour, TKind::Both), 55u);
    EXPECT_EQ(log.Total(TPeriod::AllRecords, TKind::In), 150u);

    env.clock.Set(At(2026, 12, 11, 10));
    EXPECT_EQ(log.Total(TPeriod::ThisHour, TKind::In), 0u);
    log.Add(4, 0);
    EXPECT_EQ(log.Total(TPeriod::ThisHour, TKind::In), 4u);
    // The same hour a day later starts from nothing, even with no traffic in between.
    env.clock.Set(At(2026, 12, 12, 10));
    EXPECT_EQ(log.Total(TPeriod::ThisHour, TKind::In), 0u);
    log.Add(1, 0);
    EXPECT_EQ(log.Total(TPeriod::ThisHour, TKind::In), 1u);
}

TEST_F(ArchiveTest, MonthTotalsFollowTheFirstDayOfTheUsageMonth) {
    struct Case {
        int offset;
        QDate now;
        QDate first;
    };
    const Case cases[] = {
        {0, QDate(2026, 3, 1), QDate(2026, 3, 1)}, // March only
        {0, QDate(2026, 2, 28), QDate(2026, 2, 1)},
        {14, QDate(2026, 4, 10), QDate(2026, 3, 15)}, // 15 March to 10 April
        {14, QDate(2026, 4, 14), QDate(2026, 3, 15)},
        {14, QDate(2026, 4, 15), QDate(2026, 4, 15)}, // starts again
        {30, QDate(2026, 4, 30), QDate(2026, 3, 31)}, // March's usage month: 31 March to 30 April
        {30, QDate(2026, 5, 1), QDate(2026, 5, 1)},   // April's: from 1 May
        {30, QDate(2026, 5, 30), QDate(2026, 5, 1)},
        {30, QDate(2026, 5, 31), QDate(2026, 5, 31)},
    };
    for (const Case& c : cases) {
        env.WriteFile(kLog, DailyRecords(QDate(2026, 1, 1), c.now));
        env.WriteFile(QStringLiteral("config.ini"),
                      QStringLiteral("[settings]\nmonthoffset=%1\n").arg(c.offset).toUtf8());
        env.OpenSettingsFile();
        TArchives archives;
        TArchive* log = archives.Find(kKey);
        archives.ReloadPeriodSettings(env.Settings());
        ASSERT_EQ(archives.MonthOffset, c.offset);
        ASSERT_EQ(log->MonthOffset, c.offset);
        env.clock.Set(EncodeDateTime(QDateTime(c.now, QTime(8, 0))));
        EXPECT_EQ(log->Total(TPeriod::ThisMonth, TKind::In), InSum(c.first, c.now))
            << "offset " << c.offset << " on " << c.now.toString(Qt::ISODate).toStdString();
    }
}

// Totals of periods without records (an idle day, a month or year without traffic yet) are
// remembered as empty between seconds; records added since, a clock turned back and a new
// period must still be counted.
TEST_F(ArchiveTest, TotalsOfEmptyPeriodsFollowWhatComesLater) {
    env.WriteFile(kLog, DailyRecords(QDate(2025, 3, 1), QDate(2025, 3, 10)));
    TArchives archives;
    TArchive* log = archives.Find(kKey);
    const quint64 march = InSum(QDate(2025, 3, 1), QDate(2025, 3, 10));
    struct Step {
        TDateTime now;
        quint64 add; // In added at `now` before the totals are read; 0 for none
        quint64 today, week, month, year;
    };
    const quint64 week10 = InSum(QDate(2025, 3, 3), QDate(2025, 3, 9));
    const Step steps[] = {
        {At(2026, 4, 6), 0, 0, 0, 0, 0},              // a year later, nothing yet
        {At(2026, 4, 6, 13), 0, 0, 0, 0, 0},          // the next second: still nothing
        {At(2025, 3, 4), 0, 4, week10, march, march}, // the clock turned back into the records
        {At(2026, 4, 6, 13), 0, 0, 0, 0, 0},          // and forward again
        {At(2026, 4, 6, 14), 7, 7, 7, 7, 7},          // the first traffic of the day
        {At(2026, 4, 7), 0, 0, 7, 7, 7},              // the next day, idle so far
        {At(2026, 4, 7, 13), 5, 5, 12, 12, 12},       // ... until now
        {At(2025, 3, 5), 0, 5, week10, march, march}, // back again, from found positions
        {At(2026, 4, 7, 14), 0, 5, 12, 12, 12},       // and forward again
        {At(2026, 5, 1), 0, 0, 0, 0, 12},             // a new month
    };
    for (const Step& step : steps) {
        env.clock.Set(step.now);
        if (step.add)
            log->Add(step.add, 0);
        const std::string at = DecodeDateTime(step.now).toString(Qt::ISODate).toStdString();
        EXPECT_EQ(log->Total(TPeriod::Today, TKind::In), step.today) << at;
        EXPECT_EQ(log->Total(TPeriod::ThisWeek, TKind::In), step.week) << at;
        EXPECT_EQ(log->Total(TPeriod::ThisMonth, TKind::In), step.month) << at;
        EXPECT_EQ(log->Total(TPeriod::ThisYear, TKind::In), step.year) << at;
    }
}

TEST_F(ArchiveTest, ChangingTheMonthOffsetIsNoticedAfterReload) {
    env.WriteFile(kLog, DailyRecords(QDate(2026, 3, 1), QDate(2026, 4, 10)));
    env.clock.Set(At(2026, 4, 10));
    TArchives archives;
    TArchive* log = archives.Find(kKey);
    EXPECT_EQ(log->Total(TPeriod::ThisMonth, TKind::In),
              InSum(QDate(2026, 4, 1), QDate(2026, 4, 10)));
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\nmonthoffset=14\n");
    env.OpenSettingsFile();
    archives.ReloadPeriodSettings(env.Settings());
    EXPECT_EQ(log->MonthPosition.Index, -1);
    EXPECT_EQ(log->Total(TPeriod::ThisMonth, TKind::In),
              InSum(QDate(2026, 3, 15), QDate(2026, 4, 10)));
}

TEST_F(ArchiveTest, WeekAndYearTotals) {
    // Each case on a log of one record per day up to that day.
    struct Case {
        TPeriod period;
        QDate now;
        quint64 expected;
    };
    const Case cases[] = {
        // 7 Dec 2026 is a Monday: only that day.
        {TPeriod::ThisWeek, QDate(2026, 12, 7), 7},
        {TPeriod::ThisWeek, QDate(2026, 12, 9), 7 + 8 + 9},
        {TPeriod::ThisYear, QDate(2026, 3, 2), InSum(QDate(2026, 1, 1), QDate(2026, 3, 2))},
        // 1 Jan 2027 lies in week 53 of 2026: the December days of that week are left out.
        {TPeriod::ThisWeek, QDate(2027, 1, 1), 1},
        {TPeriod::ThisWeek, QDate(2027, 1, 3), 1 + 2 + 3},
        // 30 Dec 2025 lies in week 1 of 2026: the sum starts at week 1 of calendar 2025 and
        // takes every later record of a week 1.
        {TPeriod::ThisWeek, QDate(2025, 12, 30),
         InSum(QDate(2025, 1, 1), QDate(2025, 1, 5)) + 29 + 30},
    };
    for (const Case& c : cases) {
        env.WriteFile(kLog, DailyRecords(QDate(2024, 12, 1), c.now));
        TArchive log(kKey);
        env.clock.Set(EncodeDateTime(QDateTime(c.now, QTime(8, 0))));
        EXPECT_EQ(log.Total(c.period, TKind::In), c.expected)
            << int(c.period) << " on " << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(ArchiveTest, YearTotalOnTheFirstOfJanuaryHoldsOnlyThatDay) {
    env.WriteFile(kLog, DailyRecords(QDate(2026, 12, 1), QDate(2027, 1, 1)));
    env.clock.Set(At(2027, 1, 1));
    TArchive log(kKey);
    EXPECT_EQ(log.Total(TPeriod::ThisYear, TKind::In), 1u);
    EXPECT_EQ(log.Total(TPeriod::ThisYear, TKind::Out), 1000u);
    EXPECT_EQ(log.Total(TPeriod::ThisYear, TKind::Both), 1001u);
}

TEST_F(ArchiveTest, APeriodChangeIsNoticedByTheRememberedPositions) {
    env.WriteFile(kLog, DailyRecords(QDate(2026, 11, 20), QDate(2026, 11, 30)));
    env.clock.Set(At(2026, 11, 30));
    TArchive log(kKey);
    EXPECT_EQ(log.Total(TPeriod::ThisMonth, TKind::In),
              InSum(QDate(2026, 11, 20), QDate(2026, 11, 30)));
    env.clock.Set(At(2026, 12, 1));
    EXPECT_EQ(log.Total(TPeriod::ThisMonth, TKind::In), 0u);
    log.Add(5, 0);
    EXPECT_EQ(log.Total(TPeriod::ThisMonth, TKind::In), 5u);
    EXPECT_EQ(log.Total(TPeriod::ThisWeek, TKind::In),
              InSum(QDate(2026, 11, 30), QDate(2026, 11, 30)) + 5);
}

TEST_F(ArchiveTest, ADamagedLogIsKeptBesideItAndReset) {
    const QByteArray bytes = LogRecord(Day(2026, 12, 1), 5, 5) +
                             LogRecord(std::numeric_limits<double>::quiet_NaN(), 1, 1) +
                             LogRecord(Day(2026, 12, 11), 3, 3);
    env.WriteFile(kLog, bytes);
    TArchive log(kKey);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 3u); // no date arithmetic, no error
    EXPECT_TRUE(env.messages.messages.empty());

    log.Total(TPeriod::ThisMonth, TKind::In);
    DeliverPostedMessages();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    const auto& m = env.messages.messages.front();
    EXPECT_EQ(m.caption, QStringLiteral("Read Error"));
    EXPECT_EQ(m.icon, MessageIcon::Error);
    EXPECT_EQ(m.text, QStringLiteral("A critical error occured while trying to read data from "
                                     "adapter log 00-1A-2B-3C-4D-5E. As a result, this log file "
                                     "has been reset.  This problem may have occured because of "
                                     "a file incompatibility or corruption"));
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(env.ReadFile(kLog).size(), 0);
    EXPECT_EQ(env.ReadFile(kLog + QStringLiteral(".damaged")), bytes);
}

// A message box runs an event loop in which the sampler goes on logging. The damaged log is reset
// before the user is told, so what is logged while the box is open stays.
TEST_F(ArchiveTest, TrafficLoggedWhileTheReadErrorIsShownIsKept) {
    class LoggingMessages final : public IMessages {
    public:
        explicit LoggingMessages(TArchive*& log) : log_(log) {}
        void Show(const QString&, const QString&, MessageIcon) override {
            for (int second = 0; second < 30; ++second)
                log_->Add(1000, 10);
            ++shown;
        }
        bool Ask(const QString&, const QString&, MessageIcon) override { return false; }
        int shown = 0;

    private:
        TArchive*& log_;
    };
    env.WriteFile(kLog, LogRecord(Day(2026, 12, 1), 5, 5) + LogRecord(HUGE_VAL, 1, 1));
    TArchive* shownLog = nullptr;
    LoggingMessages messages(shownLog);
    SetMessages(&messages);
    TArchive log(kKey);
    shownLog = &log;
    log.Total(TPeriod::ThisWeek, TKind::In);
    EXPECT_EQ(messages.shown, 0); // told after the step, not inside it
    DeliverPostedMessages();
    EXPECT_EQ(messages.shown, 1);
    EXPECT_EQ(log.Total(TPeriod::Today, TKind::In), 30000u);
    ASSERT_TRUE(log.Flush());
    EXPECT_EQ(env.ReadFile(kLog), LogRecord(Day(2026, 12, 11), 30000, 300));
    SetMessages(&env.messages);
}

TEST_F(ArchiveTest, AnotherDamagedLogDoesNotReplaceTheFirstCopy) {
    const QByteArray first = LogRecord(HUGE_VAL, 1, 1);
    const QByteArray second = LogRecord(1e300, 2, 2);
    env.WriteFile(kLog, first);
    TArchive log(kKey);
    log.Total(TPeriod::ThisYear, TKind::In);
    log.Load(); // empty now
    env.WriteFile(kLog, second);
    log.Load();
    log.Total(TPeriod::ThisWeek, TKind::In);
    DeliverPostedMessages();
    EXPECT_EQ(env.ReadFile(kLog + QStringLiteral(".damaged")), first);
    EXPECT_EQ(env.ReadFile(kLog + QStringLiteral(".damaged.2")), second);
    EXPECT_EQ(env.messages.messages.size(), 2u);
}

TEST_F(ArchiveTest, ForeignFilesNeverCrash) {
    // Odd lengths, out-of-order and extreme dates: every total still answers.
    const double dates[] = {
        Day(2026, 12, 11),       -1e9, 1e15, -693594,        2958466, Day(1990, 1, 1),
        Day(2026, 12, 11) + 0.5, 0,    -0.0, Day(2030, 1, 1)};
    QByteArray bytes;
    for (double d : dates)
        bytes += LogRecord(d, ~0ull, ~0ull);
    for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(23), qsizetype(25), bytes.size()}) {
        env.WriteFile(kLog, bytes.left(cut));
        TArchive log(kKey);
        EXPECT_EQ(log.Count(), cut / 24);
        for (const TPeriod period : kPeriods)
            for (const TKind kind : kKinds)
                log.Total(period, kind);
        log.Add(1, 1);
        EXPECT_TRUE(log.Save());
    }
}

TEST_F(ArchiveTest, AnUnreadableLogIsReportedNotEmptied) {
    QDir().mkpath(env.DataPath() + kLog); // a folder where the file should be
    EXPECT_THROW(TArchive log(kKey), EArchiveError);
    TArchives archives;
    EXPECT_THROW(archives.Find(kKey), EArchiveError);
    EXPECT_TRUE(archives.List.empty());
}

TEST_F(ArchiveTest, FindOpensEachLogOnceAndSaveAllWritesThemAll) {
    TArchives archives;
    TArchive* a = archives.Find(kKey);
    EXPECT_EQ(archives.Find(kKey), a);
    TArchive* b = archives.Find(QStringLiteral("00-00-00-00-00-00"));
    EXPECT_NE(a, b);
    EXPECT_NE(archives.Find(QStringLiteral("00-1a-2b-3c-4d-5e")), a); // keys are case-sensitive
    a->Add(1, 2);
    b->Add(3, 4);
    archives.SaveAll();
    EXPECT_EQ(env.ReadFile(kLog), LogRecord(Day(2026, 12, 11), 1, 2));
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/00-00-00-00-00-00.dat")),
              LogRecord(Day(2026, 12, 11), 3, 4));
}

// The hour an addition lands in is the hour of the time as it is shown, also a fraction of a
// millisecond before an hour or a day ends, and for times before 1900.
TEST(HourOfDay, AgreesWithTheShownTime) {
    const double ms = 1.0 / 86400000.0;
    const TDateTime base = EncodeDateTime(QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
    std::vector<TDateTime> times;
    for (int h = 0; h < 24; ++h)
        for (const double offset :
             {-0.6 * ms, -0.4 * ms, 0.0, 0.4 * ms, 0.6 * ms, 1799.5 * 1000 * ms})
            times.push_back(base + h / 24.0 + offset);
    times.push_back(base + 1.0 - 0.3 * ms);
    times.push_back(-700000.25);
    times.push_back(-1.0 - 0.3 * ms);
    for (const TDateTime t : times)
        EXPECT_EQ(HourOfDay(t), std::clamp(DecodeDateTime(t).time().hour(), 0, 23))
            << std::setprecision(17) << t;
    EXPECT_EQ(HourOfDay(std::nan("")), 0);
}
