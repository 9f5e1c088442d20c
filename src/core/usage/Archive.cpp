#include "usage/Archive.h"

#include "config/AtomicFile.h"
#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "seams/Clock.h"
#include "seams/FileSystem.h"
#include "seams/Messages.h"
#include "usage/CounterState.h"
#include "usage/HourLog.h"
#include "usage/LogJournal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// 1 Jan 0001 and the day after 31 Dec 9999, as day numbers.
constexpr double kFirstDay = -693593.0;
constexpr double kPastLastDay = 2958466.0;

quint64 ValueOf(const TUsageRecord& r, TKind kind) {
    switch (kind) {
    case TKind::In:
        return r.In;
    case TKind::Out:
        return r.Out;
    case TKind::Both:
        break;
    }
    return r.In + r.Out; // and any code a damaged caller passes
}

// The key names a file inside the Logs folder, never one elsewhere.
QString FileSafe(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    return name;
}

QByteArray Serialise(const std::vector<TUsageRecord>& days, bool all) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(days.size()) * TArchive::kRecordSize);
    char buffer[TArchive::kRecordSize];
    for (const TUsageRecord& r : days) {
        if (!all && !(r.Date >= 0))
            continue; // negative dates and NaN stay out of the file
        EncodeRecord(r, buffer);
        bytes.append(buffer, TArchive::kRecordSize);
    }
    return bytes;
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    return WriteFileAtomically(path, bytes);
}

// The whole content of a log file, of bounded size. Only a regular file is read: a FIFO or a
// device in a log's place would block or never end.
QByteArray ReadLogBytes(const QString& fileName) {
    QFile file;
    if (!OpenRegularFile(file, fileName))
        throw EArchiveError(
            QStringLiteral("The log file '%1' could not be opened as a file.").arg(fileName));
    if (file.size() > TArchive::kMaxFileSize)
        throw EArchiveError(
            QStringLiteral("The log file '%1' is too large to be a usage log.").arg(fileName));
    const QByteArray bytes = ReadAtMost(file, TArchive::kMaxFileSize);
    if (file.error() != QFileDevice::NoError)
        throw EArchiveError(QStringLiteral("The log file '%1' could not be read.").arg(fileName));
    return bytes;
}

// The journal of a log, or nothing when it has none (or one that is no journal of ours).
QByteArray ReadJournal(const QString& logFile) {
    QFile file;
    if (!OpenRegularFile(file, LogJournal::PathOf(logFile)) || file.size() > LogJournal::kMaxSize)
        return {};
    return ReadAtMost(file, LogJournal::kMaxSize);
}

bool Storable(const TUsageRecord& r) {
    return r.Date >= 0; // false for a negative date and for NaN
}

// Whole records only; bytes after the last one are left out.
std::vector<TUsageRecord> DecodeRecords(const QByteArray& bytes) {
    std::vector<TUsageRecord> days(static_cast<size_t>(bytes.size() / TArchive::kRecordSize));
    for (size_t i = 0; i < days.size(); ++i)
        days[i] = DecodeRecord(bytes.constData() + i * TArchive::kRecordSize);
    return days;
}

// A date as the program writes it: a whole, usable day that a save keeps.
bool IsLogDay(TDateTime date) {
    return IsUsableDate(date) && date >= 0 && date == std::floor(date);
}

// Where the search for a period's first record begins: where the last search for the same
// period ended when it found none, so an idle day or month costs only the records added since.
qint32 SearchFrom(const TPeriodPosition* position, qint64 period, qint32 count) {
    if (position && position->Period == period && position->Index < 0 && position->Searched >= 0 &&
        position->Searched <= count)
        return position->Searched;
    return 0;
}

