/*
 * Builds the report's tables from log records. MakeDaySeries folds day records into an ascending
 * series of per-day sums, which DayTable turns into a single Range total, a Top list of the
 * largest days, or one row per day, usage month or year. HourTable instead lays out one row per
 * hour of a day or a range of days straight from hour records. Each row is then timed against
 * `now`, giving how much of its period has passed, its average rate and, while it is running, a
 * projection to its end. Dates are TDateTime day numbers, with the time of day as the fraction.
 */
#include "usage/UsageReportTables.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <map>

namespace {
constexpr double kSecondsPerDay = 86400.0;

qint64 DayOf(const QDate& date) {
    return static_cast<qint64>(EncodeDate(date));
}

// A kind of period: its number for a day, and the day it begins.
struct TPeriods {
    std::function<qint64(qint64 day)> IndexOf;
    std::function<qint64(qint64 index)> FirstDay;
    std::function<QDate(qint64 index)> Named;
};

TPeriods PeriodsOf(TReportTable kind, int monthOffset) {
    switch (kind) {
    case TReportTable::Months:
        // A usage month starts monthOffset days after the first of a month, so the day is shifted
        // back before taking its calendar month: with offset 14, March 10 maps to February's
        // index, and that row begins on February 15.
        return {[monthOffset](qint64 day) {
                    const QDate d = DecodeDate(static_cast<TDateTime>(day - monthOffset));
                    return static_cast<qint64>(d.year()) * 12 + d.month() - 1;
                },
                [monthOffset](qint64 index) {
                    return static_cast<qint64>(UsageMonthBegin(static_cast<int>(index / 12),
                                                               static_cast<int>(index % 12) + 1,
                                                               monthOffset));
                },
                [](qint64 index) {
                    // Rows are named by the calendar month they start in, not by their shifted
                    // first day.
                    return QDate(static_cast<int>(index / 12), static_cast<int>(index % 12) + 1, 1);
                }};
    case TReportTable::Years:
        return {[](qint64 day) {
                    return static_cast<qint64>(DecodeDate(static_cast<TDateTime>(day)).year());
                },
                [](qint64 index) { return DayOf(QDate(static_cast<int>(index), 1, 1)); },
                [](qint64 index) { return QDate(static_cast<int>(index), 1, 1); }};
    default:
        // Days, and any other kind, use the day number itself as the period index.
        return {[](qint64 day) { return day; }, [](qint64 index) { return index; },
                [](qint64 index) { return DecodeDate(static_cast<TDateTime>(index)); }};
    }
}

// Fills in how much of the row's period has passed at `now`, and the projection of a running one.
void Time(TUsageRow& row, TDateTime now) {
    const double length = (row.End - row.Begin) * kSecondsPerDay;
    if (now >= row.End) {
        row.Seconds = length;
    } else if (now < row.Begin) {
        row.Seconds = 0;
    } else {
        row.Running = true;
        // Example: a day row at 06:00 has Seconds 21600 of 86400, so scale is 4 and 1000 bytes so
        // far project to 4000.
        row.Seconds = (now - row.Begin) * kSecondsPerDay;
        // Under one second elapsed, the scale stays 1 instead of growing without bound.
        const double scale = row.Seconds >= 1.0 ? length / row.Seconds : 1.0;
        auto project = [scale](quint64 value) {
            const double projected = std::floor(static_cast<double>(value) * scale);
            // A projection too large for 64 bits is capped at the largest value.
            return projected >= 18446744073709551615.0 ? ~0ull : static_cast<quint64>(projected);
        };
        row.Estimate = {project(row.Figures.In), project(row.Figures.Out)};
    }
}

// Times every row, and sums them into a total over all their periods, which is never running.
void TimeRowsAndTotal(TUsageTable& table, TDateTime now) {
    // Needs at least one row, since front() and back() are read; both callers return before this
    // when they have none.
    for (TUsageRow& row : table.Rows) {
        Time(row, now);
        table.Total.Figures += row.Figures;
    }
    table.Total.Begin = table.Rows.front().Begin;
    table.Total.End = table.Rows.back().End;
    // The total is timed over the whole span from the first row's begin to the last row's end, so
    // its Seconds and rate cover only the part already passed.
    Time(table.Total, now);
    table.Total.Running = false;
}

// The days [first, last] as a row of figures summed from the series.
TUsageRow RangeRow(const TDaySeries& series, qint64 first, qint64 last, TDateTime now) {
    TUsageRow row;
    row.Begin = static_cast<TDateTime>(first);
    row.End = static_cast<TDateTime>(last + 1);
    const auto from =
        std::lower_bound(series.Days.begin(), series.Days.end(), first,
                         [](const auto& entry, qint64 day) { return entry.first < day; });
    for (auto it = from; it != series.Days.end() && it->first <= last; ++it)
        row.Figures += it->second;
    Time(row, now);
    return row;
}
} // namespace

