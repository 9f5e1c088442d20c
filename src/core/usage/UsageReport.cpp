/*
 * Gathers per-adapter usage figures from the logs of the data folder for the report commands,
 * writing nothing. Read stores the options, the time, the month offset and the unit, then lists
 * the Logs folder. It works out which adapters the report knows and which of them were asked for,
 * then reads each chosen log and hands it to Fill. Fill derives the period totals, the day series,
 * today's and the usage month's running rows, and the requested table. Text and Json render the
 * stored state through the formatting functions, so they reflect only the last Read. The unit
 * helpers the formatting code shares are defined here too.
 */
#include "usage/UsageReport.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "seams/Clock.h"
#include "seams/FileSystem.h"
#include "seams/InterfaceTable.h"
#include "usage/HourLog.h"
#include "usage/UsageReportFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Indexed by unit, 0 for bytes up to 4 for TB. Every lookup goes through ClampUnit, so any stored
// number stays in range.
const char* const kUnitLabels[kUnitCount] = {"b", "KB", "MB", "GB", "TB"};

double InUnit(quint64 bytes, int unit) {
    // Divides by 1024 raised to the clamped unit: 5 242 880 bytes in unit 2 gives 5.0.
    return static_cast<double>(bytes) / std::pow(1024.0, ClampUnit(unit));
}

// The first interface of this machine with the key, for a friendlier heading.
QString DescriptionOf(const QString& key, const QList<TInterfaceRow>& rows) {
    // Prefers the interface name and falls back to its trimmed description. A key with no matching
    // row gives an empty string, which headings treat as no description.
    for (const TInterfaceRow& row : rows)
        if (AdapterKey(row) == key)
            return row.Name.isEmpty() ? row.Description.trimmed() : row.Name;
    return {};
}

} // namespace

int ClampUnit(int unit) {
    return std::clamp(unit, 0, kUnitCount - 1);
}

QString UnitLabel(int unit) {
    return QLatin1String(kUnitLabels[ClampUnit(unit)]);
}

QString FormatAmount(quint64 bytes, int unit) {
    QLocale locale;
    // No grouping, so a large amount stays one token: 1234567.00 rather than 1,234,567.00.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double value = InUnit(bytes, unit);
    // Twelve significant digits, as fixed-point as long as they hold the whole part.
    const QString number =
        value >= 1e12 ? locale.toString(value, 'E', 11) : locale.toString(value, 'f', 2);
    return number + UnitLabel(unit);
}

TAdapterUsage TUsageReport::Figures(const QString& key, const std::vector<TUsageRecord>& days,
                                    TDateTime now, int monthOffset) {
    TAdapterUsage usage;
    usage.Key = key;
    // Each call sums received and sent separately at time `at` and folds any damaged total into
    // usage.Damaged, so one damaged period marks the whole adapter.
    auto figures = [&](TPeriod period, TDateTime at) {
        TUsageFigures f;
        const TPeriodSum in = PeriodTotal(days, period, TKind::In, at, monthOffset);
        const TPeriodSum out = PeriodTotal(days, period, TKind::Out, at, monthOffset);
        f.In = in.Sum;
        f.Out = out.Sum;
        usage.Damaged = usage.Damaged || in.Damaged || out.Damaged;
        return f;
    };
    usage.Today = figures(TPeriod::Today, now);
    usage.ThisWeek = figures(TPeriod::ThisWeek, now);
    usage.ThisMonth = figures(TPeriod::ThisMonth, now);
    usage.ThisYear = figures(TPeriod::ThisYear, now);
    // TDateTime counts days. floor gives this day's midnight, and subtracting whole numbers steps
    // back one day at a time, up to kLastDays days, today first. A day that is not a usable date
    // ends the list early.
    if (IsUsableDate(now)) {
        const TDateTime today = std::floor(now);
        for (int back = 0; back < kLastDays; ++back) {
            const TDateTime day = today - back;
            if (!IsUsableDate(day))
                break;
            // Passing a day's midnight as the time makes the Today total that day's total.
            usage.LastDays.push_back({DecodeDate(day), figures(TPeriod::Today, day)});
        }
    }
    return usage;
}

bool TUsageReport::Read(const QString& adapter) {
    TReportOptions options;
    options.Adapter = adapter;
    return Read(options);
}

