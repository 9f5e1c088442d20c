/*
 * Samples the byte counters of every network interface once a step and hands each interface's
 * per-step traffic on. TAdapter keeps one interface's fields and a newest-first history of counter
 * pairs, from which Rate takes differences. TAdapters builds its adapters from one interface
 * table, then each Tick reads a fresh table and matches every row to an adapter: by number and
 * key, else by key alone when the old number is gone, else a new adapter. Each matched adapter
 * takes a sample, OnSampled runs, and non-zero traffic goes to the handler unless logging is off
 * for that key. When a Qt application exists, a single-shot timer runs Tick and is re-armed 1000
 * ms after each step ends.
 */
#include "sampling/Adapters.h"

#include "config/SettingsFile.h"
#include "config/Toolbox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <algorithm>

namespace {
// The key FindZeroAddress looks up, compared as text with PhysicalAddress.
const QString kZeroAddress = QStringLiteral("00-00-00-00-00-00");
// Counted from the end of a step, so steps are this far apart plus however long a step takes.
constexpr int kStepIntervalMs = 1000;

// Drops blanks and control characters from both ends.
QString TrimmedText(const QString& text) {
    // Every code point up to 32 counts as blank, so "\t eth0 \n" gives "eth0"; text made only of
    // such characters gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

// Reads the whole interface table for one row; with no matching row Take never runs and only Index
// is set.
TAdapter::TAdapter(quint32 index) : Index(index) {
    for (const TInterfaceRow& row : GetInterfaceTable())
        if (row.Index == index) {
            Take(row);
            break;
        }
}

TAdapter::TAdapter(const TInterfaceRow& row) : Index(row.Index) {
    Take(row);
}

// LastIn and LastOut are seeded from the row but History stays empty, so the first AddSample is
// only a baseline.
void TAdapter::Take(const TInterfaceRow& row) {
    IPAddress = ShortText(InterfaceIPAddress(row.Index));
    LastIn = row.InOctets;
    LastOut = row.OutOctets;
    PhysicalAddress = ShortText(AdapterKey(row));
    // HasPhysicalAddress follows the row's raw address, while PhysicalAddress holds the adapter
    // key, which need not be empty when the raw address is.
    HasPhysicalAddress = !row.PhysAddr.isEmpty();
    Description = TrimmedText(ShortText(row.Description));
    Speed = row.Speed;
}

void TAdapter::AddSample(const TInterfaceRow& row, quint8 averageData) {
    History.push_front({row.InOctets, row.OutOctets});
    LastIn = row.InOctets;
    LastOut = row.OutOctets;
    // With averageData 5 entries are dropped while there are 8 or more, leaving at most 7 samples
    // and 6 intervals; with 0, at most 2 samples and one interval.
    while (History.size() >= static_cast<size_t>(averageData) + 3)
        History.pop_back();
}

// `field` picks In or Out. Fewer than two samples give 0. Averaged: History In of 300, 200, 250,
// 100 gives intervals 100, 0 (counter fell) and 150, so 250 / 3 = 83. A fallen interval adds
// nothing but still counts as an interval, and the division truncates.
quint64 TAdapter::Rate(bool averaged, quint64 Sample::*field) const {
    if (History.size() < 2)
        return 0;
    if (!averaged) {
        const quint64 newer = History[0].*field;
        const quint64 older = History[1].*field;
        return newer > older ? newer - older : 0;
    }
    quint64 sum = 0;
    for (size_t i = 0; i + 1 < History.size(); ++i) {
        const quint64 newer = History[i].*field;
        const quint64 older = History[i + 1].*field;
        if (newer > older)
            sum += newer - older;
    }
    return sum / (History.size() - 1);
}

quint64 TAdapter::InRate(bool averaged) const {
    return Rate(averaged, &Sample::In);
}
quint64 TAdapter::OutRate(bool averaged) const {
    return Rate(averaged, &Sample::Out);
}

TAdapters::TAdapters(TrafficHandler onTraffic, const TSettingsFile* settings)
    : onTraffic_(std::move(onTraffic)), settings_(settings) {
    // Adapters exist before any step, so the first Tick matches rows against them instead of
    // adding every interface anew.
    Enumerate();
    if (settings_)
        AverageData = ReadProgramSettings(settings_).AverageData;
    // Without an event loop (tests, tools) the owner calls Tick itself.
    if (QCoreApplication::instance()) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] {
            // An exception from a step is logged and swallowed, so the timer below is still
            // re-armed and sampling goes on.
            try {
                Tick();
            } catch (const std::exception& e) {
                qWarning() << "Sampling step failed:" << e.what();
            }
            // Re-armed only after the step ends, so a slow step (or one waiting in a message box)
            // never overlaps the next timer step.
            timer_->start(kStepIntervalMs);
        });
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, timer_.get(),
                         &QTimer::stop);
        // Zero delay: the first step runs once the event loop turns, not inside the constructor.
        timer_->start(0);
    }
}