// The position of the first record of this day: the remembered one while it still holds that
// day, otherwise searched for; -1 when there is none.
qint32 FindDay(const std::vector<TUsageRecord>& days, TDateTime day, TPeriodPosition* position) {
    const qint32 count = static_cast<qint32>(days.size());
    if (position && position->Index >= 0 && position->Index < count &&
        days[static_cast<size_t>(position->Index)].Date == day)
        return position->Index;
    // A day no calendar holds is looked for in every record and not remembered.
    const bool usable = IsUsableDate(day);
    const qint64 period = usable ? static_cast<qint64>(day) : 0;
    qint32 found = -1;
    for (qint32 i = usable ? SearchFrom(position, period, count) : 0; i < count; ++i)
        if (days[static_cast<size_t>(i)].Date == day) {
            found = i;
            break;
        }
    if (position)
        *position = usable ? TPeriodPosition{found, period, count} : TPeriodPosition{};
    return found;
}
} // namespace

TUsageRecord DecodeRecord(const char* bytes) {
    TUsageRecord r;
    const quint64 date = qFromLittleEndian<quint64>(bytes);
    std::memcpy(&r.Date, &date, sizeof r.Date);
    r.In = qFromLittleEndian<quint64>(bytes + 8);
    r.Out = qFromLittleEndian<quint64>(bytes + 16);
    return r;
}

void EncodeRecord(const TUsageRecord& r, char* bytes) {
    quint64 date;
    std::memcpy(&date, &r.Date, sizeof date);
    qToLittleEndian(date, bytes);
    qToLittleEndian(r.In, bytes + 8);
    qToLittleEndian(r.Out, bytes + 16);
}

bool IsUsableDate(TDateTime date) {
    return std::isfinite(date) && date >= kFirstDay && date < kPastLastDay;
}

int HourOfDay(TDateTime time) {
    if (!std::isfinite(time))
        return 0;
    constexpr double kMsPerDay = 86400000.0;
    const qint64 ms =
        std::clamp<qint64>(std::llround((time - std::floor(time)) * kMsPerDay), 0, 86399999);
    return static_cast<int>(ms / 3600000);
}

// The Logs folder may be a link (logs moved to another disk), but only to a folder of this user
// that no one else can write: through any other link, someone else would choose where the logs
// go or could swap them.
void CheckLogsFolder(const QString& folder) {
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
    const QFileInfo info(path);
    if (!info.isSymLink() || IsPrivateFolder(path))
        return;
    throw EArchiveError(
        QStringLiteral("the folder %1 is a symbolic link to %2, which is not a folder "
                       "of yours that only you can write, so no usage log is "
                       "written there.")
            .arg(path, info.symLinkTarget()));
}

TArchive::TArchive(const QString& name, bool readOnly)
    : Name(name), folder_(DataFolder() + QStringLiteral("Logs/")), readOnly_(readOnly) {
    hourDay_.fill(-1);
    Load();
    hours_ = std::make_unique<THourLog>(THourLog::PathOf(FileName()), readOnly);
}

TArchive::~TArchive() {
    // A save that fails has told the user already; nothing is left to do with it here.
    (void)Flush();
}

QString TArchive::FileName() const {
    return folder_ + FileSafe(Name) + QStringLiteral(".dat");
}

void TArchive::Load(const QString& path) {
    const bool own = path.isEmpty() || path == FileName();
    const QString fileName = own ? FileName() : path;
    if (readOnly_) {
        Days = QFileInfo::exists(fileName) ? ReadRecords(fileName) : std::vector<TUsageRecord>();
        Unsaved = 0;
        ForgetPositions();
        return;
    }
    CheckLogsFolder(folder_);
    journal_.close();
    QDir().mkpath(folder_);
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink()) {
        // Only the log's own file is created when missing; another path is never made.
        if (!own)
            throw EArchiveError(QStringLiteral("The log file '%1' does not exist.").arg(fileName));
        if (!WriteFileAtomically(fileName, QByteArray()))
            throw EArchiveError(
                QStringLiteral("The log file '%1' could not be created.").arg(fileName));
    }
    const QByteArray bytes = ReadLogBytes(fileName);
    std::vector<TUsageRecord> days = DecodeRecords(bytes);
    const qsizetype inFile = static_cast<qsizetype>(days.size());
    // Bytes after the last whole record go at the next save.
    trim_ = own && bytes.size() % kRecordSize != 0;
    LogJournal::TReplay replay;
    if (own)
        replay = LogJournal::Replay(ReadJournal(fileName), days);
    Days = std::move(days);
    Unsaved = 0;
    ForgetPositions();
    fileCount_ = inFile;
    unstorable_ =
        std::count_if(Days.begin(), Days.end(), [](const TUsageRecord& r) { return !Storable(r); });
    unsaved_.clear();
    unwritten_.assign(replay.Applied.begin(), replay.Applied.end());
    journalSize_ = replay.ValidSize;
    lastCheckpoint_ = Now();
    // What a cut run left in the journal goes into the log at once, and a cut save is dropped.
    if (own &&
        (journalSize_ > 0 || replay.Foreign || QFileInfo(LogJournal::PathOf(fileName)).size() > 0))
        Checkpoint();
}

