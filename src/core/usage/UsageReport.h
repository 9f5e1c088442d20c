#pragma once

#include "seams/DateTime.h"
#include "usage/Archive.h"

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

struct TUsageFigures {
    quint64 In = 0;
    quint64 Out = 0;
    quint64 Both() const { return In + Out; }
};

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
    // folder, or only the log of `adapter`, at the clock's current time. Returns false when a
    // log could not be read or the named adapter has no log (Errors() says which).
    bool Read(const QString& adapter = QString());

    // A table per adapter: the four periods, then the last days, newest first.
    QString Text(bool bytes) const;
    // The same figures as a JSON document; amounts are numbers in the unit, or whole bytes.
    QByteArray Json(bool bytes) const;

    const std::vector<TAdapterUsage>& Adapters() const { return adapters_; }
    const QStringList& Errors() const { return errors_; }
    int Unit() const { return unit_; }

private:
    TDateTime now_ = 0;
    int monthOffset_ = 0;
    int unit_ = 2;
    std::vector<TAdapterUsage> adapters_;
    QStringList errors_;
};