// Clears every list and reads the clock once, so all the figures of one report refer to the same
// moment.
bool TUsageReport::Read(const TReportOptions& options) {
    options_ = options;
    adapters_.clear();
    errors_.clear();
    warnings_.clear();
    known_.clear();
    now_ = Now();
    // Read as it is on disk: a settings object made here never writes.
    TSettingsFile settings(DataFolder() + QStringLiteral("config.ini"));
    settings.SetReadOnly(true);
    // Both settings are held in range: the offset to 0..30, and the unit to 0..4 through
    // ClampUnit.
    monthOffset_ = std::clamp(settings.Read(Setting::monthoffset), 0, 30);
    unit_ = ClampUnit(settings.Read(Setting::preferredformat));

    const QString folder = DataFolder() + QStringLiteral("Logs/");
    const TFolderListing listing = ListFolder(folder);
    // A missing Logs folder is not an error. It leaves the key list empty, and the report simply
    // has no logs.
    if (!listing.Error.isEmpty() && !listing.Missing) {
        errors_.append(QStringLiteral("The folder %1 cannot be read: %2")
                           .arg(QDir::toNativeSeparators(folder), listing.Error));
        return false;
    }
    // Every log of the folder, by key; what is named like a log but is no file is told.
    QStringList keys;
    for (const QString& name : listing.Names) {
        // Keeps only names with something before ".dat", so a bare ".dat" is skipped. chopped(4)
        // then removes the extension: "eth0.dat" gives the key "eth0".
        if (!name.endsWith(QStringLiteral(".dat")) || name.size() <= 4)
            continue;
        if (!IsRegularFile(folder + name)) {
            warnings_.append(QStringLiteral("%1 is not a regular file and was left out")
                                 .arg(QDir::toNativeSeparators(folder + name)));
            continue;
        }
        keys.append(name.chopped(4));
    }

    const QList<TInterfaceRow> rows = GetInterfaceTable();
    // Every adapter the report knows: the machine's interfaces and the logs of others.
    struct TKnown {
        QString key;
        QString name;
    };
    std::vector<TKnown> known;
    // The machine's interfaces come first in table order, one entry per key, named by the
    // interface name or else the trimmed description. Logs of adapters the machine lacks follow,
    // with no name.
    for (const TInterfaceRow& row : rows) {
        const QString key = AdapterKey(row);
        if (std::none_of(known.begin(), known.end(), [&](const TKnown& k) { return k.key == key; }))
            known.push_back({key, row.Name.isEmpty() ? row.Description.trimmed() : row.Name});
    }
    for (const QString& key : keys)
        if (std::none_of(known.begin(), known.end(), [&](const TKnown& k) { return k.key == key; }))
            known.push_back({key, QString()});
    for (const TKnown& k : known)
        known_.append(k.name.isEmpty() ? k.key : QStringLiteral("%1 (%2)").arg(k.name, k.key));

    std::vector<TKnown> chosen;
    // List takes every known adapter, those without a log included. No adapter name takes every
    // log, and a name takes one adapter.
    if (options.List) {
        chosen = known;
    } else if (options.Adapter.isEmpty()) {
        for (const QString& key : keys)
            chosen.push_back({key, DescriptionOf(key, rows)});
    } else {
        // The exact key first; then a key or an interface name in any letter case.
        const QString& wanted = options.Adapter;
        auto match = [&](Qt::CaseSensitivity cs) -> const TKnown* {
            for (const TKnown& k : known)
                if (k.key.compare(wanted, cs) == 0)
                    return &k;
            for (const TKnown& k : known)
                if (!k.name.isEmpty() && k.name.compare(wanted, cs) == 0)
                    return &k;
            return nullptr;
        };
        // Within each pass, keys come before names. The order is therefore exact key, exact name,
        // key in any case, name in any case.
        const TKnown* found = match(Qt::CaseSensitive);
        if (!found)
            found = match(Qt::CaseInsensitive);
        if (!found) {
            errors_.append(QStringLiteral("There is no adapter %1. The adapters are: %2")
                               .arg(wanted, known_.isEmpty() ? QStringLiteral("none")
                                                             : known_.join(QStringLiteral(", "))));
            return false;
        }
        // A known adapter without a log fails as well, naming the folder that was searched.
        if (!keys.contains(found->key)) {
            errors_.append(QStringLiteral("There is no usage log of adapter %1 in %2")
                               .arg(wanted, QDir::toNativeSeparators(folder)));
            return false;
        }
        chosen.push_back({found->key, DescriptionOf(found->key, rows)});
    }

    for (const TKnown& k : chosen) {
        TAdapterUsage usage;
        usage.Key = k.key;
        usage.Description = k.name;
        usage.Logged = settings.PerformLogs(k.key);
        usage.HasLog = keys.contains(k.key);
        // An adapter listed without a log keeps default figures, with HasLog false.
        if (usage.HasLog) {
            try {
                const QString file = folder + k.key + QStringLiteral(".dat");
                const std::vector<TUsageRecord> days = TArchive::ReadRecords(file);
                Fill(usage, days, options);
                if (options.Table == TReportTable::Hours)
                    usage.Table = HourTable(ReadHours(file, options), options, now_);
            } catch (const EArchiveError& error) {
                errors_.append(error.Message());
                continue;
            }
        }
        adapters_.push_back(std::move(usage));
    }
    return errors_.isEmpty();
}

