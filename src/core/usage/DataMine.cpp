#include "usage/DataMine.h"

#include "config/AtomicFile.h"
#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "config/Toolbox.h"
#include "seams/Clock.h"
#include "seams/FileSystem.h"
#include "seams/Messages.h"
#include "usage/Quota.h"
#include "usage/QuotaWatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <cmath>

namespace {
QString EnglishDayName(int dayOfWeek) {
    static const char* names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                  "Friday", "Saturday", "Sunday"};
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QLatin1String(names[dayOfWeek - 1]) : QString();
}

// Copies a log whole or not at all, replacing one of that name.
bool CopyLog(const QString& from, const QString& to) {
    if (!IsRegularFile(from))
        return false;
    QFile file(from);
    if (!file.open(QIODevice::ReadOnly) || file.size() > TArchive::kMaxFileSize)
        return false;
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError && WriteFileAtomically(to, bytes);
}
} // namespace

TDataMine::TDataMine(TSettingsFile* settings, bool readOnly)
    : settings_(settings), readOnly_(readOnly) {
    if (!readOnly)
        boot_ = CurrentBoot();
    Archives = std::make_unique<TArchives>();
    Archives->ReadOnly = readOnly;
    Archives->ReloadPeriodSettings(settings_);
    if (!readOnly) {
        MigrateProgramFolderLogs();
        MigrateIndexNamedLogs();
    }
    Adapters = std::make_unique<TAdapters>(
        [this](const QString& key, quint64 in, quint64 out) { LogTraffic(key, in, out); },
        settings_);
    LoadProgramSettings();
    Adapters->OnSampled = [this](TAdapter* adapter, const TInterfaceRow& row, bool first) {
        Sampled(adapter, row, first);
    };
    Adapters->LogsWanted = [this](const QString& key) { return LogsWanted(key); };
    // The watched adapter may come up after start (a VPN, a USB tether): it is watched then.
    Adapters->OnAdapterAdded = [this](TAdapter* adapter) {
        if (!ActiveAdapter && settings_ &&
            settings_->Read(Setting::activeadapter) == adapter->PhysicalAddress)
            ActiveAdapter = adapter;
    };
    ChooseActiveAdapter();
    QuotaWatch = std::make_unique<TQuotaWatch>(
        [this](const QString& key) { return QuotaOf(key); },
        [this](const QString& key) {
            const TAdapter* adapter = Adapters->FindByAddress(key);
            return adapter && !adapter->Description.isEmpty()
                       ? QStringLiteral("%1 (%2)").arg(adapter->Description, key)
                       : key;
        });
}

TDataMine::~TDataMine() = default;

void TDataMine::MigrateProgramFolderLogs() {
    if (!settings_ || settings_->Read(Setting::logsmigrated))
        return;
    const QString oldFolder = ProgramFolder() + QStringLiteral("Logs/");
    bool allCopied = true;
    const QStringList names =
        QDir(oldFolder).entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden);
    if (!names.isEmpty()) {
        const bool import = Messages().Ask(
            QStringLiteral("Import Logs"),
            QStringLiteral("Meterlyn no longer stores logs in the system's Program Files "
                           "directory. Would you like to import their contents before they are "
                           "deleted?\r\n\r\nChoosing not to import will erase all log data"),
            MessageIcon::Question);
        const QString newFolder = DataFolder() + QStringLiteral("Logs/");
        if (import)
            QDir().mkpath(newFolder);
        for (const QString& name : names) {
            if (import && !CopyLog(oldFolder + name, newFolder + name)) {
                // Kept where it is, and the migration asks again at the next start.
                allCopied = false;
                continue;
            }
            QFile::remove(oldFolder + name);
        }
    }
    // A mark that could not be stored only makes the next start look again: the copied logs
    // are gone from the old folder.
    if (allCopied)
        (void)settings_->Write(Setting::logsmigrated, true);
}

