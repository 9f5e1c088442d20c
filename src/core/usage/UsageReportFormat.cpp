/*
 * Turns a filled usage report into its output forms: aligned text tables, a JSON document, a
 * semicolon-separated line per adapter, OpenMetrics text and a CSV of days. ReportText chooses
 * between the adapter list, the summary and a table per adapter from the report's options.
 * ReportJson builds a TJson tree with the same choices and writes it by hand, so byte counts keep
 * all 64 bits. TAmounts carries the choice of bytes or unit through every amount and rate, and
 * Label names a row's period the same way for text and JSON. Every function only reads the report.
 */
#include "usage/UsageReportFormat.h"

#include "config/DataFolder.h"
#include "usage/OpenMetrics.h"
#include "usage/UsageReport.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// Rows of cells set in columns: the first left-aligned, the others right-aligned, two blanks
// apart. An empty row is an empty line.
QString Columns(const std::vector<QStringList>& rows) {
    // Widths are kept per column index over all rows. Rows may differ in length, and a shorter row
    // adds nothing to the columns it lacks.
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
            // The first column is padded on the right, the others on the left, so numbers line up
            // on their last digit.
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

QString Heading(const TAdapterUsage& usage) {
    return usage.Description.isEmpty()
               ? usage.Key
               : QStringLiteral("%1 (%2)").arg(usage.Description, usage.Key);
}

QString DayText(TDateTime day) {
    return DecodeDate(day).toString(Qt::ISODate);
}

// What names a row's period in a table.
QString Label(const TUsageRow& row, TReportTable kind, bool oneDay) {
    // Half a second, 1/172800 of a day, is added before decoding, so a begin stored a hair below
    // the full hour still shows that hour.
    const QDateTime begin = DecodeDateTime(row.Begin + 1.0 / 172800.0); // the hour, not rounding
    switch (kind) {
    case TReportTable::Hours:
        // A table of 24 rows or fewer shows only the hour; longer ones add the date.
        return begin.toString(oneDay ? QStringLiteral("HH:00")
                                     : QStringLiteral("yyyy-MM-dd HH:00"));
    case TReportTable::Months:
        // Months and years are named from the row's Named date rather than its begin, since with a
        // month offset a usage month begins inside a calendar month.
        return row.Named.toString(QStringLiteral("yyyy-MM"));
    case TReportTable::Years:
        return row.Named.toString(QStringLiteral("yyyy"));
    default:
        // Days, Top and any other kind read as the ISO date and the short weekday name. The C
        // locale keeps that name in English whatever the user's language.
        return begin.date().toString(Qt::ISODate) + QLatin1Char(' ') +
               QLocale::c().dayName(begin.date().dayOfWeek(), QLocale::ShortFormat);
    }
}

QString TableTitle(TReportTable kind) {
    switch (kind) {
    case TReportTable::Hours:
        return QStringLiteral("Hour");
    case TReportTable::Days:
        return QStringLiteral("Day");
    case TReportTable::Months:
        return QStringLiteral("Usage month");
    case TReportTable::Years:
        return QStringLiteral("Year");
    case TReportTable::Top:
        return QStringLiteral("Largest days");
    default:
        return QStringLiteral("Range");
    }
}

// The member name ReportJson gives the rows of a table of this kind.
QString JsonName(TReportTable kind) {
    switch (kind) {
    case TReportTable::Hours:
        return QStringLiteral("hours");
    case TReportTable::Days:
        return QStringLiteral("days");
    case TReportTable::Months:
        return QStringLiteral("months");
    case TReportTable::Years:
        return QStringLiteral("years");
    case TReportTable::Top:
        return QStringLiteral("top");
    default:
        return QStringLiteral("range");
    }
}

class TAmounts {
public:
    // With bytes, every amount and rate is a plain byte count. Otherwise amounts use the preferred
    // unit and rates choose their own.
    TAmounts(bool bytes, int unit) : bytes_(bytes), unit_(unit) {}
    QString Amount(quint64 value) const {
        return bytes_ ? QString::number(value) : FormatAmount(value, unit_);
    }
    // A rate in the largest unit that keeps it at 1 or more: a month's average in the unit of the
    // amounts would mostly read 0.00.
    QString Rate(quint64 perSecond) const {
        if (bytes_)
            return QString::number(perSecond) + QStringLiteral("/s");
        int unit = 0;
        // Climbs while the rate reaches the next unit's power of 1024. 3 000 000 B/s passes 1024
        // and 1 048 576 but not 1 073 741 824, so it shows as 2.86MB/s.
        while (unit + 1 < kUnitCount && perSecond >= (1ull << (10 * (unit + 1))))
            ++unit;
        return FormatAmount(perSecond, unit) + QStringLiteral("/s");
    }
    QStringList Row(const QString& caption, const TUsageFigures& f) const {
        // Four cells: the caption, then received, sent and both.
        return {caption, Amount(f.In), Amount(f.Out), Amount(f.Both())};
    }
    QStringList Row(const QString& caption, const TUsageRow& row) const {
        // The table form adds a fifth cell, the row's average rate.
        return Row(caption, row.Figures) << Rate(row.AverageRate());
    }

private:
    bool bytes_;
    int unit_;
};

// The four period totals, an empty line, then a header for the last days and one row per day,
// labelled with the locale's short weekday and short date.
QString SummaryText(const TAdapterUsage& usage, const TAmounts& amounts) {
    const QLocale locale;
    std::vector<QStringList> rows;
    const QStringList header{QString(), QStringLiteral("Received"), QStringLiteral("Sent"),
                             QStringLiteral("Both")};
    rows.push_back(header);
    rows.push_back(amounts.Row(QStringLiteral("Today"), usage.Today));
    rows.push_back(amounts.Row(QStringLiteral("This week"), usage.ThisWeek));
    rows.push_back(amounts.Row(QStringLiteral("This month"), usage.ThisMonth));
    rows.push_back(amounts.Row(QStringLiteral("This year"), usage.ThisYear));
    rows.push_back({});
    QStringList dayHeader = header;
    dayHeader[0] = QStringLiteral("Last %1 days").arg(TUsageReport::kLastDays);
    rows.push_back(dayHeader);
    for (const TDayUsage& day : usage.LastDays)
        rows.push_back(amounts.Row(locale.toString(day.Date, QStringLiteral("ddd ")) +
                                       locale.toString(day.Date, QLocale::ShortFormat),
                                   day.Figures));
    return Columns(rows);
}

QString TableText(const TUsageTable& table, const TAmounts& amounts) {
    std::vector<QStringList> rows;
    const QStringList header{TableTitle(table.Kind), QStringLiteral("Received"),
                             QStringLiteral("Sent"), QStringLiteral("Total"),
                             QStringLiteral("Average rate")};
    // A range is a single row from its first day to the day before End, because End is the
    // exclusive end of the range.
    if (table.Kind == TReportTable::Range) {
        rows.push_back(header);
        rows.push_back(amounts.Row(DayText(table.Total.Begin) + QStringLiteral(" to ") +
                                       DayText(table.Total.End - 1),
                                   table.Total));
        return Columns(rows);
    }
    if (table.Rows.empty())
        return QStringLiteral("No records.\n");
    // Twenty-four rows or fewer are taken for one day's hours, so hour labels drop the date.
    // ReportJson makes the same test.
    const bool oneDay = table.Rows.size() <= 24;
    rows.push_back(header);
    const TUsageRow* running = nullptr;
    for (const TUsageRow& row : table.Rows) {
        rows.push_back(amounts.Row(Label(row, table.Kind, oneDay), row));
        // The estimate row is for the last running row in the table; a Top table never gets one.
        if (row.Running && table.Kind != TReportTable::Top)
            running = &row;
    }
    rows.push_back({});
    if (running) {
        QStringList estimate = amounts.Row(
            QStringLiteral("Estimated ") + Label(*running, table.Kind, oneDay), running->Estimate);
        rows.push_back(estimate);
    }
    rows.push_back(amounts.Row(QStringLiteral("Total"), table.Total));
    QString text = Columns(rows);
    if (table.NoHours)
        text += QStringLiteral("The hours file holds no hours of these days (it keeps the last "
                               "400 days since hours are kept).\n");
    return text;
}

// One row per adapter, with a dash for a missing description or missing days.
QString ListText(const TUsageReport& report) {
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("Interface"), QStringLiteral("Key"), QStringLiteral("Logged"),
                    QStringLiteral("First day"), QStringLiteral("Last day")});
    for (const TAdapterUsage& usage : report.Adapters()) {
        const bool days = !usage.Series.Days.empty();
        rows.push_back({usage.Description.isEmpty() ? QStringLiteral("-") : usage.Description,
                        usage.Key, usage.Logged ? QStringLiteral("yes") : QStringLiteral("no"),
                        days ? DayText(usage.Series.FirstDay()) : QStringLiteral("-"),
                        days ? DayText(usage.Series.LastDay()) : QStringLiteral("-")});
    }
    // Left-aligned throughout: names and keys read better that way.
    QString text;
    // Five widths, one for each header cell, each set to the longest cell of its column; unlike
    // Columns, every cell is left-aligned.
    std::vector<qsizetype> widths(5, 0);
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[static_cast<size_t>(i)] =
                std::max(widths[static_cast<size_t>(i)], row[i].size());
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += (i ? QStringLiteral("  ") : QString()) +
                    row[i].leftJustified(static_cast<int>(widths[static_cast<size_t>(i)]));
        // trimmed drops the padding after the last column, and also any blanks before the first.
        text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

