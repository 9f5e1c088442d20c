/*
 * Keeps, per logged adapter key, the counters it last logged, in a text file that starts with a
 * fixed first line and then holds one line per change, each ending in a hex CRC-32 of the line
 * before its last blank. Load replays the lines in order, so a later line replaces an earlier one
 * or removes it ("-"). Load stops at the first cut or bad line, and validSize_ marks where that
 * was. Set and Remove append a single line through Append. When the file was never read, was
 * refused or would grow past kCompactAbove, Append falls back to WriteWhole, which atomically
 * rewrites one line per entry. CatchUp turns a stored entry and fresh counters into traffic not
 * yet logged.
 */
#include "usage/CounterState.h"

#include "config/AtomicFile.h"
#include "seams/FileSystem.h"
#include "usage/Archive.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <charconv>
#include <cmath>
#include <zlib.h>

namespace {
// A file that does not begin with this holds no entries for Load, and validSize_ stays 0, so the
// next change rewrites the file whole.
const QByteArray kMagic = "meterlyn-counters 1\n";

quint32 Checksum(const QByteArray& bytes) {
    // zlib's crc32 seeded with 0 over the whole body, so a changed or cut field fails the check in
    // ParseLine.
    return static_cast<quint32>(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()),
                                        static_cast<uInt>(bytes.size())));
}

QByteArray Encoded(const QString& text) {
    // Percent-encoding leaves no blank inside a field, so a line can be split on blanks.
    return QUrl::toPercentEncoding(text);
}

QString Decoded(const QByteArray& text) {
    return QUrl::fromPercentEncoding(text);
}

constexpr double kMsPerDay = 86400000.0;

template <typename T> void AppendNumber(QByteArray& line, T value, int base = 10) {
    char digits[24];
    // 24 characters hold any 64-bit number in decimal (at most 20 digits) or in hex.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    line.append(digits, end - digits);
}

// Counters, time and checksum after a line's prefix (which ends with a blank).
void FinishLine(QByteArray& line, const TCounterEntry& entry) {
    AppendNumber(line, entry.In);
    line += ' ';
    AppendNumber(line, entry.Out);
    line += ' ';
    // A time no clock gives is written as day 0 rather than overflowing.
    const double when = std::fabs(entry.When) < 1e8 ? entry.When : 0.0;
    // Stored as whole milliseconds: a When of 1.5 days is written as 129600000ms.
    AppendNumber(line, static_cast<qint64>(std::llround(when * kMsPerDay)));
    line += "ms";
    // The checksum covers the line up to "ms", which is exactly the body ParseLine checks:
    // everything before the last blank.
    const quint32 checksum = Checksum(line);
    line += ' ';
    AppendNumber(line, checksum, 16);
    line += '\n';
}

QByteArray Prefix(const QString& key, const TCounterEntry& entry) {
    QByteArray prefix = Encoded(key);
    prefix += ' ';
    prefix += Encoded(entry.Boot);
    prefix += ' ';
    AppendNumber(prefix, entry.Index);
    prefix += ' ';
    prefix += Encoded(entry.Name);
    prefix += ' ';
    return prefix;
}

bool ParseTime(const QByteArray& field, TDateTime& when) {
    bool ok = false;
    if (field.endsWith("ms")) {
        const qint64 ms = field.left(field.size() - 2).toLongLong(&ok);
        when = static_cast<double>(ms) / kMsPerDay;
    } else {
        when = field.toDouble(&ok); // the day number itself, as earlier versions wrote it
    }
    return ok && std::isfinite(when);
}

bool SameCounters(const TCounterEntry& a, const TCounterEntry& b) {
    return a.In == b.In && a.Out == b.Out && a.Index == b.Index && a.Name == b.Name &&
           a.Boot == b.Boot;
}
} // namespace