void TDataMine::MigrateIndexNamedLogs() {
    if (!settings_ || settings_->Read(Setting::logsmigrated2))
        return;
    const QString folder = DataFolder() + QStringLiteral("Logs/");
    for (const TInterfaceRow& row : GetInterfaceTable()) {
        const QString numbered = folder + QString::number(row.Index) + QStringLiteral(".dat");
        if (!QFileInfo::exists(numbered))
            continue;
        ReplaceFile(numbered, folder + AdapterKey(row) + QStringLiteral(".dat"));
    }
    // Not stored, the renaming is tried again at the next start, where nothing is left to rename.
    (void)settings_->Write(Setting::logsmigrated2, true);
}

void TDataMine::ChooseActiveAdapter() {
    if (!settings_)
        return;
    if (!settings_->Read(Setting::activeadapter).contains(QLatin1Char('-')) &&
        settings_->Exists(Setting::activeadapter))
        settings_->DeleteKey(QString::fromLatin1(Setting::activeadapter.section),
                             QString::fromLatin1(Setting::activeadapter.name));
    // Without a stored choice, the interface the traffic goes through; loopback only where
    // the machine has no default route.
    const TAdapter* fallback = DefaultRouteAdapter();
    if (!fallback)
        fallback = Adapters->FindZeroAddress();
    const QString key = settings_->ReadString(QString::fromLatin1(Setting::activeadapter.section),
                                              QString::fromLatin1(Setting::activeadapter.name),
                                              fallback ? fallback->PhysicalAddress : QString());
    ActiveAdapter = Adapters->FindByAddress(key);
    // The choice holds for this run whether or not config.ini takes it; the settings file keeps
    // it for its next successful save.
    if (ActiveAdapter)
        (void)settings_->Write(Setting::activeadapter, ActiveAdapter->PhysicalAddress);
}

int TDataMine::ListAdapters(QStringList* list) const {
    if (!list)
        return 0;
    list->clear();
    int position = 0;
    for (const auto& adapter : Adapters->List) {
        if (ActiveAdapter && adapter->Index == ActiveAdapter->Index)
            position = static_cast<int>(list->size());
        list->append(adapter->Description + QStringLiteral(" @") + adapter->PhysicalAddress);
    }
    return position;
}

TAdapter* TDataMine::DefaultRouteAdapter() const {
    const QString name = DefaultRouteInterface();
    if (name.isEmpty())
        return nullptr;
    for (const TInterfaceRow& row : GetInterfaceTable()) {
        if (row.Name != name)
            continue;
        if (row.Loopback)
            return nullptr;
        for (const auto& adapter : Adapters->List)
            if (adapter->Index == row.Index)
                return adapter.get();
        return nullptr;
    }
    return nullptr;
}

void TDataMine::SelectAdapter(const QString& key) {
    ActiveAdapter = Adapters->FindByAddress(key);
}

void TDataMine::CycleAdapter() {
    const auto& list = Adapters->List;
    if (list.empty())
        return;
    size_t next = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == ActiveAdapter) {
            next = (i + 1) % list.size();
            break;
        }
    ActiveAdapter = list[next].get();
    // As at start: the choice holds for this run even where config.ini cannot take it.
    if (settings_)
        (void)settings_->Write(Setting::activeadapter, ActiveAdapter->PhysicalAddress);
}

void TDataMine::Sampled(TAdapter* adapter, const TInterfaceRow& row, bool first) {
    if (logsReleased_ || Archives->ReadOnly || !boot_.Known())
        return;
    const QString& key = adapter->PhysicalAddress;
    TCounterState& counters = Archives->Counters();
    const TCounterEntry* last = counters.Find(key);
    // The common second: nothing changed, nothing to keep.
    if (!first && last && last->In == row.InOctets && last->Out == row.OutOctets &&
        last->Index == row.Index)
        return;
    if (!LogsWanted(key)) {
        counters.Remove(key);
        return;
    }
    const TCounterEntry now{boot_.Id, row.Index, row.Name, row.InOctets, row.OutOctets, StepNow()};
    std::optional<TCatchUp> missed;
    if (first && last && (!settings_ || settings_->Read(Setting::catchup)))
        missed = CatchUp(*last, boot_, now.Index, now.Name, now.In, now.Out, now.When);
    // The counters go first: a run cut between the two writes loses that traffic rather than
    // counting it twice.
    counters.Set(key, now);
    if (!missed || (missed->In == 0 && missed->Out == 0))
        return;
    try {
        TArchive* log = Archives->Find(key);
        log->Spread(missed->In, missed->Out, missed->From, now.When);
        // A failed save has told the user; the spread records stay for the next save.
        (void)log->Save();
    } catch (const EArchiveError& e) {
        WarnUnusable(key, e);
    }
}

