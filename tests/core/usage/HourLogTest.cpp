#include "usage/HourLog.h"

#include "support/TestSupport.h"
#include "usage/Archive.h"
#include "usage/LogJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
TDateTime At(int y, int m, int d, int h, int minute = 30) {
    return EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, minute)));
}

TDateTime HourOf(int y, int m, int d, int h) {
    return EncodeDate(QDate(y, m, d)) + h / 24.0;
}

class HourLogTest : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(env.DataPath() + QStringLiteral("Logs")); }
    QString Log() const { return env.DataPath() + QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat"); }
    QString Hours() const { return THourLog::PathOf(Log()); }
    QByteArray HoursFile() const {
        return env.ReadFile(QStringLiteral("Logs/00-1A-2B-3C-4D-5E.hours"));
    }
    TestEnvironment env;
};
} // namespace

TEST_F(HourLogTest, ADayLogKeepsItsHoursBesideIt) {
    EXPECT_EQ(QFileInfo(Hours()).fileName(), QStringLiteral("00-1A-2B-3C-4D-5E.hours"));
    env.clock.Set(At(2026, 12, 11, 9, 58));
    {
        TArchive log(QStringLiteral("00-1A-2B-3C-4D-5E"));
        log.Add(100, 10);
        env.clock.Set(At(2026, 12, 11, 9, 59));
        log.Add(1, 1);
        env.clock.Set(At(2026, 12, 11, 10, 0));
        log.Add(7, 3);
        EXPECT_TRUE(log.Save());
        // Saved into the journal; the file itself is written at a checkpoint.
        EXPECT_GT(QFileInfo(LogJournal::PathOf(Hours())).size(), 0);
        // A reader sees the hours of the journal too.
        const auto read =
            THourLog::ReadRange(Hours(), HourOf(2026, 12, 11, 0), HourOf(2026, 12, 12, 0));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].In, 101u);
        EXPECT_EQ(read[1].Out, 3u);
    } // flushed at the end
    const QByteArray bytes = HoursFile();
    ASSERT_EQ(bytes.size(), 48);
    const TUsageRecord nine = DecodeRecord(bytes.constData());
    const TUsageRecord ten = DecodeRecord(bytes.constData() + 24);
    EXPECT_DOUBLE_EQ(nine.Date, HourOf(2026, 12, 11, 9));
    EXPECT_EQ(nine.In, 101u);
    EXPECT_EQ(nine.Out, 11u);
    EXPECT_DOUBLE_EQ(ten.Date, HourOf(2026, 12, 11, 10));
    EXPECT_EQ(ten.In, 7u);
    EXPECT_EQ(QFileInfo(LogJournal::PathOf(Hours())).size(), 0);
    // The day log is what it always was: one record of the day.
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat")).size(), 24);
}

// A run cut after a save leaves the hours in the journal; the next start puts them in the file.
TEST_F(HourLogTest, HoursLeftInTheJournalAreKept) {
    env.clock.Set(At(2026, 12, 11, 10, 59));
    {
        THourLog hours(Hours(), false);
        hours.Add(env.clock.Now(), 5, 6);
        ASSERT_TRUE(hours.Flush());
        hours.Add(env.clock.Now(), 1, 1);
        env.clock.Set(At(2026, 12, 11, 11, 1)); // before the next checkpoint is due
        hours.Add(env.clock.Now(), 2, 2);
        ASSERT_TRUE(hours.Save());
        // A save cut short leaves a part of an entry after the whole ones.
        QFile journal(LogJournal::PathOf(Hours()));
        ASSERT_TRUE(journal.open(QIODevice::Append));
        journal.write("\x01\x02\x03", 3);
    } // no flush: as if the program was killed
    EXPECT_EQ(HoursFile().size(), 24);
    THourLog again(Hours(), false);
    ASSERT_EQ(again.Records().size(), 2u);
    EXPECT_EQ(again.Records()[0].In, 6u);
    EXPECT_EQ(again.Records()[1].In, 2u);
    EXPECT_EQ(HoursFile().size(), 48);
}