// Nothing is returned when the boot is unknown or the entry has no boot. After a new boot the
// counters started again, so the whole of in and out counts.
std::optional<TCatchUp> CatchUp(const TCounterEntry& last, const TBoot& boot, quint32 index,
                                const QString& name, quint64 in, quint64 out, TDateTime now) {
    if (!boot.Known() || last.Boot.isEmpty())
        return std::nullopt;
    if (last.Boot != boot.Id) {
        // Everything since this boot; the time before the earlier run's last sample is never
        // covered again, whatever the clocks said.
        return TCatchUp{in, out, std::max(boot.Started, last.When)};
    }
    // On the same boot, another adapter at this slot or counters that went backwards give nothing
    // to catch up.
    if (last.Index != index || last.Name != name || in < last.In || out < last.Out)
        return std::nullopt;
    // Example: last.In 1000 and in 1500 give 500, from last.When, capped at now so a sample
    // stamped in the future does not start the span after now.
    return TCatchUp{in - last.In, out - last.Out, std::min(last.When, now)};
}

TCounterState::TCounterState(QString path) : path_(std::move(path)) {
    Load();
}

// Everything is cleared first, so a reload after Close starts from the file alone.
void TCounterState::Load() {
    file_.close();
    entries_.clear();
    prefixes_.clear();
    validSize_ = 0;
    refused_ = false;
    QFile file;
    if (!OpenRegularFile(file, path_) || file.size() > kMaxSize)
        return;
    const QByteArray bytes = ReadAtMost(file, kMaxSize);
    if (!bytes.startsWith(kMagic))
        return;
    qsizetype at = kMagic.size();
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break; // a cut write
        QString key;
        std::optional<TCounterEntry> entry;
        // Reading stops at the first line that fails its checksum or fields; validSize_ then ends
        // before it, and Append cuts it away before writing.
        if (!ParseLine(bytes.mid(at, end - at), key, entry))
            break;
        if (entry)
            entries_.insert(key, *entry);
        else
            entries_.remove(key);
        at = end + 1;
    }
    validSize_ = at;
}

const TCounterEntry* TCounterState::Find(const QString& key) const {
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : &it.value();
}

bool TCounterState::Set(const QString& key, const TCounterEntry& entry) {
    auto it = entries_.find(key);
    // Same counters: only the time changes, in memory, and no line is written. The stored time
    // catches up at the next line written for this key or at a whole rewrite.
    if (it != entries_.end() && SameCounters(*it, entry)) {
        it->When = entry.When;
        return true;
    }
    if (it == entries_.end())
        entries_.insert(key, entry);
    else
        *it = entry;
    // Written into the same buffer every time: no allocation once it has grown.
    const QByteArray& prefix = PrefixOf(key, entry);
    line_.resize(0);
    line_.append(prefix.constData(), prefix.size());
    FinishLine(line_, entry);
    return Append(line_);
}

const QByteArray& TCounterState::PrefixOf(const QString& key, const TCounterEntry& entry) {
    // One prefix per key, rebuilt only when Boot, Index or Name change; In, Out and When follow
    // the prefix.
    TPrefix& prefix = prefixes_[key];
    if (prefix.Bytes.isEmpty() || prefix.Index != entry.Index || prefix.Boot != entry.Boot ||
        prefix.Name != entry.Name)
        prefix = TPrefix{entry.Boot, entry.Index, entry.Name, Prefix(key, entry)};
    return prefix.Bytes;
}

// Memory only; the file learns the time with the next line or rewrite.
void TCounterState::Touch(const QString& key, TDateTime when) {
    auto it = entries_.find(key);
    if (it != entries_.end())
        it->When = when;
}

void TCounterState::Remove(const QString& key) {
    prefixes_.remove(key);
    // A removal line is written only when the key was held.
    if (entries_.remove(key))
        Append(Line(key, nullptr));
}

bool TCounterState::Flush() {
    // A whole rewrite, synced to disk, which also drops every superseded line.
    return WriteWhole(true);
}

void TCounterState::Close() {
    file_.close();
}

