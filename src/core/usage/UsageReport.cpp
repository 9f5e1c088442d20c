#include "usage/UsageReport.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "seams/Clock.h"
#include "seams/InterfaceTable.h"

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
const char* const kUnitLabels[kUnitCount] = {"b", "KB", "MB", "GB", "TB"};

double InUnit(quint64 bytes, int unit) {
    return static_cast<double>(bytes) / std::pow(1024.0, ClampUnit(unit));
}

QJsonValue JsonAmount(quint64 bytes, int unit, bool wholeBytes) {
    if (!wholeBytes)
        return InUnit(bytes, unit);
    if (bytes <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return static_cast<qint64>(bytes);
    return static_cast<double>(bytes);
}

QJsonObject JsonFigures(const TUsageFigures& f, int unit, bool wholeBytes) {
    return QJsonObject{{QStringLiteral("received"), JsonAmount(f.In, unit, wholeBytes)},
                       {QStringLiteral("sent"), JsonAmount(f.Out, unit, wholeBytes)},
                       {QStringLiteral("both"), JsonAmount(f.Both(), unit, wholeBytes)}};
}

// The first interface of this machine with the key, for a friendlier heading.
QString DescriptionOf(const QString& key, const QList<TInterfaceRow>& rows) {
    for (const TInterfaceRow& row : rows)
        if (PhysicalAddressText(row.PhysAddr) == key)
            return row.Description.trimmed();
    return {};
}

// Rows of cells set in columns: the first left-aligned, the others right-aligned, two blanks
// apart. An empty row is an empty line.
QString Columns(const std::vector<QStringList>& rows) {
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (widths.size() <= static_cast<size_t>(i))
                widths.push_back(0);
            widths[static_cast<size_t>(i)] =
                std::max(widths[static_cast<size_t>(i)], row[i].size());
        }
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const int width = static_cast<int>(widths[static_cast<size_t>(i)]);
            if (i == 0)
                line += row[i].leftJustified(width);
            else
                line += QStringLiteral("  ") + row[i].rightJustified(width);
        }
        qsizetype end = line.size(); // no blanks at the end of a line
        while (end > 0 && line[end - 1] == QLatin1Char(' '))
            --end;
        line.truncate(end);
        text += line;
        text += QLatin1Char('\n');
    }
    return text;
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
    auto figures = [&](int period, TDateTime at) {
        TUsageFigures f;
        const TPeriodSum in = PeriodTotal(days, period, KindIn, at, monthOffset);
        const TPeriodSum out = PeriodTotal(days, period, KindOut, at, monthOffset);
        f.In = in.Sum;
        f.Out = out.Sum;
        usage.Damaged = usage.Damaged || in.Damaged || out.Damaged;
        return f;
    };
    usage.Today = figures(Today, now);
    usage.ThisWeek = figures(ThisWeek, now);
    usage.ThisMonth = figures(ThisMonth, now);
    usage.ThisYear = figures(ThisYear, now);
    if (IsUsableDate(now)) {
        const TDateTime today = std::floor(now);
        for (int back = 0; back < kLastDays; ++back) {
            const TDateTime day = today - back;
            if (!IsUsableDate(day))
                break;
            usage.LastDays.push_back({DecodeDate(day), figures(Today, day)});
        }
    }
    return usage;
}

bool TUsageReport::Read(const QString& adapter) {
    adapters_.clear();
    errors_.clear();
    now_ = Now();
    // Read as it is on disk: a settings object made here never writes.
    const TSettingsFile settings(DataFolder() + QStringLiteral("config.ini"));
    monthOffset_ = std::clamp(settings.Read(Setting::monthoffset), 0, 30);
    unit_ = ClampUnit(settings.Read(Setting::preferredformat));

    const QString folder = DataFolder() + QStringLiteral("Logs/");
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
    QList<QFileInfo> chosen;
    if (adapter.isEmpty()) {
        chosen = files;
    } else {
        // The exact key first; a key typed in other letter case finds its log too.
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            for (const QFileInfo& file : files)
                if (file.completeBaseName().compare(adapter, cs) == 0) {
                    chosen.append(file);
                    break;
                }
            if (!chosen.isEmpty())
                break;
        }
        if (chosen.isEmpty()) {
            errors_.append(QStringLiteral("There is no usage log of adapter %1 in %2")
                               .arg(adapter, QDir::toNativeSeparators(folder)));
            return false;
        }
    }

    const QList<TInterfaceRow> rows = GetInterfaceTable();
    for (const QFileInfo& file : chosen) {
        try {
            const std::vector<TUsageRecord> days = TArchive::ReadRecords(file.filePath());
            TAdapterUsage usage = Figures(file.completeBaseName(), days, now_, monthOffset_);
            usage.Description = DescriptionOf(usage.Key, rows);
            adapters_.push_back(std::move(usage));
        } catch (const EArchiveError& error) {
            errors_.append(error.Message());
        }
    }
    return errors_.isEmpty();
}