TEST_F(HourLogTest, HoursOlderThanTheDaysKeptGoAtACheckpoint) {
    env.clock.Set(At(2025, 1, 1, 8));
    THourLog hours(Hours(), false);
    hours.Add(env.clock.Now(), 1, 1);
    env.clock.Set(At(2025, 6, 1, 8));
    hours.Add(env.clock.Now(), 2, 2);
    ASSERT_TRUE(hours.Flush());
    ASSERT_EQ(HoursFile().size(), 48);
    // 400 days after the first hour's day it is still kept; a day later it goes.
    env.clock.Set(EncodeDate(QDate(2025, 1, 1)) + THourLog::kKeepDays + 0.5);
    hours.Add(env.clock.Now(), 3, 3);
    ASSERT_TRUE(hours.Flush());
    EXPECT_EQ(HoursFile().size(), 72);
    env.clock.Advance(1);
    hours.Add(env.clock.Now(), 4, 4);
    ASSERT_TRUE(hours.Flush());
    ASSERT_EQ(hours.Records().size(), 3u);
    EXPECT_EQ(hours.Records()[0].In, 2u);
    EXPECT_EQ(HoursFile().size(), 72);
}

// The clock set back to an hour between others puts that hour in its place.
TEST_F(HourLogTest, AnHourTheClockWentBackToKeepsTheOrder) {
    THourLog hours(Hours(), false);
    for (const int h : {8, 12, 10, 12, 8}) {
        env.clock.Set(At(2026, 12, 11, h));
        hours.Add(env.clock.Now(), static_cast<quint64>(h), 0);
        ASSERT_TRUE(hours.Save());
    }
    ASSERT_TRUE(hours.Flush());
    const auto read =
        THourLog::ReadRange(Hours(), HourOf(2026, 12, 11, 9), HourOf(2026, 12, 11, 13));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_DOUBLE_EQ(read[0].Date, HourOf(2026, 12, 11, 10));
    EXPECT_EQ(read[0].In, 10u);
    EXPECT_EQ(read[1].In, 24u);
    THourLog again(Hours(), false);
    ASSERT_EQ(again.Records().size(), 3u);
    EXPECT_EQ(again.Records()[0].In, 16u);
}

// Whatever is at the hours file's place, the day log is saved and read as always.
TEST_F(HourLogTest, ABadHoursFileNeverAffectsTheDayLog) {
    const struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"garbage",
         [this](const QString&) {
             env.WriteFile(QStringLiteral("Logs/00-1A-2B-3C-4D-5E.hours"), QByteArray(61, '\xff'));
         }},
        {"a folder", [](const QString& path) { QDir().mkpath(path); }},
        {"a FIFO",
         [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); }},
        {"a journal that is a folder",
         [](const QString& path) { QDir().mkpath(LogJournal::PathOf(path)); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        TestEnvironment local;
        const QString log = local.DataPath() + QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat");
        QDir().mkpath(local.DataPath() + QStringLiteral("Logs"));
        c.make(THourLog::PathOf(log));
        local.clock.Set(At(2026, 12, 11, 9));
        {
            TArchive archive(QStringLiteral("00-1A-2B-3C-4D-5E"));
            for (int i = 0; i < 30; ++i)
                archive.Add(10, 1);
            EXPECT_TRUE(archive.Flush()) << c.what;
        }
        const std::vector<TUsageRecord> days = TArchive::ReadRecords(log);
        ASSERT_EQ(days.size(), 1u) << c.what;
        EXPECT_EQ(days[0].In, 300u) << c.what;
        EXPECT_TRUE(local.messages.messages.empty()) << c.what;
        ++n;
    }
    EXPECT_EQ(n, 4);
}

TEST_F(HourLogTest, ResetEmptiesTheHours) {
    env.clock.Set(At(2026, 12, 11, 9));
    TArchive log(QStringLiteral("00-1A-2B-3C-4D-5E"));
    log.Add(5, 5);
    ASSERT_TRUE(log.Flush());
    ASSERT_EQ(HoursFile().size(), 24);
    log.Reset();
    EXPECT_EQ(HoursFile().size(), 0);
}

// A read-only log (a reader beside a running program) writes no hours file.
TEST_F(HourLogTest, AReadOnlyLogWritesNoHours) {
    env.clock.Set(At(2026, 12, 11, 9));
    {
        TArchive log(QStringLiteral("00-1A-2B-3C-4D-5E"), true);
        log.Add(5, 5);
        EXPECT_TRUE(log.Flush());
    }
    EXPECT_FALSE(QFileInfo::exists(Hours()));
}
