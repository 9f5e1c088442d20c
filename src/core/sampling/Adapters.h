#pragma once

#include "seams/InterfaceTable.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

// One network interface as it was at start-up, with its recent counter samples.
class TAdapter {
public:
    struct Sample {
        quint64 In = 0;
        quint64 Out = 0;
    };

    // Reads a fresh interface table and takes the row with this number; without such a row the
    // fields stay empty or 0.
    explicit TAdapter(quint32 index);
    // The same from a row at hand (the sampler enumerates once).
    explicit TAdapter(const TInterfaceRow& row);

    // Keeps `averageData` + 2 samples: the newest one and the averaged intervals before it.
    void AddSample(const TInterfaceRow& row, quint8 averageData);
    // Bytes per second: the newest interval, or the mean over the whole history. Intervals in
    // which a counter went down count as no traffic.
    quint64 InRate(bool averaged) const;
    quint64 OutRate(bool averaged) const;

    QString Description;
    quint64 Speed = 0;
    quint64 LastIn = 0;
    quint64 LastOut = 0;
    quint32 Index = 0;
    QString IPAddress;
    QString PhysicalAddress; // the adapter key (AdapterKey)
    // False for the loopback interface, tunnels, VPNs: interfaces without a hardware address.
    bool HasPhysicalAddress = false;
    std::deque<Sample> History; // newest first

private:
    void Take(const TInterfaceRow& row);
    quint64 Rate(bool averaged, quint64 Sample::*field) const;
};

// The sampler: one adapter per interface, and the once-a-second step that samples their
// counters and hands each second's traffic on. Interfaces that appear later are taken in at the
// next step; one that disappears keeps its adapter, with rates of 0 until it comes back. The step
// runs on the thread that created the sampler, from a single-shot timer re-armed a second after
// each step ends.
class TSettingsFile;

class TAdapters {
public:
    // Receives the adapter key and the bytes received and sent in one step.
    using TrafficHandler = std::function<void(const QString& key, quint64 in, quint64 out)>;

    // The settings (when given) outlive the sampler; "averagedata" is read from them now.
    explicit TAdapters(TrafficHandler onTraffic = {}, const TSettingsFile* settings = nullptr);
    ~TAdapters();
    TAdapters(const TAdapters&) = delete;
    TAdapters& operator=(const TAdapters&) = delete;

    void Enumerate();
    void Tick();

    TAdapter* FindByAddress(const QString& key) const;
    TAdapter* FindZeroAddress() const;

    std::vector<std::unique_ptr<TAdapter>> List;
    // How many intervals beyond the newest the averaged rates take ("averagedata"); read when the
    // sampler is created, and set again by whoever sees the key change.
    quint8 AverageData = 5;
    // Called for each adapter a step takes in, after it is in List.
    std::function<void(TAdapter*)> OnAdapterAdded;
    // Called after each sample, before its traffic is handed on. `first` marks an adapter's
    // first sample (at start, when its interface appears or comes back): a baseline.
    std::function<void(TAdapter*, const TInterfaceRow&, bool first)> OnSampled;
    // Whether an adapter's traffic is logged; without it, the settings are read each time.
    std::function<bool(const QString& key)> LogsWanted;

    // The number of the step that runs now (counting from 1), 0 outside a step: what a step's
    // handlers share (one clock reading) holds while it stays the same.
    quint64 Step() const { return running_ > 0 ? step_ : 0; }

private:
    TrafficHandler onTraffic_;
    const TSettingsFile* settings_; // not owned; may be null
    quint64 step_ = 0;
    int running_ = 0; // a step may run inside another one's message box
    std::unique_ptr<QTimer> timer_;
};
