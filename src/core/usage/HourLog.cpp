/*
 * Keeps one log's traffic per hour, in memory and on disk, as records dated at the start of their
 * hour and held in hour order. Add adds traffic to the record of the current hour and notes its
 * index. Save writes changed records as journal entries, and Checkpoint later writes them into the
 * hours file in place and empties the journal. Whenever records were dropped, inserted or
 * reordered, or the journal cannot be used, Rewrite writes the whole file and removes the journal
 * instead. Load reads the file, replays the journal and cleans up, while ReadRange reads one time
 * window from both files without loading the log.
 */
#include "usage/HourLog.h"

#include "config/AtomicFile.h"
#include "seams/Clock.h"
#include "seams/FileSystem.h"
#include "usage/LogJournal.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kRecordSize = TArchive::kRecordSize;

// Whole hours since day 0: the same hour always gives the same number, whatever rounding its
// stored start carries.
qint64 HourNumber(TDateTime date) {
    // Multiplying by 24 gives hours since day 0, and rounding to the nearest takes up small errors
    // in the stored start: a date of 1.5 (noon of day 1) gives 36.
    return std::llround(date * 24.0);
}

bool IsHour(const TUsageRecord& r) {
    // A record counts as an hour only when its date is usable, not negative, and within a
    // thousandth of an hour (3.6 seconds) of a whole hour.
    return IsUsableDate(r.Date) && r.Date >= 0 &&
           std::fabs(r.Date * 24.0 - static_cast<double>(HourNumber(r.Date))) < 1e-3;
}

// Gives an empty array when the file cannot be opened as a regular file or is larger than the
// limit, so an oversized file reads like a missing one.
QByteArray ReadBounded(const QString& path, qint64 limit) {
    QFile file;
    if (!OpenRegularFile(file, path) || file.size() > limit)
        return {};
    return ReadAtMost(file, limit);
}

// Seeks to index times kRecordSize; on a short read it returns false and leaves the record as it
// was.
bool ReadRecordAt(QFile& file, qsizetype index, TUsageRecord& record) {
    char buffer[kRecordSize];
    if (!file.seek(static_cast<qint64>(index) * kRecordSize) ||
        file.read(buffer, kRecordSize) != kRecordSize)
        return false;
    record = DecodeRecord(buffer);
    return true;
}
} // namespace

THourLog::THourLog(QString path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {
    Load();
}

// "x.dat" becomes "x.hours"; any other name gets ".hours" added, so "x.log" becomes "x.log.hours".
QString THourLog::PathOf(const QString& logFile) {
    QString base = logFile;
    if (base.endsWith(QStringLiteral(".dat")))
        base.chop(4);
    return base + QStringLiteral(".hours");
}

TDateTime THourLog::HourStart(TDateTime time) {
    // The day part plus the hour of day as a fraction of a day: for a time on day 3 whose
    // HourOfDay is 14, the start is 3 + 14/24.
    return std::floor(time) + HourOfDay(time) / 24.0;
}

void THourLog::Load() {
    const QByteArray bytes = ReadBounded(path_, kMaxFileSize);
    // A trailing partial record is ignored here, and it makes rewrite_ true below.
    records_.assign(static_cast<size_t>(bytes.size() / kRecordSize), {});
    for (size_t i = 0; i < records_.size(); ++i)
        records_[i] = DecodeRecord(bytes.constData() + i * kRecordSize);
    // Counts the records in the file before the journal is replayed; journal entries at or beyond
    // this index are hours appended since the last checkpoint.
    fileCount_ = static_cast<qsizetype>(records_.size());
    const LogJournal::TReplay replay =
        LogJournal::Replay(ReadBounded(LogJournal::PathOf(path_), LogJournal::kMaxSize), records_);
    // The replayed indices are pending for the file, so the next checkpoint writes them in place.
    unwritten_.assign(replay.Applied.begin(), replay.Applied.end());
    journalSize_ = replay.ValidSize;
    // Anything that is not an hour, or hours out of order, is dropped and the file written
    // whole: what the hours file holds must never be worse than nothing.
    const size_t before = records_.size();
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const TUsageRecord& r) { return !IsHour(r); }),
                   records_.end());
    const bool sorted = std::is_sorted(records_.begin(), records_.end(),
                                       [](const TUsageRecord& a, const TUsageRecord& b) {
                                           // With <=, two records of the same hour next to each
                                           // other count as unsorted, which sends them to the
                                           // merge below.
                                           return HourNumber(a.Date) <= HourNumber(b.Date);
                                       });
    rewrite_ =
        records_.size() != before || !sorted || bytes.size() % kRecordSize != 0 || replay.Foreign;
    if (!sorted) {
        // A stable sort keeps the records of one hour in file order before they are summed.
        std::stable_sort(records_.begin(), records_.end(),
                         [](const TUsageRecord& a, const TUsageRecord& b) {
                             return HourNumber(a.Date) < HourNumber(b.Date);
                         });
        // Two records of one hour become one.
        std::vector<TUsageRecord> merged;
        for (const TUsageRecord& r : records_) {
            if (!merged.empty() && HourNumber(merged.back().Date) == HourNumber(r.Date)) {
                merged.back().In += r.In;
                merged.back().Out += r.Out;
            } else {
                merged.push_back(r);
            }
        }
        records_.swap(merged);
    }
    lastCheckpoint_ = Now();
    // Hours that could not be stored stay in memory for the next checkpoint.
    if (!readOnly_ && (rewrite_ || journalSize_ > 0))
        (void)Flush();
}