std::vector<TUsageRecord> TArchive::ReadRecords(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EArchiveError(QStringLiteral("The log file '%1' does not exist.").arg(path));
    std::vector<TUsageRecord> days = DecodeRecords(ReadLogBytes(path));
    LogJournal::Replay(ReadJournal(path), days);
    return days;
}

void TArchive::Changed(qsizetype index) {
    if (unsaved_.empty() || unsaved_.back() != index)
        if (std::find(unsaved_.begin(), unsaved_.end(), index) == unsaved_.end())
            unsaved_.push_back(index);
}

bool TArchive::Save() {
    return SaveAt(Now());
}

bool TArchive::SaveAt(TDateTime now) {
    if (readOnly_)
        return true;
    (void)hours_->Save(now); // whatever becomes of it, the day log is saved as usual
    // A log holding records a save leaves out has other positions in its file than in memory:
    // it is written whole (only damaged or foreign logs hold such records). So is a log whose
    // journal cannot be used.
    const bool saved = (unstorable_ > 0 || !OpenJournal()) ? Rewrite() : SaveToJournal(now);
    if (!saved)
        return false;
    Unsaved = 0;
    failureTold_ = false;
    return true;
}

bool TArchive::Flush() {
    if (readOnly_)
        return true;
    (void)hours_->Flush(); // as in Save: the day log never waits for its hours
    const bool saved = Save();
    return (unstorable_ > 0 || Checkpoint()) && saved;
}

bool TArchive::OpenJournal() {
    if (journal_.isOpen())
        return true;
    QDir().mkpath(folder_);
    journalSizeKnown_ = false;
    if (OpenRegularFileForWriting(journal_, LogJournal::PathOf(FileName()), true)) {
        journalRefused_ = false;
        return true;
    }
    if (journalRefused_)
        return false;
    journalRefused_ = true;
    qWarning().noquote() << QStringLiteral("Usage log %1: its journal cannot be written; the log "
                                           "is saved whole instead")
                                .arg(FileName());
    return false;
}

bool TArchive::SaveToJournal(TDateTime now) {
    if (!unsaved_.empty()) {
        QByteArray bytes;
        if (journalSize_ == 0)
            bytes = LogJournal::Header(fileCount_, fileCount_ > 0 ? &Days.front() : nullptr);
        for (const qsizetype index : unsaved_)
            bytes += LogJournal::Entry(index, Days[static_cast<size_t>(index)]);
        // A journal that does not end where the last whole entry did (a cut save) is cut back
        // first, so the new entries follow the valid ones. Looked at once after opening and
        // after a failed write: otherwise only this log wrote to it since, whole entries.
        if (!journalSizeKnown_ && journal_.size() != journalSize_ &&
            !journal_.resize(journalSize_)) {
            journal_.close();
            SaveFailed(QStringLiteral("its journal %1 cannot be written")
                           .arg(LogJournal::PathOf(FileName())));
            return false;
        }
        journalSizeKnown_ = true;
        if (journal_.write(bytes) != bytes.size()) {
            journalSizeKnown_ = journal_.resize(journalSize_);
            SaveFailed(QStringLiteral("the disk took no more of its journal %1")
                           .arg(LogJournal::PathOf(FileName())));
            return false;
        }
        journalSize_ += bytes.size();
        LogJournal::MoveToWaiting(unsaved_, unwritten_);
    }
    const bool due =
        newDay_ || trim_ ||
        LogJournal::CheckpointDue(now, lastCheckpoint_, kCheckpointEvery, journalSize_);
    return !due || Checkpoint();
}

