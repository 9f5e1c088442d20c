#pragma once

#include "usage/Archive.h"

#include <QByteArray>
#include <QFile>
#include <utility>
#include <vector>

// The journal beside a usage log (Logs/<key>.dat.journal). A save appends the records that
// changed to it instead of rewriting the log; now and then (a checkpoint) they are written into
// the log in place, the log brought to disk, and the journal emptied. Each entry carries its own
// checksum, so a save cut at any byte costs at most that save, and a checkpoint cut at any byte
// is put right from the journal when the log is next read. The log itself keeps its plain layout
// of 24-byte day records.
namespace LogJournal {
inline constexpr int kHeaderSize = 16;
inline constexpr int kEntrySize = 32;
// A journal is emptied long before this; a larger file is none of ours.
inline constexpr qint64 kMaxSize = 1024 * 1024;

// The path of the journal of a log file.
QString PathOf(const QString& logFile);
// The header that starts a journal for a log of `count` records beginning with `first` (the
// first record's date; nothing when the log is empty).
QByteArray Header(qsizetype count, const TUsageRecord* first);
// One entry: record `index` of the log is now `record`.
QByteArray Entry(qsizetype index, const TUsageRecord& record);

struct TReplay {
    // The records the journal set, in the order it set them.
    std::vector<qsizetype> Applied;
    // Bytes of the journal that held whole, valid entries (the rest is a cut save).
    qsizetype ValidSize = 0;
    // The journal belongs to another log (one replaced or reset since).
    bool Foreign = false;
};

// Applies a journal's entries to the records of its log, as far as they are whole and valid.
TReplay Replay(const QByteArray& journal, std::vector<TUsageRecord>& days);

// The saved records now wait in the journal for the next checkpoint: `saved` joins `waiting`
// (each index once) and is emptied.
void MoveToWaiting(std::vector<qsizetype>& saved, std::vector<qsizetype>& waiting);
// Whether a checkpoint is due `now`: every `every` days (counted in whole milliseconds, as a day
// number's fraction is not exact) since the last one, or once the journal is half its bound.
bool CheckpointDue(TDateTime now, TDateTime last, double every, qint64 journalSize);

// A checkpoint's write: the records at `indices` go into the open log file in place, the file
// is made as long as `records` and brought to disk. False, with the reason in `why`, when the
// disk did not take them; the journal then still holds them.
bool WriteInPlace(QFile& file, const std::vector<TUsageRecord>& records,
                  const std::vector<qsizetype>& indices, QString& why);
} // namespace LogJournal

namespace LogJournal {
// The valid entries of a journal in the order they were written, for a log of `count` records
// whose first record is `first` (nothing when empty): readers that look at a part of a log only.
// Empty when the journal belongs to another log.
std::vector<std::pair<qsizetype, TUsageRecord>> Entries(const QByteArray& journal, qsizetype count,
                                                        const TUsageRecord* first);
} // namespace LogJournal
