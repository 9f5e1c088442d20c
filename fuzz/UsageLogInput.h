#pragma once

// One input of the usage-log fuzz target, shared with the test that replays its findings. The
// first byte says where the log ends and its journal begins; the input's size sets the clock.

#include "seams/Clock.h"
#include "usage/Archive.h"
#include "usage/LogJournal.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>

namespace UsageLogInput {

// Writes the log of `key` in `logs` (a folder path ending in a slash) and its journal.
inline void Write(const QByteArray& bytes, const QString& logs, const QString& key) {
    const qsizetype split =
        bytes.isEmpty()
            ? 0
            : std::min<qsizetype>(bytes.size() - 1, (static_cast<quint8>(bytes[0]) % 16) * 24);
    const QString log = logs + key + QStringLiteral(".dat");
    for (const auto& [path, part] : {std::pair{log, bytes.mid(1, split)},
                                     std::pair{LogJournal::PathOf(log), bytes.mid(1 + split)}}) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(part);
    }
}

// The moment the input is read at: up to 200 days either side of a fixed day.
inline TDateTime Now(const QByteArray& bytes) {
    return 46367.5 + (bytes.size() % 400) - 200;
}

// Asks every period total, adds traffic, saves and loads again. False when the load lost what
// was added; an EArchiveError (a file that is no log of ours) is passed on.
inline bool Exercise(const QString& logs, const QString& key) {
    TArchive archive(key);
    for (int period = 0; period <= int(TPeriod::AllRecords); ++period)
        for (int kind = 0; kind <= int(TKind::Both); ++kind)
            archive.Total(static_cast<TPeriod>(period), static_cast<TKind>(kind));
    for (int second = 0; second < 30; ++second)
        archive.Add(1000, 10);
    const quint64 today = archive.Total(TPeriod::Today, TKind::In);
    // A save the input makes fail still leaves a log the reader below must take.
    (void)archive.Flush();
    TArchive again(key);
    const bool kept = again.Total(TPeriod::Today, TKind::In) == today;
    TArchive::ReadRecords(logs + key + QStringLiteral(".dat"));
    return kept;
}

} // namespace UsageLogInput