// A small JSON writer: Qt's JSON values hold integers only up to 2^63 and doubles only exactly
// up to 2^53, and byte counts reach 2^64 - 1.
struct TJson {
    // kind starts as Raw. It becomes Object on the first Add or Insert and Array on Append. A
    // container that may stay empty must be given its kind directly, so it is written as {} or []
    // rather than as an empty raw value.
    enum Kind { Object, Array, Raw } kind = Raw;
    QByteArray raw;
    // An object's member names; its values are the items, in the same order. (A pair of a name
    // and a TJson would need TJson complete inside its own definition.)
    std::vector<QByteArray> keys;
    std::vector<TJson> items;

    // Numbers are written as text, so a count up to 2^64 - 1 keeps every digit.
    static TJson Number(quint64 value) { return {Raw, QByteArray::number(value), {}, {}}; }
    static TJson Integer(qint64 value) { return {Raw, QByteArray::number(value), {}, {}}; }
    static TJson Bool(bool value) { return {Raw, value ? "true" : "false", {}, {}}; }
    static TJson String(const QString& text) {
        QByteArray out = "\"";
        for (const char c : text.toUtf8()) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\')
                out += '\\', out += c;
            else if (u < 0x20)
                out += "\\u00" + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                out += c;
        }
        return {Raw, out + '"', {}, {}};
    }
    TJson& Add(const char* key, TJson value) { return Insert(keys.size(), key, std::move(value)); }
    // Inserts into keys and items at the same index, which keeps the two vectors parallel. Add is
    // Insert at the end.
    TJson& Insert(size_t at, const char* key, TJson value) {
        kind = Object;
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), QByteArray(key));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
        return *this;
    }
    TJson& Append(TJson value) {
        kind = Array;
        items.push_back(std::move(value));
        return *this;
    }
    // Each level indents four spaces more. Members and elements each go on their own line with
    // commas between them, and a container closes at its parent's indent.
    void Write(QByteArray& out, int indent) const {
        const QByteArray inner(indent + 4, ' ');
        if (kind == Raw) {
            out += raw;
        } else if (kind == Object) {
            if (keys.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            for (size_t i = 0; i < keys.size(); ++i) {
                out += inner + '"' + keys[i] + "\": ";
                items[i].Write(out, indent + 4);
                out += i + 1 < keys.size() ? ",\n" : "\n";
            }
            out += QByteArray(indent, ' ') + '}';
        } else {
            if (items.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            for (size_t i = 0; i < items.size(); ++i) {
                out += inner;
                items[i].Write(out, indent + 4);
                out += i + 1 < items.size() ? ",\n" : "\n";
            }
            out += QByteArray(indent, ' ') + ']';
        }
    }
};

// The three totals of one set of figures, in the order received, sent, total.
TJson Figures(const TUsageFigures& f) {
    TJson json;
    json.kind = TJson::Object;
    json.Add("received", TJson::Number(f.In))
        .Add("sent", TJson::Number(f.Out))
        .Add("total", TJson::Number(f.Both()));
    return json;
}

// Starts from the figures, then inserts period, begin and end at the front. The members read
// period, begin, end, received, sent, total, averageRate and, for a running row, estimated. A
// range has no period, so begin and end go to indexes 0 and 1.
TJson Row(const TUsageRow& row, TReportTable kind, bool oneDay) {
    TJson json = Figures(row.Figures);
    json.Add("averageRate", TJson::Number(row.AverageRate()));
    // The period is the text label cut at its first blank, so a day loses its weekday. The hours
    // of a longer table keep both date and hour.
    if (kind != TReportTable::Range)
        json.Insert(
            0, "period",
            TJson::String(Label(row, kind, oneDay)
                              .section(' ', 0, kind == TReportTable::Hours && !oneDay ? 1 : 0)));
    json.Insert(kind != TReportTable::Range ? 1 : 0, "begin",
                TJson::String(IsoTimeWithOffset(row.Begin)));
    json.Insert(kind != TReportTable::Range ? 2 : 1, "end",
                TJson::String(IsoTimeWithOffset(row.End)));
    if (row.Running && kind != TReportTable::Top && kind != TReportTable::Range)
        json.Add("estimated", Figures(row.Estimate));
    return json;
}
} // namespace