bool TArchive::Checkpoint() {
    if (readOnly_)
        return true;
    const QString journalPath = LogJournal::PathOf(FileName());
    const bool journalEmpty =
        journal_.isOpen() ? journal_.size() == 0
                          : !QFileInfo(journalPath).isSymLink() &&
                                (!IsRegularFile(journalPath) || QFileInfo(journalPath).size() == 0);
    if (unsaved_.empty() && unwritten_.empty() && journalSize_ == 0 && !trim_ && journalEmpty)
        return true;
    // Only records the journal holds are written in place: a cut write of any other could not
    // be mended. Without a usable journal, or with changes it does not hold, the log is replaced
    // whole.
    if (!unsaved_.empty() || !OpenJournal())
        return Rewrite();
    std::sort(unwritten_.begin(), unwritten_.end());
    const qsizetype appended =
        std::count_if(unwritten_.begin(), unwritten_.end(),
                      [this](qsizetype index) { return index >= fileCount_; });
    if (appended != static_cast<qsizetype>(Days.size()) - fileCount_)
        return Rewrite(); // the file would grow by records that were never written to it
    // The journal reaches the disk before the log is touched, so a log cut while it is written
    // in place is mended from it.
    if (!SyncFile(journal_)) {
        SaveFailed(QStringLiteral("its journal %1 cannot be brought to disk").arg(journalPath));
        return false;
    }
    QFile log;
    if (QFileInfo(FileName()).isSymLink() || !OpenRegularFileForWriting(log, FileName(), false))
        return Rewrite(); // never written through a link: the link itself is replaced
    QString why;
    if (!LogJournal::WriteInPlace(log, Days, unwritten_, why)) {
        SaveFailed(why);
        return false;
    }
    log.close();
    // Written and on disk: the journal has done its work.
    journalSizeKnown_ = journal_.resize(0);
    fileCount_ = static_cast<qsizetype>(Days.size());
    unwritten_.clear();
    journalSize_ = 0;
    lastCheckpoint_ = Now();
    newDay_ = false;
    trim_ = false;
    return true;
}

bool TArchive::Rewrite() {
    if (readOnly_)
        return false;
    try {
        CheckLogsFolder(folder_);
    } catch (const EArchiveError& e) {
        SaveFailed(e.Message());
        return false;
    }
    // The journal goes first: its entries must never be replayed onto the new file. What cannot
    // be removed may stay only when it would never be replayed: anything but a regular file
    // (a folder, a FIFO) is never read as a journal, and an empty one holds nothing.
    journal_.close();
    const QString journalPath = LogJournal::PathOf(FileName());
    if ((QFileInfo::exists(journalPath) || QFileInfo(journalPath).isSymLink()) &&
        !QFile::remove(journalPath) && IsRegularFile(journalPath) &&
        QFileInfo(journalPath).size() > 0) {
        SaveFailed(QStringLiteral("its journal %1 cannot be removed").arg(journalPath));
        return false;
    }
    journalSize_ = 0;
    if (!WriteWhole(FileName(), Serialise(Days, false))) {
        SaveFailed(QStringLiteral("the disk took no more of it"));
        return false;
    }
    // Positions in the file now differ from those in memory while unstorable records are kept;
    // the next save writes it whole again.
    fileCount_ = static_cast<qsizetype>(Days.size()) - unstorable_;
    unsaved_.clear();
    unwritten_.clear();
    lastCheckpoint_ = Now();
    newDay_ = false;
    trim_ = false;
    return true;
}

void TArchive::SaveFailed(const QString& why) {
    // Said once until a save succeeds again, here as in the box.
    if (failureTold_)
        return;
    failureTold_ = true;
    qWarning().noquote() << QStringLiteral("Usage log %1 not saved: %2").arg(FileName(), why);
    PostMessage(QStringLiteral("Log Error"),
                QStringLiteral("The usage log %1 could not be saved: %2.\r\n\r\nMeterlyn keeps "
                               "counting and tries again at each save; free some disk space or "
                               "make the file writable, or the traffic counted since the last "
                               "save is lost when Meterlyn ends.")
                    .arg(FileName(), why),
                MessageIcon::Warning);
}