void TDataMine::SaveLogs() {
    if (!logsReleased_ && !Archives->ReadOnly && boot_.Known()) {
        // Every adapter sampled in the last step still had the counters on file then.
        const TDateTime now = Now();
        TCounterState& counters = Archives->Counters();
        for (const auto& adapter : Adapters->List)
            if (!adapter->History.empty())
                counters.Touch(adapter->PhysicalAddress, now);
    }
    Archives->SaveAll();
}

void TDataMine::ReleaseLogs() {
    if (logsReleased_)
        return;
    SaveLogs();
    Archives->List.clear();
    Archives->CloseCounters();
    Archives->ReadOnly = true;
    logsReleased_ = true;
    LogsReplaced.Notify();
}

void TDataMine::TakeLogs() {
    Archives->List.clear();
    Archives->CloseCounters();
    // Taken to be written: a data mine made while another process held the logs writes them
    // from now on.
    readOnly_ = false;
    Archives->ReadOnly = false;
    logsReleased_ = false;
    boot_ = CurrentBoot();
    // Each adapter's next sample is its first: a baseline, and a catch-up from the counters on
    // file.
    for (const auto& adapter : Adapters->List)
        adapter->History.clear();
    LogsReplaced.Notify();
}

void TDataMine::LogTraffic(const QString& key, quint64 in, quint64 out) {
    if (logsReleased_)
        return;
    try {
        TArchive* log = Archives->Find(key);
        const TDateTime now = StepNow();
        log->Add(in, out, now);
        // Each step reaches the journal at once, so a crash of the program costs at most the
        // second in progress, however long the adapter stays idle afterwards.
        (void)log->SaveChanges(now); // a failed save tells the user itself, once
        // A cap is passed only when traffic is added.
        if (!readOnly_ && settings_)
            QuotaWatch->Check(*settings_, key);
    } catch (const EArchiveError& e) {
        WarnUnusable(key, e);
        // Said once per log; the log is tried again every second, so a mended file is taken up
        // again at once.
        if (unreadable_.contains(key))
            return;
        unreadable_.insert(key);
        PostMessage(QStringLiteral("Log Error"),
                    QStringLiteral("The usage log of adapter %1 cannot be used, so its traffic is "
                                   "not being recorded: %2\r\n\r\nMove the file away or make it "
                                   "readable; Meterlyn records into it again as soon as it can.")
                        .arg(key, e.Message()),
                    MessageIcon::Warning);
    }
}

void TDataMine::WarnUnusable(const QString& key, const EArchiveError& error) const {
    // The log is tried again at every step and every refresh; one line per adapter is enough.
    if (warned_.contains(key))
        return;
    warned_.insert(key);
    qWarning().noquote() << error.Message();
}

const TDataMine::TFormats& TDataMine::Formats() const {
    // Built again only when the user's locale changes.
    const QLocale locale;
    if (!formats_ || formats_->Locale != locale) {
        formats_ = std::make_unique<TFormats>();
        formats_->Locale = locale;
        formats_->Numbers = locale;
        formats_->Numbers.setNumberOptions(QLocale::OmitGroupSeparator);
        formats_->LongTime = LongTimeFormat(locale);
    }
    return *formats_;
}

void TDataMine::SettingChanged(const QString& section, const QString& key) {
    const auto is = [&](const auto& setting) {
        return (section.isEmpty() && key.isEmpty()) ||
               (section.compare(QLatin1String(setting.section), Qt::CaseInsensitive) == 0 &&
                key.compare(QLatin1String(setting.name), Qt::CaseInsensitive) == 0);
    };
    if (is(Setting::accuracy) || is(Setting::averagedata))
        LoadProgramSettings();
    if (is(Setting::monthoffset))
        Archives->ReloadPeriodSettings(settings_);
}