QByteArray TCounterState::Line(const QString& key, const TCounterEntry* entry) {
    if (entry) {
        QByteArray line = Prefix(key, *entry);
        FinishLine(line, *entry);
        return line;
    }
    // A removal line: key, "-", then the checksum of those two.
    QByteArray line = Encoded(key) + " -";
    return line + ' ' + QByteArray::number(Checksum(line), 16) + '\n';
}

bool TCounterState::ParseLine(const QByteArray& line, QString& key,
                              std::optional<TCounterEntry>& entry) {
    const qsizetype last = line.lastIndexOf(' ');
    // With no blank, or a blank first, there is no body to check.
    if (last <= 0)
        return false;
    bool ok = false;
    const quint32 checksum = line.mid(last + 1).toUInt(&ok, 16);
    const QByteArray body = line.left(last);
    if (!ok || checksum != Checksum(body))
        return false;
    const QList<QByteArray> fields = body.split(' ');
    key = Decoded(fields[0]);
    if (key.isEmpty())
        return false;
    if (fields.size() == 2 && fields[1] == "-") {
        entry.reset();
        return true;
    }
    // An entry line has seven fields: key, boot, index, name, in, out and time.
    if (fields.size() != 7)
        return false;
    TCounterEntry e;
    e.Boot = Decoded(fields[1]);
    bool okIndex = false;
    bool okIn = false;
    bool okOut = false;
    bool okWhen = false;
    e.Index = fields[2].toUInt(&okIndex);
    e.Name = Decoded(fields[3]);
    e.In = fields[4].toULongLong(&okIn);
    e.Out = fields[5].toULongLong(&okOut);
    okWhen = ParseTime(fields[6], e.When);
    if (!okIndex || !okIn || !okOut || !okWhen || e.Boot.isEmpty())
        return false;
    entry = e;
    return true;
}

bool TCounterState::FolderAllowed() const {
    try {
        CheckLogsFolder(QFileInfo(path_).absolutePath());
        return true;
    } catch (const EArchiveError&) {
        return false; // told for the logs in that folder
    }
}

bool TCounterState::Append(const QByteArray& line) {
    // Appending needs a file read up to validSize_. A refused place, an unread file or one about
    // to pass kCompactAbove is rewritten whole instead.
    if (refused_ || validSize_ == 0 || validSize_ + line.size() > kCompactAbove)
        return WriteWhole(false);
    // A reopened file may have been changed by others, so its end is checked again.
    if (!file_.isOpen())
        sizeKnown_ = false;
    if (!file_.isOpen() && (!FolderAllowed() || !OpenRegularFileForWriting(file_, path_, true))) {
        // Something that is no file of ours holds the place: replaced whole from now on.
        refused_ = true;
        return WriteWhole(false);
    }
    // A file that does not end where the last whole line did (a cut write) is cut back first.
    // Looked at once after opening and after a failed write: otherwise only this process wrote
    // to it since, a whole line at a time.
    if (!sizeKnown_ && file_.size() != validSize_ && !file_.resize(validSize_)) {
        file_.close();
        return WriteWhole(false);
    }
    sizeKnown_ = true;
    if (file_.write(line) != line.size()) {
        // On a short write the file is cut back to the last whole line; validSize_ is unchanged,
        // and the end is rechecked next time if the cut failed.
        sizeKnown_ = file_.resize(validSize_);
        return false;
    }
    validSize_ += line.size();
    return true;
}

bool TCounterState::WriteWhole(bool sync) {
    // The atomic replace puts a new file at the path, so the open handle is let go and the next
    // append reopens it.
    file_.close();
    if (!FolderAllowed())
        return false;
    QByteArray bytes = kMagic;
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        bytes += Line(it.key(), &it.value());
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (!WriteFileAtomically(path_, bytes, sync)) {
        if (!failureTold_)
            qWarning().noquote() << QStringLiteral("The counters of the logged adapters could "
                                                   "not be written to %1")
                                        .arg(path_);
        failureTold_ = true;
        return false;
    }
    validSize_ = bytes.size();
    refused_ = false;
    failureTold_ = false;
    return true;
}
