#pragma once

#include "config/Errors.h"
#include "seams/DateTime.h"
#include "usage/UsagePeriod.h"

#include <QFile>
#include <QString>
#include <array>
#include <limits>
#include <memory>
#include <vector>

class THourLog;
class TSettingsFile;

// A usage log that could not be read, or an import that was refused.
class EArchiveError : public EMeterlynError {
public:
    using EMeterlynError::EMeterlynError;
};

// One day of a usage log, exactly as stored: 24 bytes, little-endian.
struct TUsageRecord {
    TDateTime Date = 0; // days since 30 Dec 1899
    quint64 In = 0;
    quint64 Out = 0;
};

// A record to and from its 24 stored bytes.
TUsageRecord DecodeRecord(const char* bytes);
void EncodeRecord(const TUsageRecord& r, char* bytes);

// Where a period's records begin in a log, kept from one total to the next so that an unchanged
// period needs no search: neither while its first record stays where it was found, nor while it
// has none (an idle day, a month without traffic yet), when only records added since are looked
// at.
struct TPeriodPosition {
    // The period's first record; -1 when none was found.
    qint32 Index = -1;
    // Which day, week, usage month or year Index and Searched belong to.
    qint64 Period = std::numeric_limits<qint64>::min();
    // The records before this one hold no day of that period.
    qint32 Searched = 0;
};

// The usage log of one adapter: its day records (Logs/<key>.dat) plus, in memory only, one
// slot per hour of the day. Saves itself every 25 additions, and its owner saves the changes of
// each step at once (SaveChanges): a save writes only the records that changed, into a journal
// beside the log (LogJournal.h), whatever the log's age. The log file takes them, and reaches the
// disk, at a checkpoint: every five minutes, at a day change and when the log is flushed (at
// exit).
class TArchive {
public:
    static constexpr int kRecordSize = 24;
    static constexpr int kSaveEvery = 25;
    // Larger files are refused rather than read (thousands of years of days).
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    // Loads the log's own file, creating it empty when missing. Throws EArchiveError when the
    // file exists but cannot be read. A read-only log neither creates, nor saves, nor changes
    // its files; what is added to it stays in memory.
    explicit TArchive(const QString& name, bool readOnly = false);
    ~TArchive();
    TArchive(const TArchive&) = delete;
    TArchive& operator=(const TArchive&) = delete;

    // Replaces the records with those of a file; an empty path means the log's own file.
    void Load(const QString& path = QString());
    // Returns whether the changes reached the files (the kernel has them; a checkpoint brings
    // them to disk). A save that fails is told once, and tried again at the next save.
    [[nodiscard]] bool Save();
    // Saves and then checkpoints: the log file holds every record and is on disk.
    [[nodiscard]] bool Flush();
    // A checkpoint comes at the latest this long after the previous one.
    static constexpr double kCheckpointEvery = 5.0 / (24 * 60);
    void Add(quint64 in, quint64 out);
    // The same at a time the caller read from the clock (one reading serves a whole step).
    void Add(quint64 in, quint64 out, TDateTime now);
    // Adds traffic of another moment than now to the record of its day (appended when the log
    // has none) and to the slot of its hour; `position` remembers where that day was found.
    void AddAt(TDateTime moment, quint64 in, quint64 out, TPeriodPosition* position);
    // Adds traffic that happened over a span of time (while nothing logged it), spread evenly
    // over it hour by hour, so each day and hour takes its share. Days without a record get
    // one, in date order after the last record. Counts as one addition.
    void Spread(quint64 in, quint64 out, TDateTime from, TDateTime to);
    // A span longer than this is cut to its last part.
    static constexpr double kMaxSpreadDays = 3660;
    // Saves what changed when that is a small write (an append to the journal); a log that is
    // written whole keeps saving every kSaveEvery additions. Returns whether everything is saved.
    [[nodiscard]] bool SaveChanges();
    // The same, deciding whether a checkpoint is due by `now`.
    [[nodiscard]] bool SaveChanges(TDateTime now);
    void Reset();
    // Refuses (EArchiveError) a path naming no readable file, and a file that is not a usage log
    // (a length that is not a whole number of records, a date that is not a day), before
    // anything is replaced: the log stays as it was.
    void Import(const QString& path);
    const TUsageRecord* RecordAt(qsizetype i) const;
    const TUsageRecord* FindByDate(TDateTime date) const;
    qsizetype Count() const { return static_cast<qsizetype>(Days.size()); }

    quint64 Total(TPeriod period, TKind kind);
    // The same at a time the caller read from the clock.
    quint64 Total(TPeriod period, TKind kind, TDateTime now);
    // The usage month begins this many days after the first of the month (0 to 30); the log
    // set keeps it up to date.
    int MonthOffset = 0;

    QString FileName() const;

