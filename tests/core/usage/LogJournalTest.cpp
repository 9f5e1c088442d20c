// Saves that write only what changed, through a journal: cut anywhere, a log is never damaged.
#include "usage/LogJournal.h"
#include "usage/Archive.h"

#include "config/SettingsFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const QString kKey = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString kLog = QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat");
const QString kJournal = kLog + QStringLiteral(".journal");

// Days before 11 Dec 2026, one record each.
QByteArray History(int days) {
    QByteArray bytes;
    const double today = EncodeDate(QDate(2026, 12, 11));
    for (int i = days; i >= 1; --i)
        bytes += LogRecord(today - i, 1000u + static_cast<quint64>(i), 7);
    return bytes;
}

std::vector<std::pair<quint64, quint64>> Values(const std::vector<TUsageRecord>& days) {
    std::vector<std::pair<quint64, quint64>> values;
    for (const TUsageRecord& r : days)
        values.emplace_back(r.In, r.Out);
    return values;
}

class LogJournalTest : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return env.DataPath() + relative; }
    void Add(TArchive& log, int seconds, quint64 in = 100) {
        for (int i = 0; i < seconds; ++i)
            log.Add(in, 1);
    }
    TestEnvironment env;
};
} // namespace

// A save of a twenty-year log writes the one record that changed, not the log.
TEST_F(LogJournalTest, ASaveWritesOnlyWhatChangedWhateverTheLogsAge) {
    for (const int days : {1, 20 * 365}) {
        const QByteArray old = History(days);
        env.WriteFile(kLog, old);
        QFile::remove(Path(kJournal));
        TArchive log(kKey);
        Add(log, 1); // today's record appears: a day change, which reaches the disk
        ASSERT_TRUE(log.Save());
        const qint64 base = QFileInfo(Path(kLog)).size();
        EXPECT_EQ(base, old.size() + 24) << days;
        Add(log, TArchive::kSaveEvery); // the 25th addition saves
        EXPECT_EQ(QFileInfo(Path(kLog)).size(), base) << days;
        EXPECT_EQ(env.ReadFile(kLog).left(old.size()), old) << days; // untouched in place
        EXPECT_EQ(QFileInfo(Path(kJournal)).size(),
                  LogJournal::kHeaderSize + LogJournal::kEntrySize)
            << days;
        // Read back through the journal, as the next start or a report reads it.
        EXPECT_EQ(TArchive::ReadRecords(Path(kLog)).back().In, 2600u) << days;
    }
}

// The log file takes the journal's records, and reaches the disk, every five minutes, at a day
// change and when flushed; the journal is emptied then.
TEST_F(LogJournalTest, CheckpointsComeEveryFiveMinutesAtADayChangeAndAtExit) {
    env.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
    env.WriteFile(kLog, History(3));
    TArchive log(kKey);
    Add(log, TArchive::kSaveEvery); // new day: checkpoint
    EXPECT_EQ(QFileInfo(Path(kJournal)).size(), 0);
    EXPECT_EQ(env.ReadFile(kLog).right(24), LogRecord(EncodeDate(QDate(2026, 12, 11)), 2500, 25));

    env.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(12, 4)));
    Add(log, TArchive::kSaveEvery);
    EXPECT_GT(QFileInfo(Path(kJournal)).size(), 0);
    EXPECT_EQ(env.ReadFile(kLog).right(24), LogRecord(EncodeDate(QDate(2026, 12, 11)), 2500, 25));

    env.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(12, 5)));
    Add(log, TArchive::kSaveEvery);
    EXPECT_EQ(QFileInfo(Path(kJournal)).size(), 0);
    EXPECT_EQ(env.ReadFile(kLog).right(24), LogRecord(EncodeDate(QDate(2026, 12, 11)), 7500, 75));

    Add(log, 3);
    ASSERT_TRUE(log.Flush());
    EXPECT_EQ(QFileInfo(Path(kJournal)).size(), 0);
    EXPECT_EQ(env.ReadFile(kLog).right(24), LogRecord(EncodeDate(QDate(2026, 12, 11)), 7800, 78));
}

// A save cut at any byte of the journal, and a checkpoint cut at any byte of the log: the next
// load finds every record either as it was or as it became, never anything else.
TEST_F(LogJournalTest, ASaveOrACheckpointCutAtEveryByteNeverDamagesTheLog) {
    env.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
    const QByteArray history = History(40);
    env.WriteFile(kLog, history);
    std::vector<std::pair<quint64, quint64>> before;
    QByteArray logBefore;
    QByteArray journal;
    QByteArray logAfter;
    std::vector<std::pair<quint64, quint64>> after;
    {
        TArchive log(kKey);
        Add(log, 1);
        ASSERT_TRUE(log.Flush());
        before = Values(log.Days);
        logBefore = env.ReadFile(kLog);
        // Three saves within five minutes: three entries in the journal, the log untouched.
        for (int save = 1; save <= 3; ++save) {
            env.clock.Set(QDateTime(QDate(2026, 12, 11), QTime(12, save)));
            Add(log, TArchive::kSaveEvery, 1000u * static_cast<quint64>(save));
        }
        journal = env.ReadFile(kJournal);
        ASSERT_EQ(journal.size(), LogJournal::kHeaderSize + 3 * LogJournal::kEntrySize);
        EXPECT_EQ(env.ReadFile(kLog), logBefore);
        after = Values(log.Days);
        ASSERT_TRUE(log.Flush());
        logAfter = env.ReadFile(kLog);
        QFile::copy(Path(kLog), Path(QStringLiteral("keep")));
    }
    const auto loaded = [&](const QByteArray& logBytes, const QByteArray& journalBytes) {
        env.WriteFile(kLog, logBytes);
        env.WriteFile(kJournal, journalBytes);
        TArchive log(kKey);
        return Values(log.Days);
    };
    // The save cut: the log as it was, the journal cut short.
    for (qsizetype cut = 0; cut <= journal.size(); ++cut) {
        const auto values = loaded(logBefore, journal.left(cut));
        ASSERT_EQ(values.size(), before.size()) << cut;
        // Each record as it was after some save: the journal holds whole saves only.
        for (size_t i = 0; i + 1 < values.size(); ++i)
            EXPECT_EQ(values[i], before[i]) << "cut " << cut;
        const quint64 today = values.back().first;
        EXPECT_TRUE(today == before.back().first || today == before.back().first + 25000 ||
                    today == before.back().first + 75000 || today == after.back().first)
            << "cut " << cut << " gave " << today;
        if (cut == journal.size()) {
            EXPECT_EQ(values, after);
        }
    }
    // The checkpoint cut: the journal whole and on disk, the log written in part.
    ASSERT_EQ(logAfter.size(), logBefore.size());
    for (qsizetype cut = 0; cut <= logAfter.size(); ++cut) {
        const QByteArray torn = logAfter.left(cut) + logBefore.mid(cut);
        EXPECT_EQ(loaded(torn, journal), after) << "cut " << cut;
    }
}

