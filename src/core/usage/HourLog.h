#pragma once

#include "usage/Archive.h"

#include <QFile>
#include <QString>
#include <vector>

// The hours of a usage log (Logs/<key>.hours, beside Logs/<key>.dat): one 24-byte record per hour
// with traffic, laid out as the day log's records, whose date is the start of its hour (day
// number plus hour / 24), in time order, for the last kKeepDays days. It is saved like the day
// log, through a journal of changed records (LogJournal.h) brought into the file at checkpoints,
// where hours older than kKeepDays are dropped too. The day log stays the source of every total:
// a missing, damaged or unwritable hours file is started afresh or left behind, and never stops
// anything the day log does.
class THourLog {
public:
    static constexpr int kKeepDays = 400;
    // Far more than kKeepDays of hours; a larger file is none of ours.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    static constexpr double kCheckpointEvery = 5.0 / (24 * 60);

    // Loads the file; a read-only hours log never writes.
    THourLog(QString path, bool readOnly);
    THourLog(const THourLog&) = delete;
    THourLog& operator=(const THourLog&) = delete;

    // The hours file beside a day log file.
    static QString PathOf(const QString& logFile);
    // The start of the hour holding `time`.
    static TDateTime HourStart(TDateTime time);

    // Adds traffic to the hour holding `now`.
    void Add(TDateTime now, quint64 in, quint64 out);
    // The changed hours into the journal; a checkpoint when one is due.
    [[nodiscard]] bool Save();
    // The same, deciding whether a checkpoint is due by `now`.
    [[nodiscard]] bool Save(TDateTime now);
    // Saves and checkpoints: the file holds every hour and is on disk.
    [[nodiscard]] bool Flush();
    // Empties the hours and the file.
    void Reset();

    const std::vector<TUsageRecord>& Records() const { return records_; }

    // The hours of a file (with its journal) whose start lies in [from, to), in time order,
    // read without changing anything and without reading the rest of the file. Nothing for a
    // missing or unreadable file.
    static std::vector<TUsageRecord> ReadRange(const QString& path, TDateTime from, TDateTime to);

private:
    void Load();
    void Changed(qsizetype index);
    bool Checkpoint();
    bool Rewrite();
    void Failed(const QString& why);

    QString path_;
    bool readOnly_;
    QFile journal_; // kept open between saves
    std::vector<TUsageRecord> records_;
    std::vector<qsizetype> unsaved_;   // changed since the last save
    std::vector<qsizetype> unwritten_; // in the journal, not yet in the file
    qsizetype fileCount_ = 0;          // records the file holds
    qint64 journalSize_ = 0;
    TDateTime lastCheckpoint_ = 0;
    // Positions moved (an hour put before others, a damaged file): written whole next time.
    bool rewrite_ = false;
    bool failureTold_ = false;
};