QString TUsageReport::Text(bool bytes) const {
    const QLocale locale;
    QString text = QStringLiteral("Usage on %1, in %2; the usage month begins on day %3.\n")
                       .arg(locale.toString(DecodeDateTime(now_), QLocale::ShortFormat),
                            bytes ? QStringLiteral("bytes") : UnitLabel(unit_))
                       .arg(monthOffset_ + 1);
    if (adapters_.empty()) {
        if (errors_.isEmpty())
            text += QStringLiteral("\nNo usage logs in %1\n")
                        .arg(QDir::toNativeSeparators(DataFolder() + QStringLiteral("Logs/")));
        return text;
    }
    auto amount = [&](quint64 value) {
        return bytes ? QString::number(value) : FormatAmount(value, unit_);
    };
    auto row = [&](const QString& caption, const TUsageFigures& f) {
        return QStringList{caption, amount(f.In), amount(f.Out), amount(f.Both())};
    };
    for (const TAdapterUsage& usage : adapters_) {
        text += QLatin1Char('\n');
        text += usage.Description.isEmpty()
                    ? usage.Key
                    : QStringLiteral("%1 (%2)").arg(usage.Description, usage.Key);
        text += QLatin1Char('\n');
        if (usage.Damaged)
            text += QStringLiteral("This log holds a record whose date is not a day; the totals "
                                   "stop at that record.\n");
        std::vector<QStringList> rows;
        const QStringList header{QString(), QStringLiteral("Received"), QStringLiteral("Sent"),
                                 QStringLiteral("Both")};
        rows.push_back(header);
        rows.push_back(row(QStringLiteral("Today"), usage.Today));
        rows.push_back(row(QStringLiteral("This week"), usage.ThisWeek));
        rows.push_back(row(QStringLiteral("This month"), usage.ThisMonth));
        rows.push_back(row(QStringLiteral("This year"), usage.ThisYear));
        rows.push_back({});
        QStringList dayHeader = header;
        dayHeader[0] = QStringLiteral("Last %1 days").arg(kLastDays);
        rows.push_back(dayHeader);
        for (const TDayUsage& day : usage.LastDays)
            rows.push_back(row(locale.toString(day.Date, QStringLiteral("ddd ")) +
                                   locale.toString(day.Date, QLocale::ShortFormat),
                               day.Figures));
        text += Columns(rows);
    }
    return text;
}

QByteArray TUsageReport::Json(bool bytes) const {
    QJsonArray adapters;
    for (const TAdapterUsage& usage : adapters_) {
        QJsonArray days;
        for (const TDayUsage& day : usage.LastDays) {
            QJsonObject object = JsonFigures(day.Figures, unit_, bytes);
            object.insert(QStringLiteral("date"), day.Date.toString(Qt::ISODate));
            days.append(object);
        }
        adapters.append(QJsonObject{
            {QStringLiteral("key"), usage.Key},
            {QStringLiteral("description"), usage.Description},
            {QStringLiteral("damaged"), usage.Damaged},
            {QStringLiteral("today"), JsonFigures(usage.Today, unit_, bytes)},
            {QStringLiteral("thisWeek"), JsonFigures(usage.ThisWeek, unit_, bytes)},
            {QStringLiteral("thisMonth"), JsonFigures(usage.ThisMonth, unit_, bytes)},
            {QStringLiteral("thisYear"), JsonFigures(usage.ThisYear, unit_, bytes)},
            {QStringLiteral("lastDays"), days},
        });
    }
    QJsonObject report{
        {QStringLiteral("time"), DecodeDateTime(now_).toString(Qt::ISODate)},
        {QStringLiteral("unit"), bytes ? QStringLiteral("bytes") : UnitLabel(unit_)},
        {QStringLiteral("monthStartDay"), monthOffset_ + 1},
        {QStringLiteral("adapters"), adapters},
    };
    if (!errors_.isEmpty())
        report.insert(QStringLiteral("errors"), QJsonArray::fromStringList(errors_));
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}