void TArchive::Add(quint64 in, quint64 out) {
    Add(in, out, Now());
}

void TArchive::Add(quint64 in, quint64 out, TDateTime now) {
    AddAt(now, in, out, &TodayPosition);
    // A failed save has told the user, and the records stay unsaved for the next one.
    if (++Unsaved >= kSaveEvery)
        (void)SaveAt(now);
}

void TArchive::AddAt(TDateTime moment, quint64 in, quint64 out, TPeriodPosition* position) {
    const TDateTime day = std::floor(moment);
    qint32 index = FindDay(Days, day, position);
    if (index < 0) {
        Days.push_back({day, 0, 0});
        index = static_cast<qint32>(Days.size() - 1);
        if (position)
            position->Index = index;
        newDay_ = true; // a day change reaches the disk at the next save
        if (!Storable(Days.back()))
            ++unstorable_;
    }
    TUsageRecord& record = Days[static_cast<size_t>(index)];
    record.In += in;
    record.Out += out;
    Changed(index);

    const int h = HourOfDay(moment);
    // A slot is emptied when its hour begins again, also after a day without traffic in
    // any other hour.
    if (h != CurrentHour || hourDay_[static_cast<size_t>(h)] != day) {
        CurrentHour = static_cast<qint16>(h);
        hourDay_[static_cast<size_t>(h)] = day;
        Hours[static_cast<size_t>(h)].In = 0;
        Hours[static_cast<size_t>(h)].Out = 0;
    }
    Hours[static_cast<size_t>(h)].In += in;
    Hours[static_cast<size_t>(h)].Out += out;
    hours_->Add(moment, in, out);
}

void TArchive::Spread(quint64 in, quint64 out, TDateTime from, TDateTime to) {
    if (in == 0 && out == 0)
        return;
    ++Unsaved;
    // Without a usable span the traffic lands at its end.
    if (!IsLogDay(std::floor(to)) || !IsUsableDate(from) || from < 0 || !(from < to)) {
        AddAt(to, in, out, &TodayPosition);
        return;
    }
    from = std::max(from, to - kMaxSpreadDays);
    constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    constexpr qint64 kHourMs = 60 * 60 * 1000;
    const qint64 begin = std::llround(from * kDayMs);
    const qint64 end = std::llround(to * kDayMs);
    if (end <= begin) {
        AddAt(to, in, out, &TodayPosition);
        return;
    }
    // Each hour takes its share of the time, counted from the start, so the shares add up to the
    // whole exactly and no hour gets more than one byte beyond its due.
    const auto total = static_cast<unsigned __int128>(end - begin);
    quint64 givenIn = 0;
    quint64 givenOut = 0;
    TPeriodPosition position;
    for (qint64 at = begin; at < end;) {
        const qint64 next = std::min(end, (at / kHourMs + 1) * kHourMs);
        const auto done = static_cast<unsigned __int128>(next - begin);
        const auto dueIn = static_cast<quint64>(static_cast<unsigned __int128>(in) * done / total);
        const auto dueOut =
            static_cast<quint64>(static_cast<unsigned __int128>(out) * done / total);
        // Told by the middle of the piece, which no rounding moves into a neighbouring hour.
        AddAt(static_cast<double>(at + next) / 2.0 / kDayMs, dueIn - givenIn, dueOut - givenOut,
              &position);
        givenIn = dueIn;
        givenOut = dueOut;
        at = next;
    }
}

bool TArchive::SaveChanges() {
    return SaveChanges(Now());
}

bool TArchive::SaveChanges(TDateTime now) {
    if (readOnly_ || unsaved_.empty())
        return true;
    // A log written whole at each save keeps the rhythm of Add.
    if (unstorable_ > 0 || !OpenJournal())
        return false;
    return SaveAt(now);
}

void TArchive::ForgetPositions() {
    TodayPosition = WeekPosition = MonthPosition = YearPosition = TPeriodPosition();
}

void TArchive::Reset() {
    Days.clear();
    ForgetPositions();
    if (hours_)
        hours_->Reset();
    if (readOnly_)
        return;
    unstorable_ = 0;
    Rewrite();
    Load();
}

