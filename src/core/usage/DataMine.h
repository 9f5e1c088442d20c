#pragma once

#include "config/ChangeHandlers.h"
#include "sampling/Adapters.h"
#include "seams/Boot.h"
#include "seams/DateTime.h"
#include "usage/Archive.h"
#include "usage/CounterState.h"
#include "usage/DataItems.h"
#include "usage/Quota.h"
#include "usage/QuotaWatch.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSettingsFile;

// The one owner of traffic data: the sampler, the usage logs and the watched adapter. It moves
// logs of older versions into place when it is created and expands data items in theme texts.
class TDataMine {
public:
    // The settings (when given) outlive the data mine: it reads the logging, period and cap
    // settings there and stores the watched adapter. A read-only data mine migrates nothing and
    // writes no log (runs that only look at the data folder, such as snapshots).
    explicit TDataMine(TSettingsFile* settings, bool readOnly = false);
    ~TDataMine();
    TDataMine(const TDataMine&) = delete;
    TDataMine& operator=(const TDataMine&) = delete;

    // Replaces every data item (%Category:Item%) in the text by its current figure. Runs in
    // time proportional to the length of the text.
    QString Expand(const QString& text) const;

    // Fills the list (when given) with "description @key" per adapter and returns the line of
    // the watched adapter, 0 when there is none.
    int ListAdapters(QStringList* list) const;
    // The adapter of the interface that carries the default route, or none (no default route,
    // or one through loopback). Read from the routing table at each call.
    TAdapter* DefaultRouteAdapter() const;
    // Watches the adapter with this key, or none. Leaves the setting alone.
    void SelectAdapter(const QString& key);
    // Watches the next adapter and stores its key.
    void CycleAdapter();
    void LogTraffic(const QString& key, quint64 in, quint64 out);

    // Saves every log and, with them, the counters each logged adapter has now (at exit).
    void SaveLogs();
    // Saves every log and the counters, then stops logging and lets go of the files, so another
    // process can log into them. Totals are still shown, read from the files.
    void ReleaseLogs();
    // Takes the logs (again), to write them, also into a data mine made read-only: each
    // adapter's next sample is a first sample, which recovers from the counters on file what
    // happened meanwhile.
    void TakeLogs();
    bool LogsReleased() const { return logsReleased_; }
    // Told after a release or a take-over has freed every open log: whoever kept a log of
    // Archives finds it again.
    TChangeHandlers<> LogsReplaced;
    // Reads again what a changed key of the settings decides here: "accuracy" into Accuracy,
    // "averagedata" into the sampler, "monthoffset" into the logs. An empty section and key
    // stand for every key. Without settings, nothing changes.
    void SettingChanged(const QString& section, const QString& key);
    // Decimal places of the figures data items show.
    quint8 Accuracy = 2;

    // Declared before the sampler, so the sampler goes first when the data mine is freed.
    std::unique_ptr<TArchives> Archives;
    std::unique_ptr<TAdapters> Adapters;
    TAdapter* ActiveAdapter = nullptr; // not owned
    // Warns when a capped adapter's traffic passes a threshold; checked as traffic is logged.
    std::unique_ptr<TQuotaWatch> QuotaWatch;
    // The value of one data item, or false when the item is unknown here (%Theme:Path% is
    // known only to a theme). Within a step, each item of the catalogue is evaluated once.
    bool Lookup(const TDataItem* item, QStringView source, QString& value) const;

    // Where the adapter with this key stands against its cap now; nothing when it has none.
    // Opens the adapter's log; throws EArchiveError when it cannot be read.
    std::optional<TQuotaStatus> QuotaOf(const QString& key) const;

    // A step is one refresh of the display: between BeginStep and EndStep every data item keeps
    // the value it had when first asked for, so a figure that three texts show is computed
    // once, and all of them show the same second. Steps do not nest.
    void BeginStep();
    void EndStep();
    // The number of the open step (counting from 1), 0 while none is open.
    quint64 Step() const { return stepOpen_ ? step_ : 0; }

private:
    void LoadProgramSettings();
    void MigrateProgramFolderLogs();
    void MigrateIndexNamedLogs();
    void ChooseActiveAdapter();
    QString FormatNumber(double value) const;
    bool Evaluate(const TDataItem* item, QStringView source, QString& value) const;
    // The time of the step that runs (the sampler's or the display's), read from the clock once
    // per step; the clock itself outside a step.
    TDateTime StepNow() const;
    // Settings that each step reads for every busy adapter, kept while the settings file stays
    // unchanged (looked at once per step).
    bool LogsWanted(const QString& key) const;
    const TQuota& QuotaSettings(const QString& key) const;
    void CheckSettings() const;
    QString QuotaFigure(const TDataItem& item) const;

    // After each sample: the counters the log now holds are kept on file, and at an adapter's
    // first sample the traffic since they were kept is added to its log.
    void Sampled(TAdapter* adapter, const TInterfaceRow& row, bool first);

    // Standard error hears once per adapter why its log cannot be used.
    void WarnUnusable(const QString& key, const EArchiveError& error) const;

    TSettingsFile* settings_; // not owned; may be null
    bool readOnly_ = false;
    bool logsReleased_ = false;
    TBoot boot_;                   // the boot this run counts in
    QSet<QString> unreadable_;     // logs the user was told about
    mutable QSet<QString> warned_; // logs standard error was told about

    struct TCachedItem {
        quint64 step = 0; // the step the value belongs to
        bool known = false;
        QString value;
    };
    mutable std::vector<TCachedItem> cache_; // by position in the catalogue
    struct TFormats {
        QLocale Locale;    // the user's locale they were made for
        QLocale Numbers;   // without group separators
        QString LongTime;  // the long time format, without the zone
        mutable QDate Day; // the date last written out, and its text
        mutable QString DayText;
    };
    const TFormats& Formats() const;
    mutable std::unique_ptr<TFormats> formats_;
    mutable quint64 nowStep_ = 0;
    mutable TDateTime now_ = 0;
    mutable quint64 sampleNowStep_ = 0; // the sampler's step sampleNow_ was read in
    mutable TDateTime sampleNow_ = 0;
    mutable quint64 cachedGeneration_ = 0;
    mutable quint64 settingsSampleStep_ = 0; // the steps that last looked at the settings file
    mutable quint64 settingsStep_ = 0;
    mutable QHash<QString, bool> logsWanted_;
    mutable QHash<QString, TQuota> quotas_;
    quint64 step_ = 0;
    bool stepOpen_ = false;
};
