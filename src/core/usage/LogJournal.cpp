/*
 * Builds and reads the journal that sits beside a usage log. A journal is a 16-byte header
 * followed by 32-byte entries. The header holds the magic bytes, the log's record count when the
 * journal began, and the raw bits of the first record's date. Each entry holds a record index, the
 * encoded record and a CRC-32 of those first 28 bytes. Replay walks the entries against a loaded
 * log, and Entries makes the same walk for readers that hold only a count and a first record. At a
 * checkpoint, WriteInPlace stores the indices that MoveToWaiting gathered, once CheckpointDue says
 * so.
 */
#include "usage/LogJournal.h"

#include "seams/FileSystem.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {
const char kMagic[4] = {'M', 'L', 'J', '1'};

quint32 Checksum(const char* bytes, qsizetype size) {
    return static_cast<quint32>(
        ::crc32(0L, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}
} // namespace

namespace LogJournal {
QString PathOf(const QString& logFile) {
    return logFile + QStringLiteral(".journal");
}

QByteArray Header(qsizetype count, const TUsageRecord* first) {
    QByteArray bytes(kHeaderSize, '\0');
    std::memcpy(bytes.data(), kMagic, 4);
    qToLittleEndian(static_cast<quint32>(count), bytes.data() + 4);
    // -1.0 marks an empty log; the date's bits are stored, so the check on reading is an exact bit
    // match.
    double date = first ? first->Date : -1.0;
    quint64 raw;
    std::memcpy(&raw, &date, sizeof raw);
    qToLittleEndian(raw, bytes.data() + 8);
    return bytes;
}

QByteArray Entry(qsizetype index, const TUsageRecord& record) {
    QByteArray bytes(kEntrySize, '\0');
    qToLittleEndian(static_cast<quint32>(index), bytes.data());
    EncodeRecord(record, bytes.data() + 4);
    // Bytes 0 to 3 hold the index and bytes 4 to 27 the record, so the checksum covers both.
    qToLittleEndian(Checksum(bytes.constData(), 28), bytes.data() + 28);
    return bytes;
}

TReplay Replay(const QByteArray& journal, std::vector<TUsageRecord>& days) {
    TReplay replay;
    if (journal.size() < kHeaderSize || std::memcmp(journal.constData(), kMagic, 4) != 0)
        return replay;
    // The log only grows while a journal lives, and keeps its first day: a log that is shorter,
    // or starts on another day, was replaced since and the journal is not its own.
    const quint32 base = qFromLittleEndian<quint32>(journal.constData() + 4);
    const quint64 rawFirst = qFromLittleEndian<quint64>(journal.constData() + 8);
    double first;
    std::memcpy(&first, &rawFirst, sizeof first);
    const bool hadFirst = !(first == -1.0);
    // Compared by bits rather than as doubles, matching how Header stored them.
    if (days.size() < base || (hadFirst && (days.empty() || std::memcmp(&days.front().Date, &first,
                                                                        sizeof first) != 0))) {
        replay.Foreign = true;
        return replay;
    }
    // ValidSize grows only past whole, checksummed entries, so a caller can cut a torn tail back
    // to this length.
    replay.ValidSize = kHeaderSize;
    for (qsizetype at = kHeaderSize; at + kEntrySize <= journal.size(); at += kEntrySize) {
        const char* entry = journal.constData() + at;
        if (qFromLittleEndian<quint32>(entry + 28) != Checksum(entry, 28))
            break; // a save cut short: what follows is no entry
        const quint32 index = qFromLittleEndian<quint32>(entry);
        // An index can be at most one past the end, which appends. With 5 records, index 5 grows
        // the log to 6, but a later index 7 would leave a gap and ends the replay.
        if (index > days.size())
            break;
        const TUsageRecord record = DecodeRecord(entry + 4);
        if (index == days.size())
            days.push_back(record);
        else
            days[index] = record;
        replay.Applied.push_back(index);
        replay.ValidSize = at + kEntrySize;
    }
    return replay;
}
} // namespace LogJournal

namespace LogJournal {
std::vector<std::pair<qsizetype, TUsageRecord>> Entries(const QByteArray& journal, qsizetype count,
                                                        const TUsageRecord* first) {
    std::vector<std::pair<qsizetype, TUsageRecord>> entries;
    if (journal.size() < kHeaderSize || std::memcmp(journal.constData(), kMagic, 4) != 0)
        return entries;
    const quint32 base = qFromLittleEndian<quint32>(journal.constData() + 4);
    const quint64 rawFirst = qFromLittleEndian<quint64>(journal.constData() + 8);
    double journalFirst;
    std::memcpy(&journalFirst, &rawFirst, sizeof journalFirst);
    if (static_cast<quint64>(count) < base ||
        (!(journalFirst == -1.0) &&
         (!first || std::memcmp(&first->Date, &journalFirst, sizeof journalFirst) != 0)))
        return entries;
    // No records vector is kept here, so `size` follows the growth that Replay would make by
    // appending.
    qsizetype size = count;
    for (qsizetype at = kHeaderSize; at + kEntrySize <= journal.size(); at += kEntrySize) {
        const char* entry = journal.constData() + at;
        if (qFromLittleEndian<quint32>(entry + 28) != Checksum(entry, 28))
            break;
        const qsizetype index = qFromLittleEndian<quint32>(entry);
        if (index > size)
            break;
        if (index == size)
            ++size;
        entries.emplace_back(index, DecodeRecord(entry + 4));
    }
    return entries;
}
} // namespace LogJournal

bool LogJournal::WriteInPlace(QFile& file, const std::vector<TUsageRecord>& records,
                              const std::vector<qsizetype>& indices, QString& why) {
    char buffer[TArchive::kRecordSize];
    for (const qsizetype index : indices) {
        EncodeRecord(records[static_cast<size_t>(index)], buffer);
        // Each record sits at index × record size, so only the changed records are rewritten.
        if (!file.seek(static_cast<qint64>(index) * TArchive::kRecordSize) ||
            file.write(buffer, TArchive::kRecordSize) != TArchive::kRecordSize) {
            why = QStringLiteral("the disk took no more of it");
            return false;
        }
    }
    const qint64 size = static_cast<qint64>(records.size()) * TArchive::kRecordSize;
    // The file is set to the records' length after the writes, and is synced only when both steps
    // succeed.
    if ((file.size() != size && !file.resize(size)) || !SyncFile(file)) {
        why = QStringLiteral("it cannot be brought to disk");
        return false;
    }
    return true;
}

void LogJournal::MoveToWaiting(std::vector<qsizetype>& saved, std::vector<qsizetype>& waiting) {
    // A linear search keeps each index once, so the checkpoint writes each record once, however
    // often it was saved.
    for (const qsizetype index : saved)
        if (std::find(waiting.begin(), waiting.end(), index) == waiting.end())
            waiting.push_back(index);
    saved.clear();
}

bool LogJournal::CheckpointDue(TDateTime now, TDateTime last, double every, qint64 journalSize) {
    // fabs makes a clock set backwards due as well. Both sides are rounded to milliseconds: five
    // minutes is 5/1440 of a day, which gives 300000 ms on each side, so the test is not lost to a
    // fraction's rounding. A journal above 512 KiB is due at once.
    return std::llround(std::fabs(now - last) * 86400000.0) >= std::llround(every * 86400000.0) ||
           journalSize > kMaxSize / 2;
}