void TArchive::Import(const QString& path) {
    if (const QString problem = NotARegularFile(path); !problem.isEmpty())
        throw EArchiveError(
            QStringLiteral("The file '%1' %2, so there is nothing to import.").arg(path, problem));
    // Everything is checked before the log is touched: a file that is not a log must not cost
    // the user the records they have.
    const QByteArray bytes = ReadLogBytes(path);
    if (bytes.size() % kRecordSize != 0)
        throw EArchiveError(QStringLiteral("The file '%1' is not a usage log: its length is not a "
                                           "whole number of day records. Nothing was imported.")
                                .arg(path));
    std::vector<TUsageRecord> days = DecodeRecords(bytes);
    for (const TUsageRecord& r : days)
        if (!IsLogDay(r.Date))
            throw EArchiveError(QStringLiteral("The file '%1' is not a usage log: it holds a date "
                                               "that is not a day. Nothing was imported.")
                                    .arg(path));
    Days.swap(days);
    const qsizetype unstorable = unstorable_;
    unstorable_ = 0;
    if (!Rewrite()) {
        Days.swap(days);
        unstorable_ = unstorable;
        throw EArchiveError(
            QStringLiteral("The imported records could not be written to '%1'. Nothing was "
                           "imported.")
                .arg(FileName()));
    }
    ForgetPositions();
    // The hours of the records replaced are not those of the imported ones.
    hours_->Reset();
}

const TUsageRecord* TArchive::RecordAt(qsizetype i) const {
    return i >= 0 && i < Count() ? &Days[static_cast<size_t>(i)] : nullptr;
}

const TUsageRecord* TArchive::FindByDate(TDateTime date) const {
    for (const TUsageRecord& r : Days)
        if (r.Date == date)
            return &r;
    return nullptr;
}

void TArchive::ResetDamaged() {
    // The records stay on disk beside the log; an earlier copy is not replaced.
    QString copy = FileName() + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(copy) && n < 1000; ++n)
        copy = FileName() + QStringLiteral(".damaged.%1").arg(n);
    if (!WriteWhole(copy, Serialise(Days, true)))
        qWarning("Could not keep a copy of a damaged usage log");
    // Reset before telling: while the box is open the sampler goes on logging into this log,
    // and what it logs then must survive.
    Reset();
    PostMessage(QStringLiteral("Read Error"),
                QStringLiteral("A critical error occured while trying to read data from "
                               "adapter log ") +
                    Name +
                    QStringLiteral(". As a result, this log file has been reset.  This problem "
                                   "may have occured because of a file incompatibility or "
                                   "corruption"),
                MessageIcon::Error);
}

quint64 TArchive::Total(TPeriod period, TKind kind) {
    return Total(period, kind, Now());
}

quint64 TArchive::Total(TPeriod period, TKind kind, TDateTime now) {
    if (Days.empty())
        return 0;
    if (period == TPeriod::ThisHour) {
        const TDateTime today = std::floor(now);
        const int h = HourOfDay(now);
        // A slot last written on another day holds nothing of this hour.
        if (hourDay_[static_cast<size_t>(h)] != today)
            return 0;
        return ValueOf(Hours[static_cast<size_t>(h)], kind);
    }
    TPeriodPosition* position = nullptr;
    switch (period) {
    case TPeriod::Today:
        position = &TodayPosition;
        break;
    case TPeriod::ThisWeek:
        position = &WeekPosition;
        break;
    case TPeriod::ThisMonth:
        position = &MonthPosition;
        break;
    case TPeriod::ThisYear:
        position = &YearPosition;
        break;
    default:
        break;
    }
    const TPeriodSum total = PeriodTotal(Days, period, kind, now, MonthOffset, position);
    if (total.Damaged)
        ResetDamaged();
    return total.Sum;
}