// Copies the period totals from Figures, builds the day series and its all-time sum, then the two
// running rows and the table asked for. Damaged ends true if either the totals or the series met a
// damaged record.
void TUsageReport::Fill(TAdapterUsage& usage, const std::vector<TUsageRecord>& days,
                        const TReportOptions& options) const {
    const TAdapterUsage figures = Figures(usage.Key, days, now_, monthOffset_);
    usage.Damaged = figures.Damaged;
    usage.Today = figures.Today;
    usage.ThisWeek = figures.ThisWeek;
    usage.ThisMonth = figures.ThisMonth;
    usage.ThisYear = figures.ThisYear;
    usage.LastDays = figures.LastDays;
    usage.Series = MakeDaySeries(days);
    usage.Damaged = usage.Damaged || usage.Series.Damaged;
    for (const auto& day : usage.Series.Days)
        usage.All += day.second;
    // A one-row Days table gives today's row, with its estimate, when the series holds today.
    TReportOptions one;
    one.Count = 1;
    one.Table = TReportTable::Days;
    const TUsageTable today = DayTable(usage.Series, one, now_, monthOffset_);
    if (!today.Rows.empty() && today.Rows.back().Running)
        usage.TodayRow = today.Rows.back();
    else
        usage.TodayRow = Running(std::floor(now_), std::floor(now_) + 1);
    one.Table = TReportTable::Months;
    const TUsageTable month = DayTable(usage.Series, one, now_, monthOffset_);
    if (!month.Rows.empty() && month.Rows.back().Running) {
        usage.MonthRow = month.Rows.back();
    } else {
        // Shifting back by the offset finds the calendar month that names the current usage month.
        // With offset 14, the 10th of a month shifts into the previous month, so the row runs from
        // that month's usage-month begin to the next one's.
        const QDate shifted = DecodeDate(std::floor(now_) - monthOffset_);
        const TDateTime begin = UsageMonthBegin(shifted.year(), shifted.month(), monthOffset_);
        const QDate next = shifted.addMonths(1);
        usage.MonthRow = Running(begin, UsageMonthBegin(next.year(), next.month(), monthOffset_));
    }
    // Summary needs no table, and an Hours table was already built in Read from the hours file.
    if (options.Table != TReportTable::Summary && options.Table != TReportTable::Hours)
        usage.Table = DayTable(usage.Series, options, now_, monthOffset_);
}

TUsageRow TUsageReport::Running(TDateTime begin, TDateTime end) const {
    TUsageRow row;
    row.Begin = begin;
    row.End = end;
    row.Running = true;
    // Seconds since the period began, from days times 86400. It is never negative: a begin after
    // now gives 0.
    row.Seconds = std::max(0.0, (now_ - begin) * 86400.0);
    return row;
}

std::vector<TUsageRecord> TUsageReport::ReadHours(const QString& logFile,
                                                  const TReportOptions& options) const {
    // Reads the hours of the days the table spans, up to the start of the day after the last one.
    const auto [first, last] = HourTableDays(options, now_);
    return THourLog::ReadRange(THourLog::PathOf(logFile), static_cast<TDateTime>(first),
                               static_cast<TDateTime>(last + 1));
}

QString TUsageReport::Text(bool bytes) const {
    return ReportText(*this, bytes);
}

// The flag is ignored: the JSON amounts are always whole bytes.
QByteArray TUsageReport::Json(bool) const {
    return ReportJson(*this);
}