TAdapters::~TAdapters() = default;

// Destroys every adapter and its history; any TAdapter pointer handed out earlier goes with it.
void TAdapters::Enumerate() {
    List.clear();
    const QList<TInterfaceRow> rows = GetInterfaceTable();
    List.reserve(static_cast<size_t>(rows.size()));
    for (const TInterfaceRow& row : rows)
        List.push_back(std::make_unique<TAdapter>(row));
}

void TAdapters::Tick() {
    ++step_;
    // The guard below undoes this even when the step leaves by an exception, so Step() falls back
    // to 0 or to an outer step's number.
    ++running_;
    struct Ended {
        int& running;
        ~Ended() { --running; }
    } ended{running_};
    const QList<TInterfaceRow> rows = GetInterfaceTable();
    // Adapters already matched this step; no second row can claim one, so rows sharing a key get
    // separate adapters.
    std::vector<const TAdapter*> seen;
    seen.reserve(List.size());
    const auto wasSeen = [&](const TAdapter* a) {
        return std::find(seen.begin(), seen.end(), a) != seen.end();
    };
    for (const TInterfaceRow& row : rows) {
        // Shortened the same way Take stored PhysicalAddress, so the comparisons below match.
        const QString key = ShortText(AdapterKey(row));
        // By number and key, so interfaces sharing a key (several without a name or address)
        // keep histories of their own.
        TAdapter* adapter = nullptr;
        for (const auto& candidate : List)
            if (candidate->Index == row.Index && candidate->PhysicalAddress == key &&
                !wasSeen(candidate.get())) {
                adapter = candidate.get();
                break;
            }
        if (!adapter) {
            // An interface that came back under a new number (unplugged and plugged in again,
            // a VPN restarted) keeps its adapter, as long as its old number is gone. Its counters
            // start afresh: the first sample is a baseline, never traffic.
            for (const auto& candidate : List) {
                if (candidate->PhysicalAddress != key || wasSeen(candidate.get()))
                    continue;
                const quint32 old = candidate->Index;
                // If a row with the candidate's old number and the same key is still present, that
                // interface is still there and the candidate stays with it. Example: adapter 7
                // with key K, a new row 9 with key K and no row 7 with K: the adapter becomes
                // number 9.
                if (std::any_of(rows.begin(), rows.end(), [&](const TInterfaceRow& r) {
                        return r.Index == old && ShortText(AdapterKey(r)) == key;
                    }))
                    continue;
                candidate->Index = row.Index;
                candidate->History.clear();
                adapter = candidate.get();
                break;
            }
        }
        if (!adapter) {
            // An interface that appeared since start: taken in, its first sample a baseline.
            List.push_back(std::make_unique<TAdapter>(row));
            adapter = List.back().get();
            if (OnAdapterAdded)
                OnAdapterAdded(adapter);
        }
        seen.push_back(adapter);
        // True at creation, after a move to a new number, and after a step in which the interface
        // was missing cleared the history.
        const bool first = adapter->History.empty();
        adapter->AddSample(row, AverageData);
        if (OnSampled)
            OnSampled(adapter, row, first);
        // The newest interval only; a first sample gives 0 for both, so baselines are never handed
        // on.
        const quint64 in = adapter->InRate(false);
        const quint64 out = adapter->OutRate(false);
        if (in == 0 && out == 0)
            continue;
        // LogsWanted, when set, decides alone; without it the settings do; with neither, traffic
        // is always handed on.
        if (LogsWanted ? !LogsWanted(adapter->PhysicalAddress)
                       : settings_ && !settings_->PerformLogs(adapter->PhysicalAddress))
            continue;
        if (onTraffic_)
            onTraffic_(adapter->PhysicalAddress, in, out);
    }
    // An interface that is gone has no traffic: its rates fall to 0, its log stays.
    for (const auto& adapter : List)
        if (!wasSeen(adapter.get()))
            adapter->History.clear();
}

// The first adapter in List order with this key; later adapters sharing the key are never
// returned.
TAdapter* TAdapters::FindByAddress(const QString& key) const {
    for (const auto& adapter : List)
        if (adapter->PhysicalAddress == key)
            return adapter.get();
    return nullptr;
}

TAdapter* TAdapters::FindZeroAddress() const {
    return FindByAddress(kZeroAddress);
}