TPeriodSum PeriodTotal(const std::vector<TUsageRecord>& days, TPeriod period, TKind kind,
                       TDateTime now, int monthOffset, TPeriodPosition* position) {
    TPeriodSum total;
    switch (period) {
    case TPeriod::Today: {
        const qint32 index = FindDay(days, std::floor(now), position);
        if (index >= 0)
            total.Sum = ValueOf(days[static_cast<size_t>(index)], kind);
        return total;
    }
    case TPeriod::AllRecords:
        for (const TUsageRecord& r : days)
            total.Sum += ValueOf(r, kind);
        return total;
    case TPeriod::ThisWeek:
    case TPeriod::ThisMonth:
    case TPeriod::ThisYear:
        break;
    default:
        return total;
    }
    if (!IsUsableDate(now))
        return total;

    // For the week and the month a key (week or usage month number) and the year it falls in:
    // the period's first record must match both, the records counted after it only the key.
    auto keyOf = [&](const QDate& d, int& y) -> int {
        switch (period) {
        case TPeriod::ThisWeek:
            y = d.year();
            return d.weekNumber();
        case TPeriod::ThisMonth: {
            const QDate shifted = d.addDays(-static_cast<qint64>(monthOffset));
            y = shifted.year();
            return shifted.month();
        }
        default:
            y = d.year();
            return y;
        }
    };
    // False for a date that no calendar holds.
    auto classify = [&](const TUsageRecord& r, int& k, int& y) -> bool {
        if (!IsUsableDate(r.Date))
            return false;
        k = keyOf(DecodeDate(r.Date), y);
        return true;
    };
    int year = 0;
    const int key = keyOf(DecodeDate(now), year);
    const qint32 count = static_cast<qint32>(days.size());

    int k = 0;
    int y = 0;
    // The same period always has the same key; the month's also holds the offset it began with.
    const qint64 periodKey = (static_cast<qint64>(year) << 32) | (static_cast<qint64>(key) << 8) |
                             (period == TPeriod::ThisMonth ? monthOffset & 0xFF : 0);
    qint32 start = position ? position->Index : -1;
    bool keep = false;
    if (start >= 0 && start < count) {
        if (!classify(days[static_cast<size_t>(start)], k, y)) {
            total.Damaged = true;
            return total;
        }
        keep = k == key && y == year;
    }
    if (!keep) {
        start = -1;
        for (qint32 i = SearchFrom(position, periodKey, count); i < count; ++i) {
            if (!classify(days[static_cast<size_t>(i)], k, y)) {
                if (position)
                    *position = TPeriodPosition();
                total.Damaged = true;
                return total;
            }
            if (k == key && y == year) {
                start = i;
                break;
            }
        }
        if (position)
            *position = TPeriodPosition{start, periodKey, count};
    }
    if (start < 0)
        return total;
    for (qint32 i = start; i < count; ++i) {
        const TUsageRecord& r = days[static_cast<size_t>(i)];
        if (!classify(r, k, y)) {
            total.Damaged = true;
            return total;
        }
        if (k == key)
            total.Sum += ValueOf(r, kind);
    }
    return total;
}

TArchives::TArchives() = default;
TArchives::~TArchives() = default;

TCounterState& TArchives::Counters() {
    if (!counters_)
        counters_ =
            std::make_unique<TCounterState>(DataFolder() + QStringLiteral("Logs/counters.state"));
    return *counters_;
}

void TArchives::CloseCounters() {
    counters_.reset();
}

TArchive* TArchives::Find(const QString& key) {
    for (const auto& archive : List)
        if (archive->Name == key)
            return archive.get();
    List.push_back(std::make_unique<TArchive>(key, ReadOnly));
    List.back()->MonthOffset = MonthOffset;
    return List.back().get();
}

void TArchives::SaveAll() {
    // Each log tells the user of its own failed save; the others are saved all the same.
    for (const auto& archive : List)
        (void)archive->Flush();
    // After the logs: the counters never run ahead of what the logs hold. Counters that could
    // not be stored only make the next catch-up find less.
    if (counters_ && !ReadOnly)
        (void)counters_->Flush();
}

void TArchives::ReloadPeriodSettings(const TSettingsFile* settings) {
    const int offset = settings ? settings->Read(Setting::monthoffset) : 0;
    MonthOffset = static_cast<quint8>(std::clamp(offset, 0, 30));
    for (const auto& archive : List) {
        archive->MonthOffset = MonthOffset;
        archive->MonthPosition = TPeriodPosition();
    }
}
