#include "usage/CounterState.h"

#include "config/AtomicFile.h"
#include "seams/FileSystem.h"
#include "usage/Archive.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <zlib.h>

namespace {
const QByteArray kMagic = "meterlyn-counters 1\n";

quint32 Checksum(const QByteArray& bytes) {
    return static_cast<quint32>(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()),
                                        static_cast<uInt>(bytes.size())));
}

QByteArray Encoded(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

QString Decoded(const QByteArray& text) {
    return QUrl::fromPercentEncoding(text);
}

bool SameCounters(const TCounterEntry& a, const TCounterEntry& b) {
    return a.In == b.In && a.Out == b.Out && a.Index == b.Index && a.Name == b.Name &&
           a.Boot == b.Boot;
}
} // namespace

std::optional<TCatchUp> CatchUp(const TCounterEntry& last, const TBoot& boot, quint32 index,
                                const QString& name, quint64 in, quint64 out, TDateTime now) {
    if (!boot.Known() || last.Boot.isEmpty())
        return std::nullopt;
    if (last.Boot != boot.Id) {
        // Everything since this boot; the time before the earlier run's last sample is never
        // covered again, whatever the clocks said.
        return TCatchUp{in, out, std::max(boot.Started, last.When)};
    }
    if (last.Index != index || last.Name != name || in < last.In || out < last.Out)
        return std::nullopt;
    return TCatchUp{in - last.In, out - last.Out, std::min(last.When, now)};
}

TCounterState::TCounterState(QString path) : path_(std::move(path)) {
    Load();
}

void TCounterState::Load() {
    file_.close();
    entries_.clear();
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
    if (it != entries_.end() && SameCounters(*it, entry)) {
        it->When = entry.When;
        return true;
    }
    entries_.insert(key, entry);
    return Append(Line(key, &entry));
}

void TCounterState::Touch(const QString& key, TDateTime when) {
    auto it = entries_.find(key);
    if (it != entries_.end())
        it->When = when;
}

void TCounterState::Remove(const QString& key) {
    if (entries_.remove(key))
        Append(Line(key, nullptr));
}

bool TCounterState::Flush() {
    return WriteWhole(true);
}

void TCounterState::Close() {
    file_.close();
}

QByteArray TCounterState::Line(const QString& key, const TCounterEntry* entry) {
    QByteArray line = Encoded(key);
    if (entry) {
        line += ' ' + Encoded(entry->Boot) + ' ' + QByteArray::number(entry->Index) + ' ' +
                Encoded(entry->Name) + ' ' + QByteArray::number(entry->In) + ' ' +
                QByteArray::number(entry->Out) + ' ' + QByteArray::number(entry->When, 'g', 17);
    } else {
        line += " -";
    }
    return line + ' ' + QByteArray::number(Checksum(line), 16) + '\n';
}

bool TCounterState::ParseLine(const QByteArray& line, QString& key,
                              std::optional<TCounterEntry>& entry) {
    const qsizetype last = line.lastIndexOf(' ');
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
    e.When = fields[6].toDouble(&okWhen);
    if (!okIndex || !okIn || !okOut || !okWhen || !std::isfinite(e.When) || e.Boot.isEmpty())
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
    if (refused_ || validSize_ == 0 || validSize_ + line.size() > kCompactAbove)
        return WriteWhole(false);
    if (!file_.isOpen() && (!FolderAllowed() || !OpenRegularFileForWriting(file_, path_, true))) {
        // Something that is no file of ours holds the place: replaced whole from now on.
        refused_ = true;
        return WriteWhole(false);
    }
    // A file that does not end where the last whole line did (a cut write) is cut back first.
    if (file_.size() != validSize_ && !file_.resize(validSize_)) {
        file_.close();
        return WriteWhole(false);
    }
    if (file_.write(line) != line.size()) {
        file_.resize(validSize_);
        return false;
    }
    validSize_ += line.size();
    return true;
}

bool TCounterState::WriteWhole(bool sync) {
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