quint64 TUsageRow::AverageRate() const {
    // Bytes per second of both directions together; a row less than one second old reports 0, not
    // a huge rate.
    if (Seconds < 1.0)
        return 0;
    return static_cast<quint64>(static_cast<double>(Figures.Both()) / Seconds);
}

TDateTime UsageMonthBegin(int year, int month, int monthOffset) {
    return EncodeDate(QDate(year, month, 1)) + monthOffset;
}

TDaySeries MakeDaySeries(const std::vector<TUsageRecord>& records) {
    TDaySeries series;
    std::map<qint64, TUsageFigures> days;
    for (const TUsageRecord& r : records) {
        if (!IsUsableDate(r.Date)) {
            series.Damaged = true;
            continue;
        }
        // Records on the same day, at any time in it, add into one entry.
        days[static_cast<qint64>(std::floor(r.Date))] += TUsageFigures{r.In, r.Out};
    }
    series.Days.assign(days.begin(), days.end());
    return series;
}

TUsageTable DayTable(const TDaySeries& series, const TReportOptions& options, TDateTime now,
                     int monthOffset) {
    TUsageTable table;
    table.Kind = options.Table;
    const qint64 today = static_cast<qint64>(std::floor(now));
    const qint64 begin = options.Begin ? DayOf(*options.Begin) : std::numeric_limits<qint64>::min();
    const qint64 end = options.End ? DayOf(*options.End) : std::numeric_limits<qint64>::max();
    // The Range table has no rows, only a total; an open begin or end falls back on the series,
    // and an end may reach today even past the last logged day.
    if (table.Kind == TReportTable::Range) {
        if (!series.Days.empty()) {
            const qint64 first = options.Begin ? begin : series.FirstDay();
            const qint64 last = options.End ? end : std::max(today, series.LastDay());
            table.Total = RangeRow(series, first, last, now);
        }
        return table;
    }
    if (series.Days.empty())
        return table;

    if (table.Kind == TReportTable::Top) {
        for (const auto& [day, figures] : series.Days)
            if (day >= begin && day <= end) {
                TUsageRow row;
                row.Begin = static_cast<TDateTime>(day);
                row.End = row.Begin + 1;
                row.Named = DecodeDate(row.Begin);
                row.Figures = figures;
                Time(row, now);
                table.Rows.push_back(row);
            }
        // Largest first by both directions; the stable sort keeps tied days in date order.
        std::stable_sort(table.Rows.begin(), table.Rows.end(),
                         [](const TUsageRow& a, const TUsageRow& b) {
                             return a.Figures.Both() > b.Figures.Both();
                         });
        const size_t count = static_cast<size_t>(options.Count > 0 ? options.Count : kDefaultTop);
        if (table.Rows.size() > count)
            table.Rows.resize(count);
        // The total spans the listed days, from the earliest to the day after the latest, but
        // its rate is over the time of those days alone (today's so far), not of the days
        // between them that are not listed.
        if (!table.Rows.empty()) {
            table.Total.Begin = table.Rows.front().Begin;
            table.Total.End = table.Rows.front().End;
        }
        for (const TUsageRow& row : table.Rows) {
            table.Total.Figures += row.Figures;
            // The total's Seconds add up only the listed days, so its average rate ignores the
            // unlisted days between them.
            table.Total.Seconds += row.Seconds;
            table.Total.Begin = std::min(table.Total.Begin, row.Begin);
            table.Total.End = std::max(table.Total.End, row.End);
        }
        return table;
    }

    const TPeriods periods = PeriodsOf(table.Kind, monthOffset);
    // The rows run from the first period to the last one asked for, but never before the log's
    // first day nor after the later of today and its last day.
    const qint64 lastDay = std::min(end, std::max(today, series.LastDay()));
    qint64 lastIndex = periods.IndexOf(lastDay);
    qint64 firstIndex = periods.IndexOf(std::max(begin, series.FirstDay()));
    // Without --begin the count trims the start: for Days with no count and today's index T, the
    // first row is T - 29; with --begin the count is ignored and Years shows every year.
    if (!options.Begin) {
        int count = options.Count;
        if (count <= 0)
            count = table.Kind == TReportTable::Days     ? kDefaultDays
                    : table.Kind == TReportTable::Months ? kDefaultMonths
                                                         : kMaxCount;
        firstIndex = std::max(firstIndex, lastIndex - count + 1);
    }
    if (lastIndex < firstIndex)
        return table;
    // There is one row per period even when no day falls in it, so quiet periods show as zeros.
    table.Rows.resize(static_cast<size_t>(lastIndex - firstIndex + 1));
    for (qint64 index = firstIndex; index <= lastIndex; ++index) {
        TUsageRow& row = table.Rows[static_cast<size_t>(index - firstIndex)];
        row.Begin = static_cast<TDateTime>(periods.FirstDay(index));
        row.End = static_cast<TDateTime>(periods.FirstDay(index + 1));
        row.Named = periods.Named(index);
    }
    // Days before --begin are left out even when their period begins earlier, so the first row may
    // hold only part of its period.
    const qint64 firstDay = std::max(begin, periods.FirstDay(firstIndex));
    for (const auto& [day, figures] : series.Days) {
        if (day < firstDay || day > lastDay)
            continue;
        const qint64 index = periods.IndexOf(day);
        if (index >= firstIndex && index <= lastIndex)
            table.Rows[static_cast<size_t>(index - firstIndex)].Figures += figures;
    }
    TimeRowsAndTotal(table, now);
    return table;
}

