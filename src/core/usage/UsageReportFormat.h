#pragma once

#include "seams/DateTime.h"
#include "usage/Archive.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TUsageReport;

// The report as text for people: the summary of every adapter (today, this week, the usage
// month, this year, the last days), the table the options asked for, or the adapter list.
// Amounts in the report's preferred unit, or in bytes.
QString ReportText(const TUsageReport& report, bool bytes);
// The same as JSON for programs: a "jsonversion", whole byte counts exact to 2^64 - 1, times in
// ISO 8601 with their offset from UTC.
QByteArray ReportJson(const TUsageReport& report);
// One line per adapter of fields joined by ";", for scripts (the manual page names the fields).
QString ReportOneLine(const TUsageReport& report, bool bytes);

// The figures in the OpenMetrics text format (OpenMetrics.h).
QByteArray ReportOpenMetrics(const TUsageReport& report);

// A log's day records as CSV, in the order the log manager shows them (newest first): a header
// line "date,received,sent", then one line per day with its ISO 8601 date and whole bytes.
// Records whose date is not a day are left out.
QByteArray DaysCsv(const std::vector<TUsageRecord>& days);

// A local time as ISO 8601 with its offset from UTC: 2026-12-11T12:30:00+01:00.
QString IsoTimeWithOffset(TDateTime time);

// The version of the JSON layout; a layout that changes what a field means gets the next one.
inline constexpr int kReportJsonVersion = 1;
