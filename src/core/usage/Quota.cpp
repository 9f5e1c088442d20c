/*
 * Reads and writes an adapter's data cap in the settings' quota section, and works out where the
 * cap stands within a usage month. ReadQuota parses each key on its own, so a missing or bad one
 * keeps its default. WriteQuota writes all the keys, or deletes them when there is no limit.
 * UsageMonthOf places a day in its offset month, and QuotaStatus derives what is left, the
 * percentage, a projection and a daily budget from it.
 */
#include "usage/Quota.h"

#include "config/SettingsFile.h"

#include <algorithm>

namespace {
const QString kDay = QStringLiteral(".day");
const QString kCount = QStringLiteral(".count");
const QString kThresholds = QStringLiteral(".thresholds");

QString Section() {
    return QString::fromLatin1(Quota::kSection);
}

// A byte count as typed: decimal digits only. False for anything else, a sign included.
bool ParseBytes(const QString& text, quint64& bytes) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    quint64 value = 0;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const quint64 digit = quint64(c.unicode() - '0');
        // Anything beyond the largest limit is that limit; no need to count further.
        value = std::min(TQuota::kMaxLimit, value * 10 + digit);
    }
    bytes = value;
    return true;
}

// A key of the section that names an adapter's limit (no suffix of ours).
bool IsLimitKey(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('.'));
}
} // namespace

QString Quota::CountText(int count) {
    switch (count) {
    case 0:
        return QStringLiteral("in");
    case 1:
        return QStringLiteral("out");
    // Any other code reads as "both".
    default:
        return QStringLiteral("both");
    }
}

QString Quota::ThresholdsText(const std::vector<int>& thresholds) {
    QStringList parts;
    for (const int t : thresholds)
        parts << QString::number(t);
    return parts.join(QLatin1Char(','));
}

bool Quota::ParseThresholds(const QString& text, std::vector<int>& thresholds) {
    const QStringList parts = text.split(QLatin1Char(','));
    // The part count is checked before duplicates are removed, so eleven copies of "80" are
    // refused. Empty text splits into one empty part, which fails toInt.
    if (parts.size() > TQuota::kMaxThresholds)
        return false;
    std::vector<int> values;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            return false;
        // Out-of-range values are clamped, not refused: "0,90,90,2000" becomes 1, 90 and 1000.
        values.push_back(std::clamp(value, 1, TQuota::kMaxThreshold));
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.empty())
        return false;
    thresholds = std::move(values);
    return true;
}

TQuota ReadQuota(const TSettingsFile& settings, const QString& key) {
    TQuota quota;
    if (key.isEmpty())
        return quota;
    const QString section = Section();
    quint64 bytes = 0;
    if (ParseBytes(settings.ReadString(section, key, QString()), bytes))
        quota.Limit = bytes;
    if (ParseBytes(settings.ReadString(section, key + kDay, QString()), bytes))
        quota.DayLimit = bytes;
    const QString count = settings.ReadString(section, key + kCount, QString()).trimmed();
    for (int kind = 0; kind < 3; ++kind)
        if (count.compare(Quota::CountText(kind), Qt::CaseInsensitive) == 0)
            quota.Count = kind;
    const QString thresholds = settings.ReadString(section, key + kThresholds, QString());
    if (!thresholds.trimmed().isEmpty())
        Quota::ParseThresholds(thresholds, quota.Thresholds);
    return quota;
}

bool WriteQuota(TSettingsFile& settings, const QString& key, const TQuota& quota) {
    const QString section = Section();
    if (!quota.Capped()) {
        bool ok = true;
        for (const QString& name : {key, key + kDay, key + kCount, key + kThresholds})
            if (settings.ValueExists(section, name))
                ok = settings.DeleteKey(section, name) && ok;
        return ok;
    }
    bool ok = settings.WriteString(section, key, QString::number(quota.Limit));
    if (quota.DayLimit > 0)
        ok = settings.WriteString(section, key + kDay, QString::number(quota.DayLimit)) && ok;
    else if (settings.ValueExists(section, key + kDay))
        ok = settings.DeleteKey(section, key + kDay) && ok;
    ok = settings.WriteString(section, key + kCount, Quota::CountText(quota.Count)) && ok;
    ok =
        settings.WriteString(section, key + kThresholds, Quota::ThresholdsText(quota.Thresholds)) &&
        ok;
    return ok;
}

QStringList CappedAdapters(const TSettingsFile& settings) {
    QStringList keys;
    for (const QString& name : settings.ReadSection(Section()))
        if (IsLimitKey(name) && !keys.contains(name) && ReadQuota(settings, name).Capped())
            keys << name;
    return keys;
}

TUsageMonth UsageMonthOf(const QDate& day, int monthOffset) {
    const int offset = std::clamp(monthOffset, 0, 30);
    // With offset 5 on day 3, the shift lands in the previous calendar month. The usage month then
    // runs from that month's day 6 to day 5 of the current one.
    const QDate shifted = day.addDays(-offset);
    const QDate calendar(shifted.year(), shifted.month(), 1);
    TUsageMonth month;
    month.First = calendar.addDays(offset);
    month.Last = calendar.addMonths(1).addDays(offset - 1);
    return month;
}

TQuotaStatus QuotaStatus(const TQuota& quota, quint64 usedThisMonth, quint64 usedToday,
                         TDateTime now, int monthOffset) {
    TQuotaStatus status;
    const QDate today = DecodeDate(now);
    status.Month = UsageMonthOf(today, monthOffset);
    status.Limit = quota.Limit;
    status.Used = usedThisMonth;
    status.UsedToday = usedToday;
    // Left stops at 0 and does not wrap once usage passes the limit.
    status.Left = usedThisMonth < quota.Limit ? quota.Limit - usedThisMonth : 0;
    status.Percent = quota.Limit > 0 ? double(usedThisMonth) * 100.0 / double(quota.Limit) : 0;
    // Today counts as elapsed. With the month starting on day 6 and today day 15, elapsed is 10,
    // so 4 GB used in a 30-day month projects to 12 GB.
    const qint64 elapsed = status.Month.First.daysTo(today) + 1;
    status.DaysLeft = int(today.daysTo(status.Month.Last)) + 1;
    status.Projected =
        elapsed > 0 ? double(usedThisMonth) * double(status.Month.Days()) / double(elapsed) : 0;
    status.DayBudget = status.DaysLeft > 0 ? double(status.Left) / status.DaysLeft : 0;
    return status;
}
