#pragma once

#include "seams/DateTime.h"
#include "usage/UsagePeriod.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class TSettingsFile;

// A data cap of one adapter, kept in config.ini's section "quota" under the adapter key:
// "<key>" the limit per usage month in bytes, "<key>.day" a limit per day, "<key>.count" what
// counts (in, out or both) and "<key>.thresholds" the percentages that warn.
struct TQuota {
    // Larger limits are kept to this (a thousand pebibytes): far beyond any plan, yet safe to
    // multiply by a percentage in 64 bits.
    static constexpr quint64 kMaxLimit = quint64(1) << 60;
    static constexpr int kMaxThresholds = 10;
    static constexpr int kMaxThreshold = 1000;

    quint64 Limit = 0;    // bytes per usage month; 0: not capped
    quint64 DayLimit = 0; // bytes per day; 0: none
    int Count = 2;        // 0 received, 1 sent, 2 both (the log's kind codes)
    TKind Kind() const { return static_cast<TKind>(Count); }
    std::vector<int> Thresholds{80, 90, 100}; // ascending, each 1 to kMaxThreshold

    bool Capped() const { return Limit > 0; }
    bool operator==(const TQuota&) const = default;
};

namespace Quota {
inline constexpr const char* kSection = "quota";
// The texts of the count key, by kind code.
QString CountText(int count);
// "80,90,100".
QString ThresholdsText(const std::vector<int>& thresholds);
// A list of percentages as typed: each kept to 1 to kMaxThreshold, sorted, each once. False,
// with `thresholds` untouched, when the text is not such a list.
bool ParseThresholds(const QString& text, std::vector<int>& thresholds);
} // namespace Quota

// The cap of an adapter as config.ini holds it; a bad value is ignored and its default kept.
TQuota ReadQuota(const TSettingsFile& settings, const QString& key);
// Stores the cap's four keys; a limit of 0 removes them. What the warnings remember is kept.
[[nodiscard]] bool WriteQuota(TSettingsFile& settings, const QString& key, const TQuota& quota);
// The adapter keys that have a limit, in file order.
QStringList CappedAdapters(const TSettingsFile& settings);

// The usage month holding a day: it begins on day monthOffset + 1 of a calendar month, counted
// as a plain shift of days (the same rule as the month totals).
struct TUsageMonth {
    QDate First;
    QDate Last;
    int Days() const { return int(First.daysTo(Last)) + 1; }
};
TUsageMonth UsageMonthOf(const QDate& day, int monthOffset);

// Where a capped adapter stands at one moment of its usage month.
struct TQuotaStatus {
    quint64 Limit = 0;
    quint64 Used = 0;      // this usage month, of the counted kind
    quint64 Left = 0;      // 0 once the limit is reached
    double Percent = 0;    // Used of Limit
    double Projected = 0;  // bytes at the month's end if the days to come go as the days so far
    double DayBudget = 0;  // Left spread over the days left, today included
    int DaysLeft = 0;      // today included
    quint64 UsedToday = 0; // of the counted kind
    TUsageMonth Month;
};

// The days elapsed count today as a whole day, so the projection does not leap at midnight.
TQuotaStatus QuotaStatus(const TQuota& quota, quint64 usedThisMonth, quint64 usedToday,
                         TDateTime now, int monthOffset);