QString IsoTimeWithOffset(TDateTime time) {
    // Local time with its UTC offset as ±HH:MM. An offset of -19800 seconds is 330 minutes and
    // gives -05:30.
    const QDateTime local = DecodeDateTime(time);
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString ReportText(const TUsageReport& report, bool bytes) {
    const TReportOptions& options = report.Options();
    // The list form skips the usage header and the tables altogether.
    if (options.List)
        return ListText(report);
    const QLocale locale;
    // The header states the day the usage month begins, one more than the stored offset: offset 0
    // is day 1.
    QString text = QStringLiteral("Usage on %1, in %2; the usage month begins on day %3.\n")
                       .arg(locale.toString(DecodeDateTime(report.Time()), QLocale::ShortFormat),
                            bytes ? QStringLiteral("bytes") : UnitLabel(report.Unit()))
                       .arg(report.MonthOffset() + 1);
    if (report.Adapters().empty()) {
        // The "No usage logs" note is given only when nothing failed; otherwise the errors account
        // for the empty report.
        if (report.Errors().isEmpty())
            text += QStringLiteral("\nNo usage logs in %1\n")
                        .arg(QDir::toNativeSeparators(DataFolder() + QStringLiteral("Logs/")));
        return text;
    }
    const TAmounts amounts(bytes, report.Unit());
    for (const TAdapterUsage& usage : report.Adapters()) {
        text += QLatin1Char('\n') + Heading(usage) + QLatin1Char('\n');
        // The note comes before the adapter's figures, which stop at the damaged record.
        if (usage.Damaged)
            text += QStringLiteral("This log holds a record whose date is not a day; the totals "
                                   "stop at that record.\n");
        text += options.Table == TReportTable::Summary ? SummaryText(usage, amounts)
                                                       : TableText(usage.Table, amounts);
    }
    return text;
}

QByteArray ReportJson(const TUsageReport& report) {
    const TReportOptions& options = report.Options();
    TJson root;
    // The JSON always counts in bytes whatever the preferred unit, and "unit" says so.
    root.Add("jsonversion", TJson::Integer(kReportJsonVersion))
        .Add("time", TJson::String(IsoTimeWithOffset(report.Time())))
        .Add("unit", TJson::String(QStringLiteral("bytes")))
        .Add("monthStartDay", TJson::Integer(report.MonthOffset() + 1));
    TJson adapters;
    adapters.kind = TJson::Array;
    for (const TAdapterUsage& usage : report.Adapters()) {
        TJson adapter;
        adapter.Add("key", TJson::String(usage.Key))
            .Add("description", TJson::String(usage.Description))
            .Add("logged", TJson::Bool(usage.Logged))
            .Add("damaged", TJson::Bool(usage.Damaged));
        const bool days = !usage.Series.Days.empty();
        // With an empty series, the first and last days are written as a raw null token.
        adapter.Add("firstDay", days ? TJson::String(DayText(usage.Series.FirstDay()))
                                     : TJson{TJson::Raw, "null", {}, {}});
        adapter.Add("lastDay", days ? TJson::String(DayText(usage.Series.LastDay()))
                                    : TJson{TJson::Raw, "null", {}, {}});
        // The list form stops at the adapter's identity, its logging flag and its first and last
        // days.
        if (!options.List) {
            if (options.Table == TReportTable::Summary) {
                adapter.Add("today", Figures(usage.Today))
                    .Add("thisWeek", Figures(usage.ThisWeek))
                    .Add("thisMonth", Figures(usage.ThisMonth))
                    .Add("thisYear", Figures(usage.ThisYear))
                    .Add("allDays", Figures(usage.All));
                TJson last;
                last.kind = TJson::Array;
                for (const TDayUsage& day : usage.LastDays)
                    last.Append(TJson(Figures(day.Figures))
                                    .Add("date", TJson::String(day.Date.toString(Qt::ISODate))));
                adapter.Add("lastDays", last);
            } else if (options.Table == TReportTable::Range) {
                adapter.Add("range", Row(usage.Table.Total, TReportTable::Range, false));
            } else {
                const bool oneDay = usage.Table.Rows.size() <= 24;
                TJson rows;
                rows.kind = TJson::Array;
                for (const TUsageRow& row : usage.Table.Rows)
                    rows.Append(Row(row, usage.Table.Kind, oneDay));
                // The rows' member is named after the table kind. A total follows only when there
                // are rows.
                adapter.Add(JsonName(usage.Table.Kind).toLatin1().constData(), rows);
                if (!usage.Table.Rows.empty())
                    adapter.Add("total", Row(usage.Table.Total, TReportTable::Range, false));
            }
        }
        adapters.Append(adapter);
    }
    root.Add("adapters", adapters);
    // Errors and then warnings are added, each only when it has entries.
    for (const auto& [name, list] :
         {std::pair{"errors", &report.Errors()}, std::pair{"warnings", &report.Warnings()}}) {
        if (list->isEmpty())
            continue;
        TJson texts;
        texts.kind = TJson::Array;
        for (const QString& text : *list)
            texts.Append(TJson::String(text));
        root.Add(name, texts);
    }
    QByteArray out;
    root.Write(out, 0);
    return out + '\n';
}

// One line per adapter, seventeen fields joined by ';'. They are the JSON version, the description
// and the key; today's begin, figures and rate; the usage month's begin, figures, rate and
// estimated total; then the all-time figures. Amounts follow the bytes choice.
QString ReportOneLine(const TUsageReport& report, bool bytes) {
    const TAmounts amounts(bytes, report.Unit());
    QString text;
    for (const TAdapterUsage& usage : report.Adapters()) {
        const TUsageRow& today = usage.TodayRow;
        const TUsageRow& month = usage.MonthRow;
        const QStringList fields{
            QString::number(kReportJsonVersion),
            usage.Description,
            usage.Key,
            DayText(today.Begin),
            amounts.Amount(today.Figures.In),
            amounts.Amount(today.Figures.Out),
            amounts.Amount(today.Figures.Both()),
            amounts.Rate(today.AverageRate()),
            DayText(month.Begin),
            amounts.Amount(month.Figures.In),
            amounts.Amount(month.Figures.Out),
            amounts.Amount(month.Figures.Both()),
            amounts.Rate(month.AverageRate()),
            amounts.Amount(month.Estimate.Both()),
            amounts.Amount(usage.All.In),
            amounts.Amount(usage.All.Out),
            amounts.Amount(usage.All.Both()),
        };
        text += fields.join(QLatin1Char(';')) + QLatin1Char('\n');
    }
    return text;
}

// Passes on the all-time, today and usage-month totals of each adapter. First is set only when the
// series has days.
QByteArray ReportOpenMetrics(const TUsageReport& report) {
    std::vector<TMetricsAdapter> adapters;
    for (const TAdapterUsage& usage : report.Adapters()) {
        TMetricsAdapter a;
        a.Key = usage.Key;
        a.Interface = usage.Description;
        a.All = usage.All;
        if (!usage.Series.Days.empty())
            a.First = DecodeDate(static_cast<TDateTime>(usage.Series.FirstDay()));
        a.Today = usage.Today;
        a.UsageMonth = usage.ThisMonth;
        adapters.push_back(a);
    }
    return OpenMetricsText(adapters);
}

// Rows run from the last record of the vector to the first, one CSV line each with CRLF endings.
// Records whose date is not usable are skipped.
QByteArray DaysCsv(const std::vector<TUsageRecord>& days) {
    QByteArray csv = "date,received,sent\r\n";
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        if (!IsUsableDate(it->Date))
            continue;
        csv += DecodeDate(it->Date).toString(Qt::ISODate).toLatin1() + ',' +
               QByteArray::number(it->In) + ',' + QByteArray::number(it->Out) + "\r\n";
    }
    return csv;
}