// A journal of another log (one replaced since) is never replayed onto it.
TEST_F(LogJournalTest, AJournalOfAnotherLogIsIgnored) {
    env.WriteFile(kLog, History(10));
    {
        TArchive log(kKey);
        Add(log, 1);
        EXPECT_TRUE(log.Flush());
        Add(log, TArchive::kSaveEvery);
    }
    const QByteArray stale =
        LogJournal::Header(11, nullptr) +
        LogJournal::Entry(0, TUsageRecord{EncodeDate(QDate(2026, 1, 1)), 9, 9});
    const QByteArray other = History(5);
    env.WriteFile(kLog, other);
    env.WriteFile(kJournal, stale);
    TArchive log(kKey);
    ASSERT_EQ(log.Count(), 5);
    EXPECT_EQ(log.RecordAt(0)->In, 1005u);
    EXPECT_EQ(QFileInfo(Path(kJournal)).size(), 0);
}

// A log that cannot be saved is told once, naming it; the next saves go on trying and one that
// succeeds writes everything counted meanwhile.
TEST_F(LogJournalTest, AFailedSaveIsToldOnceAndTriedAgain) {
    env.WriteFile(kLog, History(3));
    TArchive log(kKey);
    Add(log, 1);
    ASSERT_TRUE(log.Flush());
    {
        FileSizeLimit full(0); // no file may grow: a full disk
        Add(log, TArchive::kSaveEvery * 3);
        EXPECT_FALSE(log.Save());
    }
    DeliverPostedMessages();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Log Error"));
    EXPECT_TRUE(env.messages.messages.front().text.contains(Path(kLog)));
    Add(log, TArchive::kSaveEvery); // saves, now that it can
    ASSERT_TRUE(log.Flush());
    EXPECT_EQ(TArchive::ReadRecords(Path(kLog)).back().In, 100u * (1 + 4 * TArchive::kSaveEvery));
    DeliverPostedMessages();
    EXPECT_EQ(env.messages.messages.size(), 1u);
}

// A FIFO or a device in a log's place is no log: refused at once, never read for ever.
TEST_F(LogJournalTest, ALogThatIsNoFileIsRefused) {
    QDir().mkpath(Path(QStringLiteral("Logs")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(kLog)).constData(), 0600), 0);
    EXPECT_THROW(TArchive{kKey}, EArchiveError);
    QFile::remove(Path(kLog));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path(kLog)));
    EXPECT_THROW(TArchive{kKey}, EArchiveError);
    EXPECT_TRUE(QFileInfo(Path(kLog)).isSymLink());
}

// Something that is no journal of ours in the journal's place (a FIFO, a link to a file
// elsewhere, a folder): the log is saved whole instead, never extended by a record that was not
// written, and the link's target stays untouched.
TEST_F(LogJournalTest, AnUnusableJournalNeverPutsAFalseDayIntoTheLog) {
    struct Case {
        const char* what;
        std::function<bool(const QString& journal)> make;
    };
    const QString target = Path(QStringLiteral("elsewhere"));
    const Case cases[] = {
        {"a FIFO",
         [](const QString& journal) {
             return ::mkfifo(QFile::encodeName(journal).constData(), 0600) == 0;
         }},
        {"a link to a file elsewhere",
         [&target](const QString& journal) { return QFile::link(target, journal); }},
        {"a folder", [](const QString& journal) { return QDir().mkpath(journal); }},
    };
    const QByteArray yesterday = LogRecord(EncodeDate(QDate(2026, 12, 10)), 5, 6);
    for (const Case& c : cases) {
        QDir(Path(QStringLiteral("Logs"))).removeRecursively();
        env.WriteFile(QStringLiteral("elsewhere"), "not a log");
        env.WriteFile(kLog, yesterday);
        ASSERT_TRUE(c.make(Path(kJournal))) << c.what;
        {
            TArchive log(kKey);
            Add(log, 30);
            EXPECT_TRUE(log.Flush()) << c.what;
        }
        EXPECT_EQ(env.ReadFile(kLog),
                  yesterday + LogRecord(EncodeDate(QDate(2026, 12, 11)), 3000, 30))
            << c.what;
        EXPECT_EQ(env.ReadFile(QStringLiteral("elsewhere")), QByteArray("not a log")) << c.what;
        // Read back as the next start reads it.
        TArchive again(kKey);
        ASSERT_EQ(again.Count(), 2) << c.what;
        EXPECT_EQ(again.RecordAt(1)->In, 3000u) << c.what;
    }
}