// With --hours DAY only that day is shown; a range missing its begin starts today, and one missing
// its end runs to today or its begin, whichever is later.
std::pair<qint64, qint64> HourTableDays(const TReportOptions& options, TDateTime now) {
    const qint64 today = static_cast<qint64>(std::floor(now));
    if (options.Day)
        return {DayOf(*options.Day), DayOf(*options.Day)};
    if (options.Begin || options.End) {
        const qint64 first = options.Begin ? DayOf(*options.Begin) : today;
        const qint64 last = options.End ? DayOf(*options.End) : std::max(first, today);
        return {first, last};
    }
    return {today, today};
}

TUsageTable HourTable(const std::vector<TUsageRecord>& hours, const TReportOptions& options,
                      TDateTime now) {
    TUsageTable table;
    table.Kind = TReportTable::Hours;
    const auto [first, last] = HourTableDays(options, now);
    // Whole hours since day 0; a stored hour start is a day number plus h/24.
    const qint64 firstHour = first * 24;
    const qint64 lastHour = last * 24 + 23;
    // A span of more than 401 days, or an end before the begin (an --end before today with no
    // --begin), gives an empty table.
    if (lastHour - firstHour >= 24 * 400 + 24 || lastHour < firstHour)
        return table;
    table.Rows.resize(static_cast<size_t>(lastHour - firstHour + 1));
    for (qint64 h = firstHour; h <= lastHour; ++h) {
        TUsageRow& row = table.Rows[static_cast<size_t>(h - firstHour)];
        row.Begin = static_cast<TDateTime>(h / 24) + static_cast<double>(h % 24) / 24.0;
        row.End = static_cast<TDateTime>((h + 1) / 24) + static_cast<double>((h + 1) % 24) / 24.0;
        row.Named = DecodeDate(static_cast<TDateTime>(h / 24));
    }
    // NoHours stays true unless some record lands inside the span.
    table.NoHours = true;
    for (const TUsageRecord& r : hours) {
        if (!IsUsableDate(r.Date))
            continue;
        // Rounding to the nearest hour lets a stored start like day + 13/24, which is not exact in
        // binary, still fall in hour 13.
        const qint64 h = std::llround(r.Date * 24.0);
        if (h < firstHour || h > lastHour)
            continue;
        table.Rows[static_cast<size_t>(h - firstHour)].Figures += TUsageFigures{r.In, r.Out};
        table.NoHours = false;
    }
    TimeRowsAndTotal(table, now);
    return table;
}