void THourLog::Changed(qsizetype index) {
    // The check of the last entry skips the search when the same hour changes again; otherwise the
    // linear search keeps each index in the list once.
    if (unsaved_.empty() || unsaved_.back() != index)
        if (std::find(unsaved_.begin(), unsaved_.end(), index) == unsaved_.end())
            unsaved_.push_back(index);
}

void THourLog::Add(TDateTime now, quint64 in, quint64 out) {
    // Negative or unusable times are dropped without a word.
    if (!IsUsableDate(now) || now < 0)
        return;
    const TDateTime start = HourStart(now);
    const qint64 hour = HourNumber(start);
    qsizetype index = -1;
    // The usual case: a later hour than the last record is appended, which needs no rewrite, since
    // the journal stores it as an entry beyond the file's count.
    if (records_.empty() || HourNumber(records_.back().Date) < hour) {
        records_.push_back({start, 0, 0});
        index = static_cast<qsizetype>(records_.size()) - 1;
    } else {
        // The current hour, or one the clock went back to.
        const auto it = std::lower_bound(
            records_.begin(), records_.end(), hour,
            [](const TUsageRecord& r, qint64 h) { return HourNumber(r.Date) < h; });
        if (it == records_.end() || HourNumber(it->Date) != hour) {
            index = it - records_.begin();
            records_.insert(it, {start, 0, 0});
            rewrite_ = true; // every later record moved
        } else {
            index = it - records_.begin();
        }
    }
    TUsageRecord& r = records_[static_cast<size_t>(index)];
    r.In += in;
    r.Out += out;
    Changed(index);
}

bool THourLog::Save() {
    return Save(Now());
}

