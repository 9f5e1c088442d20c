#pragma once

#include "seams/Boot.h"
#include "seams/DateTime.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <optional>

// What an adapter's log last took from its interface: the kernel's counters at that moment, in
// which boot, of which interface.
struct TCounterEntry {
    QString Boot;
    quint32 Index = 0;
    QString Name;
    quint64 In = 0;
    quint64 Out = 0;
    TDateTime When = 0;
};

// Traffic that happened while nothing logged it, and the time it covers (to now).
struct TCatchUp {
    quint64 In = 0;
    quint64 Out = 0;
    TDateTime From = 0;
};

// What an interface's counters say happened since its log last took them, when that can be
// told: within one boot the kernel's counters only grow, so the same interface with counters no
// lower gives the difference since then; a new boot gives the counters since boot; counters
// lower than logged on the same boot (the interface was re-created), another interface under
// the key, or an unknown boot give nothing.
std::optional<TCatchUp> CatchUp(const TCounterEntry& last, const TBoot& boot, quint32 index,
                                const QString& name, quint64 in, quint64 out, TDateTime now);

// The counters each logged adapter last logged (Logs/counters.state), kept with the logs so that
// traffic between two runs can be recovered. Each change is appended to the file at once as one
// line carrying its own checksum, so a write cut at any byte costs at most that line; the file
// is written anew (atomic replace) when it grows large and when it is flushed.
class TCounterState {
public:
    // Appended lines beyond this make the next change write the file anew: with one busy
    // adapter about once an hour.
    static constexpr qint64 kCompactAbove = 384 * 1024;
    // A larger file is none of ours.
    static constexpr qint64 kMaxSize = 1024 * 1024;

    explicit TCounterState(QString path);
    TCounterState(const TCounterState&) = delete;
    TCounterState& operator=(const TCounterState&) = delete;

    // Reads the file again; lines after a damaged one (a cut write) are dropped.
    void Load();
    const TCounterEntry* Find(const QString& key) const;
    // Records an adapter's counters; only a change of counters, interface or boot reaches the
    // file (a later time alone waits for the next flush). False when the file refused it.
    bool Set(const QString& key, const TCounterEntry& entry);
    // The adapter's time alone: its counters still hold at `when`.
    void Touch(const QString& key, TDateTime when);
    void Remove(const QString& key);
    // The file written anew, one line per adapter, and brought to disk.
    [[nodiscard]] bool Flush();
    // Lets go of the file (another process may write it now).
    void Close();

    const QString& Path() const { return path_; }
    const QHash<QString, TCounterEntry>& Entries() const { return entries_; }

    // One line of the file, and its reading (false for a damaged line). The time is written in
    // whole milliseconds ("<n>ms"); a line of an earlier version, with the day number itself,
    // reads as well.
    static QByteArray Line(const QString& key, const TCounterEntry* entry);
    static bool ParseLine(const QByteArray& line, QString& key,
                          std::optional<TCounterEntry>& entry);

private:
    // The Logs folder is one the program may write into (see CheckLogsFolder).
    bool FolderAllowed() const;
    bool Append(const QByteArray& line);
    [[nodiscard]] bool WriteWhole(bool sync);

    // The part of an adapter's line that stays the same while only its counters and time move
    // (key, boot, interface number and name, percent-encoded), made again only when one of them
    // changes: a busy adapter's line is written every second.
    struct TPrefix {
        QString Boot;
        quint32 Index = 0;
        QString Name;
        QByteArray Bytes;
    };
    const QByteArray& PrefixOf(const QString& key, const TCounterEntry& entry);

    QString path_;
    QHash<QString, TCounterEntry> entries_;
    QHash<QString, TPrefix> prefixes_;
    QByteArray line_;        // reused for every appended line
    QFile file_;             // kept open for appending
    qint64 validSize_ = 0;   // bytes of the file that hold whole, valid lines; 0 before the first
    bool sizeKnown_ = false; // the open file is known to end at validSize_
    bool refused_ = false;   // the file cannot be appended to: written whole at each change
    bool failureTold_ = false;
};