    // The records of a log file, read without creating, changing or saving anything (readers
    // beside a running instance). Bytes after the last whole record are left out. Throws
    // EArchiveError when the file is missing, too large or unreadable.
    static std::vector<TUsageRecord> ReadRecords(const QString& path);

    QString Name;
    std::vector<TUsageRecord> Days;
    std::array<TUsageRecord, 24> Hours{};
    qint16 CurrentHour = -1;
    int Unsaved = 0;
    TPeriodPosition TodayPosition;
    TPeriodPosition WeekPosition;
    TPeriodPosition MonthPosition;
    TPeriodPosition YearPosition;
    // After records were replaced or removed: every period is searched again.
    void ForgetPositions();

private:
    // Keeps the records as they are beside the log, then empties it.
    void ResetDamaged();
    void Changed(qsizetype index);
    [[nodiscard]] bool SaveAt(TDateTime now);
    // The changed records into the journal; a checkpoint when one is due by `now`.
    [[nodiscard]] bool SaveToJournal(TDateTime now);
    // The journal's records into the log file in place, the log on disk, the journal emptied.
    bool Checkpoint();
    // The whole log by atomic replace, the journal dropped first.
    bool Rewrite();
    // The journal open for appending; false when something that is no journal of ours holds its
    // place (a FIFO, a link, a folder, a file that cannot be written).
    bool OpenJournal();
    void SaveFailed(const QString& why);

    QString folder_;                      // the Logs folder, fixed at creation
    QFile journal_;                       // kept open between saves
    std::unique_ptr<THourLog> hours_;     // Logs/<key>.hours, kept beside the day records
    std::array<TDateTime, 24> hourDay_{}; // the day each hour slot was last written
    qsizetype fileCount_ = 0;             // records the log file holds
    qsizetype unstorable_ = 0;            // records a save leaves out (a negative or no date)
    std::vector<qsizetype> unsaved_;      // changed since the last save
    std::vector<qsizetype> unwritten_;    // in the journal, not yet in the log file
    qint64 journalSize_ = 0;
    bool journalSizeKnown_ = false; // the open journal is known to end at journalSize_
    TDateTime lastCheckpoint_ = 0;
    bool newDay_ = false;
    bool trim_ = false; // the file ends in a part of a record
    bool readOnly_ = false;
    bool failureTold_ = false;
    bool journalRefused_ = false; // said once
};

class TCounterState;

// The open usage logs, one per adapter key, opened on first use, and the counters each logged
// adapter last logged (Logs/counters.state).
class TArchives {
public:
    TArchives();
    ~TArchives();
    TArchives(const TArchives&) = delete;
    TArchives& operator=(const TArchives&) = delete;

    // Never null; opens (and creates) the log on first use. Throws EArchiveError when its
    // file cannot be read.
    TArchive* Find(const QString& key);
    // Saves and flushes every log and the counters: each file complete and on disk (at exit).
    void SaveAll();
    // Opened on first use.
    TCounterState& Counters();
    // Lets go of the counters' file; read again at the next use.
    void CloseCounters();
    // Logs opened from now on are read-only (see TArchive).
    bool ReadOnly = false;
    // Reads the first day of the usage month from the settings (the first of the month without
    // them) and forgets every log's month position.
    void ReloadPeriodSettings(const TSettingsFile* settings);
    // The usage month begins this many days after the first of the month ("monthoffset").
    quint8 MonthOffset = 0;

    std::vector<std::unique_ptr<TArchive>> List;

private:
    std::unique_ptr<TCounterState> counters_;
};

// Throws EArchiveError when the Logs folder (ending with "/") is a symbolic link to anything but
// a folder of this user that no one else can write: nothing is written through such a link.
void CheckLogsFolder(const QString& folder);

// A usable day number: finite and within years 1 to 9999.
bool IsUsableDate(TDateTime date);

// The hour of the day (0 to 23) of a time, rounded to the millisecond as DecodeDateTime does,
// without building a date: it is asked for at every addition.
int HourOfDay(TDateTime time);

// The outcome of summing one period of day records.
struct TPeriodSum {
    quint64 Sum = 0;
    // A record whose date no calendar holds stopped the sum; Sum holds what was counted before.
    bool Damaged = false;
};

// The total of one period (Today, ThisWeek, ThisMonth, ThisYear or AllRecords; ThisHour lives
// only in an open log) and kind over day records at `now`, with the usage month beginning
// `monthOffset` days after the first of the month. `position`, when given, is where an earlier call
// found the period: it is checked and kept, or searched again (from where that search ended,
// while the period is the same and had no record) and updated. Open logs and readers of log files
// share these rules, so both show the same figures.
TPeriodSum PeriodTotal(const std::vector<TUsageRecord>& days, TPeriod period, TKind kind,
                       TDateTime now, int monthOffset, TPeriodPosition* position = nullptr);