bool THourLog::Save(TDateTime now) {
    // A read-only log reports success and writes nothing.
    if (readOnly_)
        return true;
    if (rewrite_)
        return Rewrite();
    if (!unsaved_.empty()) {
        QByteArray bytes;
        // The header is written only when the journal is empty, so it precedes every entry; it
        // carries the file's record count and first record.
        if (journalSize_ == 0)
            bytes = LogJournal::Header(fileCount_, fileCount_ > 0 ? &records_.front() : nullptr);
        for (const qsizetype index : unsaved_)
            bytes += LogJournal::Entry(index, records_[static_cast<size_t>(index)]);
        // Kept open between saves: a step's save is one write. When it is opened, anything after
        // the last whole entry (a cut save) is cut back first.
        if (!journal_.isOpen() &&
            (!OpenRegularFileForWriting(journal_, LogJournal::PathOf(path_), true) ||
             (journal_.size() != journalSize_ && !journal_.resize(journalSize_)))) {
            journal_.close();
            // A journal that cannot be used: the file is written whole instead.
            return Rewrite();
        }
        if (journal_.write(bytes) != bytes.size() || !journal_.flush()) {
            // After a failed write the journal is cut back to its last whole entry and closed; the
            // indices stay in unsaved_ and are written again at the next save.
            journal_.resize(journalSize_);
            journal_.close();
            Failed(QStringLiteral("the disk took no more of its journal"));
            return false;
        }
        // The indices now move to unwritten_: their records are in the journal but not yet in the
        // file.
        journalSize_ += bytes.size();
        LogJournal::MoveToWaiting(unsaved_, unwritten_);
    }
    // A checkpoint follows only when LogJournal::CheckpointDue decides so from the time since the
    // last one, kCheckpointEvery and the journal's size.
    return !LogJournal::CheckpointDue(now, lastCheckpoint_, kCheckpointEvery, journalSize_) ||
           Checkpoint();
}

bool THourLog::Flush() {
    if (readOnly_)
        return true;
    // Forces a checkpoint after the save; Load uses this to fold a replayed journal into the file.
    return Save() && Checkpoint();
}

bool THourLog::Checkpoint() {
    if (readOnly_)
        return true;
    if (rewrite_)
        return Rewrite();
    // Hours older than the days kept go now: the file is written whole, once a day at most.
    const TDateTime keepFrom = std::floor(Now()) - kKeepDays;
    if (!records_.empty() && records_.front().Date < keepFrom) {
        records_.erase(
            records_.begin(),
            std::lower_bound(records_.begin(), records_.end(), keepFrom,
                             [](const TUsageRecord& r, TDateTime from) { return r.Date < from; }));
        return Rewrite();
    }
    const QString journalPath = LogJournal::PathOf(path_);
    // Nothing pending and no journal on disk: the file already holds everything.
    if (unwritten_.empty() && journalSize_ == 0 && !QFileInfo::exists(journalPath))
        return true;
    QFile journal;
    const bool haveJournal = OpenRegularFileForWriting(journal, journalPath, false);
    // The journal is synced before the file is changed in place, so its entries are on disk should
    // that change be cut off; when the sync fails, the whole file is written instead.
    if (haveJournal && !SyncFile(journal))
        return Rewrite();
    QFile file;
    // A symbolic link, or a file that cannot be opened for writing, is replaced by a whole
    // rewrite.
    if (QFileInfo(path_).isSymLink() || !OpenRegularFileForWriting(file, path_, false))
        return Rewrite();
    std::sort(unwritten_.begin(), unwritten_.end());
    QString why;
    if (!LogJournal::WriteInPlace(file, records_, unwritten_, why)) {
        Failed(why);
        return false;
    }
    file.close();
    // The journal is emptied only after the file holds its entries; a journal left by a stop
    // between the two replays the same records again.
    if (haveJournal)
        journal.resize(0);
    fileCount_ = static_cast<qsizetype>(records_.size());
    unwritten_.clear();
    journalSize_ = 0;
    lastCheckpoint_ = Now();
    return true;
}

bool THourLog::Rewrite() {
    if (readOnly_)
        return false;
    // The journal goes first: its entries must never be replayed onto the new file.
    journal_.close();
    const QString journalPath = LogJournal::PathOf(path_);
    // A symbolic link is looked at as well, because exists() is false for one whose target is
    // missing.
    if ((QFileInfo::exists(journalPath) || QFileInfo(journalPath).isSymLink()) &&
        !QFile::remove(journalPath)) {
        Failed(QStringLiteral("its journal cannot be removed"));
        return false;
    }
    journalSize_ = 0;
    // Every record is encoded into one buffer and written in one call of WriteFileAtomically.
    QByteArray bytes(static_cast<qsizetype>(records_.size()) * kRecordSize, '\0');
    for (size_t i = 0; i < records_.size(); ++i)
        EncodeRecord(records_[i], bytes.data() + i * kRecordSize);
    if (!WriteFileAtomically(path_, bytes)) {
        Failed(QStringLiteral("the disk took no more of it"));
        return false;
    }
    fileCount_ = static_cast<qsizetype>(records_.size());
    // With the whole file written, nothing waits any more, and a later failure may be warned about
    // again.
    unsaved_.clear();
    unwritten_.clear();
    rewrite_ = false;
    failureTold_ = false;
    lastCheckpoint_ = Now();
    return true;
}

