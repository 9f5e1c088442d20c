#pragma once

#include "seams/DateTime.h"
#include "usage/Archive.h"
#include "usage/UsageReportOptions.h"
#include "usage/UsageReportTables.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The units amounts are shown in: bytes, KB, MB, GB and TB, each 1024 times the one before.
inline constexpr int kUnitCount = 5;
// A stored unit choice (config.ini may hold anything) brought into the range offered.
int ClampUnit(int unit);
// "b", "KB", "MB", "GB" or "TB".
QString UnitLabel(int unit);
// The amount in the unit with two decimals in the user's number format, followed directly by the
// unit label: 12.50MB. Amounts of a trillion units or more are written in scientific notation.
QString FormatAmount(quint64 bytes, int unit);

struct TDayUsage {
    QDate Date;
    TUsageFigures Figures;
};

// The report's figures of one log.
struct TAdapterUsage {
    QString Key;
    QString Description; // the interface's name when this machine has it, else empty
    // A record whose date is not a day stopped a total; the figures hold what came before it.
    bool Damaged = false;
    TUsageFigures Today;
    TUsageFigures ThisWeek;
    TUsageFigures ThisMonth;
    TUsageFigures ThisYear;
    std::vector<TDayUsage> LastDays; // today first
    TUsageFigures All;
    // Whether config.ini lets the program record this adapter.
    bool Logged = true;
    bool HasLog = true;
    // The log's days, and the table the options ask for.
    TDaySeries Series;
    TUsageTable Table;
    // Today and the usage month, with their running time and projection.
    TUsageRow TodayRow;
    TUsageRow MonthRow;
};

// The usage totals of the logs in the data folder, for the terminal and for scripts. Reading
// writes nothing: no log is created or saved and config.ini is only read, so it is safe beside a
// running instance (which may be up to 24 seconds of traffic ahead of its files). The totals
// follow the same period rules as the data items of the display.
class TUsageReport {
public:
    static constexpr int kLastDays = 7;

    // The figures of one log's records at `now`.
    static TAdapterUsage Figures(const QString& key, const std::vector<TUsageRecord>& days,
                                 TDateTime now, int monthOffset);

    // Reads "monthoffset" and "preferredformat" from config.ini and every log of the data
    // folder, or only the log of `adapter` (an interface name or a key, in any letter case), at
    // the clock's current time. Returns false when the Logs folder or a log could not be read or
    // the named adapter is unknown or has no log (Errors() says which). Hours are read from the
    // hours files only for an hours table.
    bool Read(const QString& adapter = QString());
    bool Read(const TReportOptions& options);

    // A table per adapter: the four periods, then the last days, newest first; or the table the
    // options asked for. Amounts in the preferred unit, or in bytes.
    QString Text(bool bytes) const;
    // The same figures as a JSON document; amounts are whole bytes.
    QByteArray Json(bool bytes = true) const;

    const TReportOptions& Options() const { return options_; }
    TDateTime Time() const { return now_; }
    int MonthOffset() const { return monthOffset_; }
    const std::vector<TAdapterUsage>& Adapters() const { return adapters_; }
    const QStringList& Errors() const { return errors_; }
    // What was noticed but did not stop the report (a log that is not a file).
    const QStringList& Warnings() const { return warnings_; }
    // "name (key)" of every adapter the report knows, for a wrong --adapter.
    const QStringList& Known() const { return known_; }
    int Unit() const { return unit_; }

private:
    void Fill(TAdapterUsage& usage, const std::vector<TUsageRecord>& days,
              const TReportOptions& options) const;
    // A period holding now without any record.
    TUsageRow Running(TDateTime begin, TDateTime end) const;
    std::vector<TUsageRecord> ReadHours(const QString& logFile,
                                        const TReportOptions& options) const;

    TDateTime now_ = 0;
    int monthOffset_ = 0;
    int unit_ = 2;
    TReportOptions options_;
    std::vector<TAdapterUsage> adapters_;
    QStringList errors_;
    QStringList warnings_;
    QStringList known_;
};
