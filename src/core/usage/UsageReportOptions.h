#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What the usage report is asked to show.
enum class TReportTable { Summary, Hours, Days, Months, Years, Top, Range };
enum class TReportFormat { Text, Json, OneLine, OpenMetrics };

struct TReportOptions {
    TReportTable Table = TReportTable::Summary;
    TReportFormat Format = TReportFormat::Text;
    // Adapter name or key as typed; empty for every adapter.
    QString Adapter;
    // Rows of the table: the last N periods (Top: the N largest days); 0 for the default.
    int Count = 0;
    // The day of --hours; today when not given.
    std::optional<QDate> Day;
    // The range of the tables, both days included.
    std::optional<QDate> Begin;
    std::optional<QDate> End;
    bool Bytes = false;
    bool List = false;
    // Where each capped adapter stands against its cap, told by the exit status too.
    bool Alert = false;
};

// The outcome of reading the report's command line.
struct TReportCommandLine {
    TReportOptions Options;
    // Empty when the command line was understood; otherwise what was wrong with it.
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};

// Reads the report's options from the arguments after the program name ("--report" itself may be
// among them). Each option is one entry of a table in the source, so a new one is a new entry.
TReportCommandLine ParseReportOptions(const QStringList& arguments);

// A date of the command line: ISO 8601, "2026-12-01".
std::optional<QDate> ParseReportDate(const QString& text);

// The usage lines of the report, for standard error after a wrong command line.
QString ReportUsageText();

inline constexpr int kDefaultDays = 30;
inline constexpr int kDefaultMonths = 12;
inline constexpr int kDefaultTop = 10;
// More rows than any log holds (more days than 9999 years).
inline constexpr int kMaxCount = 4000000;