void THourLog::Reset() {
    // Memory is emptied first; a writable log then writes an empty file and removes its journal.
    records_.clear();
    unsaved_.clear();
    unwritten_.clear();
    if (readOnly_)
        return;
    Rewrite();
}

void THourLog::Failed(const QString& why) {
    // Only said in the program's output: the day log, which the user sees, is not affected.
    if (failureTold_)
        return;
    failureTold_ = true;
    qWarning().noquote() << QStringLiteral("Hours file %1 not saved: %2").arg(path_, why);
}

// Returns the hours from `from` up to but not including `to`, with the journal's newer records
// laid over the file's.
std::vector<TUsageRecord> THourLog::ReadRange(const QString& path, TDateTime from, TDateTime to) {
    std::vector<TUsageRecord> hours;
    QFile file;
    // Before the first checkpoint the file is missing and every hour is in the journal.
    const bool missing = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
    if (!missing && (!OpenRegularFile(file, path) || file.size() > kMaxFileSize))
        return hours;
    const qsizetype count = missing ? 0 : static_cast<qsizetype>(file.size() / kRecordSize);
    // The first hour at or after `from`: the records are in time order.
    qsizetype low = 0;
    qsizetype high = count;
    TUsageRecord r;
    // A binary search that reads one record per probe; a failed read gives back an empty list.
    while (low < high) {
        const qsizetype mid = low + (high - low) / 2;
        if (!ReadRecordAt(file, mid, r))
            return hours;
        if (HourNumber(r.Date) < HourNumber(from))
            low = mid + 1;
        else
            high = mid;
    }
    const qsizetype first = low;
    // Reads forward until the first hour at or after `to`.
    for (qsizetype i = first; i < count; ++i) {
        if (!ReadRecordAt(file, i, r) || HourNumber(r.Date) >= HourNumber(to))
            break;
        hours.push_back(r);
    }
    // One past the last file index copied into the result.
    const qsizetype last = first + static_cast<qsizetype>(hours.size());
    // Hours saved since the last checkpoint wait in the journal.
    TUsageRecord front;
    const bool haveFront = count > 0 && ReadRecordAt(file, 0, front);
    std::vector<TUsageRecord> appended;
    for (const auto& [index, record] :
         LogJournal::Entries(ReadBounded(LogJournal::PathOf(path), LogJournal::kMaxSize), count,
                             haveFront ? &front : nullptr)) {
        // An entry for a copied index replaces that record; an entry at or beyond the file's count
        // is an appended hour, placed by its offset; entries for other file indices fall outside
        // the range.
        if (index >= first && index < last) {
            hours[static_cast<size_t>(index - first)] = record;
        } else if (index >= count) {
            const size_t at = static_cast<size_t>(index - count);
            if (appended.size() <= at)
                appended.resize(at + 1);
            appended[at] = record;
        }
    }
    for (const TUsageRecord& a : appended)
        if (IsHour(a) && HourNumber(a.Date) >= HourNumber(from) &&
            HourNumber(a.Date) < HourNumber(to))
            hours.push_back(a);
    // A journal record laid over a file record may not be an hour, so every result is checked
    // again; file hours come first, then appended ones in journal order.
    hours.erase(std::remove_if(hours.begin(), hours.end(),
                               [](const TUsageRecord& h) { return !IsHour(h); }),
                hours.end());
    return hours;
}