void TDataMine::LoadProgramSettings() {
    if (!settings_)
        return;
    const TProgramSettings values = ReadProgramSettings(settings_);
    Accuracy = values.Accuracy;
    Adapters->AverageData = values.AverageData;
}

QString TDataMine::FormatNumber(double value) const {
    const QLocale& locale = Formats().Numbers;
    if (std::fabs(value) >= 1e14)
        return locale.toString(value, 'E', Accuracy);
    return locale.toString(value, 'f', Accuracy);
}

void TDataMine::BeginStep() {
    ++step_;
    stepOpen_ = true;
}

void TDataMine::EndStep() {
    stepOpen_ = false;
}

TDateTime TDataMine::StepNow() const {
    if (const quint64 sampleStep = Adapters ? Adapters->Step() : 0) {
        if (sampleNowStep_ != sampleStep) {
            sampleNow_ = Now();
            sampleNowStep_ = sampleStep;
        }
        return sampleNow_;
    }
    if (!stepOpen_)
        return Now();
    // The date, the time and the day of one step are read from one clock reading.
    if (nowStep_ != step_) {
        now_ = Now();
        nowStep_ = step_;
    }
    return now_;
}

void TDataMine::CheckSettings() const {
    if (!settings_)
        return;
    const quint64 sampleStep = Adapters ? Adapters->Step() : 0;
    if (((sampleStep > 0 && sampleStep == settingsSampleStep_) ||
         (sampleStep == 0 && stepOpen_ && step_ == settingsStep_)))
        return;
    const quint64 generation = settings_->Generation();
    if (generation != cachedGeneration_) {
        logsWanted_.clear();
        quotas_.clear();
        cachedGeneration_ = generation;
    }
    settingsSampleStep_ = sampleStep;
    settingsStep_ = sampleStep == 0 && stepOpen_ ? step_ : 0;
}

bool TDataMine::LogsWanted(const QString& key) const {
    if (!settings_)
        return true;
    CheckSettings();
    auto it = logsWanted_.constFind(key);
    if (it == logsWanted_.constEnd())
        it = logsWanted_.insert(key, settings_->PerformLogs(key));
    return it.value();
}

const TQuota& TDataMine::QuotaSettings(const QString& key) const {
    CheckSettings();
    auto it = quotas_.constFind(key);
    if (it == quotas_.constEnd())
        it = quotas_.insert(key, ReadQuota(*settings_, key));
    return it.value();
}

bool TDataMine::Lookup(const TDataItem* item, QStringView source, QString& value) const {
    if (!stepOpen_ || !item)
        return Evaluate(item, source, value);
    const auto catalogue = DataItemCatalogue();
    const auto index = size_t(item - catalogue.data());
    if (index >= catalogue.size())
        return Evaluate(item, source, value);
    if (cache_.size() != catalogue.size())
        cache_.resize(catalogue.size());
    TCachedItem& cached = cache_[index];
    if (cached.step != step_) {
        cached.value.clear();
        cached.known = Evaluate(item, source, cached.value);
        cached.step = step_;
    }
    value = cached.value;
    return cached.known;
}

