#pragma once

#include "seams/DateTime.h"
#include "usage/Archive.h"
#include "usage/UsageReportOptions.h"

#include <QDate>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

struct TUsageFigures {
    quint64 In = 0;
    quint64 Out = 0;
    quint64 Both() const { return In + Out; }
    TUsageFigures& operator+=(const TUsageFigures& other) {
        In += other.In;
        Out += other.Out;
        return *this;
    }
};

// A log's days, in date order, one entry per day (records of the same day added together). A
// record whose date no calendar holds is left out and marks the log damaged.
struct TDaySeries {
    std::vector<std::pair<qint64, TUsageFigures>> Days; // day number, figures
    bool Damaged = false;
    qint64 FirstDay() const { return Days.front().first; }
    qint64 LastDay() const { return Days.back().first; }
};
TDaySeries MakeDaySeries(const std::vector<TUsageRecord>& records);

// One row of a table: a period and its traffic.
struct TUsageRow {
    TDateTime Begin = 0; // the period's first instant
    TDateTime End = 0;   // the first instant after it
    // The calendar day, month (its first day) or year (its first day) that names the period: a
    // usage month is named after the month it would be without the offset.
    QDate Named;
    TUsageFigures Figures;
    // Seconds of the period that have passed: all of it for a past period, none for a future one.
    double Seconds = 0;
    // The period holding now; Estimate projects its figures linearly over the whole period.
    bool Running = false;
    TUsageFigures Estimate;
    // Both directions together per second passed, rounded down; 0 when no time passed.
    quint64 AverageRate() const;
};

struct TUsageTable {
    TReportTable Kind = TReportTable::Days;
    std::vector<TUsageRow> Rows; // oldest first; Top: largest first
    // The sum over the rows' periods (for a range: over the range).
    TUsageRow Total;
    // Hours only: the hours file had no records for these days.
    bool NoHours = false;
};

// The periods of a usage month that begins `monthOffset` days after the first: the usage month
// of a day is the calendar month of the day moved back by the offset.
TDateTime UsageMonthBegin(int year, int month, int monthOffset);

// The tables of one log at `now`, as the options ask (Days, Months, Years, Top or Range).
TUsageTable DayTable(const TDaySeries& series, const TReportOptions& options, TDateTime now,
                     int monthOffset);
// The hours of a day, or of the days of the options' range, from hour records (each dated at its
// hour's start, as the hours file keeps them).
TUsageTable HourTable(const std::vector<TUsageRecord>& hours, const TReportOptions& options,
                      TDateTime now);
// The first and the last day of the hours an hours table shows: the options' day or range.
std::pair<qint64, qint64> HourTableDays(const TReportOptions& options, TDateTime now);