bool TDataMine::Evaluate(const TDataItem* item, QStringView source, QString& value) const {
    // The category is the text before the first ":", or the whole source when it has none.
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    const QStringView category = colon < 0 ? source : source.left(colon);
    const bool archive =
        item ? item->Source == TDataItemSource::Archive || item->Source == TDataItemSource::Quota
             : category.compare(QLatin1String("ARCHIVE"), Qt::CaseInsensitive) == 0 ||
                   category.compare(QLatin1String("QUOTA"), Qt::CaseInsensitive) == 0;
    if (archive && !ActiveAdapter) {
        value = QStringLiteral("N/A");
        return true;
    }
    if (!item)
        return false;
    const TAdapter* a = ActiveAdapter;
    switch (item->Source) {
    case TDataItemSource::AppPath:
        value = ShortText(DataFolder());
        return true;
    case TDataItemSource::Date: {
        // Written out once a day.
        const TFormats& formats = Formats();
        const QDate today = DecodeDate(StepNow());
        if (today != formats.Day) {
            formats.Day = today;
            formats.DayText = ShortText(formats.Locale.toString(today, QLocale::ShortFormat));
        }
        value = formats.DayText;
        return true;
    }
    case TDataItemSource::Time:
        value = ShortText(
            Formats().Locale.toString(DecodeDateTime(StepNow()).time(), Formats().LongTime));
        return true;
    case TDataItemSource::Day:
        value = EnglishDayName(DecodeDate(StepNow()).dayOfWeek());
        return true;
    case TDataItemSource::ThemePath:
        return false; // only a theme knows its folder
    default:
        break;
    }
    if (!a)
        return false; // adapter items stay as typed without a watched adapter
    switch (item->Source) {
    case TDataItemSource::Name:
        value = ShortText(a->Description);
        return true;
    case TDataItemSource::Speed:
        value = QString::number(a->Speed / 1000000u);
        return true;
    case TDataItemSource::Rate:
    case TDataItemSource::RateBits: {
        const double rate =
            static_cast<double>(item->Direction == 0 ? a->InRate(true) : a->OutRate(true));
        value = FormatNumber(item->Source == TDataItemSource::Rate ? rate / item->Scale
                                                                   : rate * item->Scale);
        return true;
    }
    case TDataItemSource::SinceReboot: {
        const quint64 bytes = item->Direction == 0   ? a->LastIn
                              : item->Direction == 1 ? a->LastOut
                                                     : a->LastIn + a->LastOut;
        value = FormatNumber(static_cast<double>(bytes) / item->Scale);
        return true;
    }
    case TDataItemSource::Archive:
        try {
            const quint64 total = Archives->Find(a->PhysicalAddress)
                                      ->Total(static_cast<TPeriod>(item->Period),
                                              static_cast<TKind>(item->Direction), StepNow());
            value = FormatNumber(static_cast<double>(total) / item->Scale);
        } catch (const EArchiveError& e) {
            WarnUnusable(a->PhysicalAddress, e);
            value = QStringLiteral("N/A");
        }
        return true;
    case TDataItemSource::Quota:
        value = QuotaFigure(*item);
        return true;
    default:
        return false;
    }
}

std::optional<TQuotaStatus> TDataMine::QuotaOf(const QString& key) const {
    if (!settings_ || key.isEmpty())
        return std::nullopt;
    // A copy: a message box shown meanwhile may let the settings change.
    const TQuota quota = QuotaSettings(key);
    if (!quota.Capped())
        return std::nullopt;
    TArchive* log = Archives->Find(key);
    const TDateTime now = StepNow();
    const quint64 month = log->Total(TPeriod::ThisMonth, quota.Kind(), now);
    const quint64 today = log->Total(TPeriod::Today, quota.Kind(), now);
    return QuotaStatus(quota, month, today, now, Archives->MonthOffset);
}

QString TDataMine::QuotaFigure(const TDataItem& item) const {
    std::optional<TQuotaStatus> status;
    try {
        status = QuotaOf(ActiveAdapter->PhysicalAddress);
    } catch (const EArchiveError& e) {
        WarnUnusable(ActiveAdapter->PhysicalAddress, e);
    }
    if (!status)
        return QStringLiteral("N/A");
    switch (item.Period) {
    case QuotaLimit:
        return FormatNumber(double(status->Limit) / item.Scale);
    case QuotaUsed:
        return FormatNumber(double(status->Used) / item.Scale);
    case QuotaLeft:
        return FormatNumber(double(status->Left) / item.Scale);
    case QuotaProjected:
        return FormatNumber(status->Projected / item.Scale);
    case QuotaDayBudget:
        return FormatNumber(status->DayBudget / item.Scale);
    case QuotaPercent:
        return FormatNumber(status->Percent);
    default:
        return QString::number(status->DaysLeft);
    }
}

QString TDataMine::Expand(const QString& text) const {
    return ExpandDataItems(text, [this](const TDataItem* item, QStringView source, QString& value) {
        return Lookup(item, source, value);
    });
}
