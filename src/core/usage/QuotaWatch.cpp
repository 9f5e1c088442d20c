/*
 * Turns the status of each cap into one-time warnings. Check asks the status source for an
 * adapter's cap and compares its percentage with the thresholds and its projection with the limit.
 * Anything new is told on standard error and through the notifications seam. What has been told in
 * each period is kept as a TTold record, stored as text in the quota section of the settings: it
 * is read before a check and written back after it. Repeated calls and restarts therefore stay
 * silent until a new period or a raised limit rearms the warnings. CheckAll runs Check over each
 * capped adapter and adds up the warnings.
 */
#include "usage/QuotaWatch.h"

#include "config/SettingsFile.h"
#include "seams/Notifications.h"

#include <QDebug>
#include <QLocale>

namespace {
const QString kTitle = QStringLiteral("Meterlyn: data cap");

// What was told in one period: "<first day>;<limit>;<highest threshold>;<projection told>".
struct TTold {
    QDate Period;
    quint64 Limit = 0;
    int Highest = 0;
    bool Projection = false;

    // The fields are joined with ';' in the order Parse expects, and Projection is written as 1 or
    // 0.
    QString Text() const {
        return QStringLiteral("%1;%2;%3;%4")
            .arg(Period.toString(Qt::ISODate))
            .arg(Limit)
            .arg(Highest)
            .arg(Projection ? 1 : 0);
    }
    // Anything unreadable counts as nothing told.
    static TTold Parse(const QString& text) {
        TTold told;
        const QStringList parts = text.split(QLatin1Char(';'));
        // Any other field count, a bad date, a non-number or a negative highest threshold returns
        // the default record: no period, limit 0, nothing told.
        if (parts.size() != 4)
            return told;
        bool limitOk = false;
        bool highestOk = false;
        const QDate period = QDate::fromString(parts[0], Qt::ISODate);
        const quint64 limit = parts[1].toULongLong(&limitOk);
        const int highest = parts[2].toInt(&highestOk);
        if (!period.isValid() || !limitOk || !highestOk || highest < 0)
            return told;
        told.Period = period;
        told.Limit = limit;
        told.Highest = highest;
        told.Projection = parts[3] == QLatin1String("1");
        return told;
    }
};

QString Section() {
    return QString::fromLatin1(Quota::kSection);
}

// The highest threshold reached and not yet told, or 0.
int NewThreshold(const std::vector<int>& thresholds, double percent, int told) {
    // Keeps the last threshold in list order that the percentage reaches and that lies above what
    // was told. With thresholds 50, 80 and 100, a use of 85 % and 50 already told, it returns 80.
    int reached = 0;
    for (const int t : thresholds)
        if (percent >= t && t > told)
            reached = t;
    return reached;
}

// Starts the record afresh for a new period or a raised limit.
TTold Rearmed(const TTold& told, const QDate& period, quint64 limit) {
    // The same period with a limit no higher than before keeps what was told. Say 80 was told at a
    // 100 GB limit and the limit is cut to 90 GB: the record stays told, now with Limit 90 GB. A
    // 120 GB limit or a new first day starts a fresh record, and the thresholds can be warned of
    // again.
    if (told.Period == period && told.Limit >= limit) {
        TTold kept = told;
        kept.Limit = limit; // a lowered limit is the one to compare with from now on
        return kept;
    }
    TTold fresh;
    fresh.Period = period;
    fresh.Limit = limit;
    return fresh;
}

void Tell(const QString& text) {
    // Standard error gets the title and the text in one line, while the notification gets them
    // apart.
    qWarning().noquote() << kTitle + QStringLiteral(": ") + text;
    Notifications().Notify(kTitle, text);
}
} // namespace

// Uses binary units. 1.5 × 1024³ bytes gives 1.50 GB; anything under 1024³ bytes is shown in MB,
// so 512 KB reads 0.50 MB.
QString QuotaAmountText(double bytes) {
    const QLocale locale;
    constexpr double kMB = 1024.0 * 1024.0;
    constexpr double kGB = kMB * 1024.0;
    if (bytes >= kGB)
        return locale.toString(bytes / kGB, 'f', 2) + QStringLiteral(" GB");
    return locale.toString(bytes / kMB, 'f', 2) + QStringLiteral(" MB");
}

TQuotaWatch::TQuotaWatch(TStatusSource status, TNameSource name)
    : status_(std::move(status)), name_(std::move(name)) {}

int TQuotaWatch::Check(TSettingsFile& settings, const QString& key) {
    // An adapter without a cap gives no status, and so no warning and no settings write.
    const std::optional<TQuotaStatus> status = status_(key);
    if (!status)
        return 0;
    const TQuota quota = ReadQuota(settings, key);
    const QString section = Section();
    // Without a name source, the key itself names the adapter.
    const QString name = name_ ? name_(key) : key;
    const QString ends = QLocale().toString(status->Month.Last, QLocale::ShortFormat);
    int told = 0;

    const QString monthKey = key + QStringLiteral(".told");
    // The record is compared with the one read here, so the settings are written only when
    // something changed.
    const TTold before = TTold::Parse(settings.ReadString(section, monthKey, QString()));
    TTold month = Rearmed(before, status->Month.First, quota.Limit);
    if (const int t = NewThreshold(quota.Thresholds, status->Percent, month.Highest)) {
        month.Highest = t;
        Tell(QStringLiteral("%1 has used %2 of its %3 limit (%4 %); the usage month ends on %5.")
                 .arg(name, QuotaAmountText(double(status->Used)),
                      QuotaAmountText(double(status->Limit)), QString::number(t), ends));
        ++told;
    }
    // The flag is set even when the limit is already passed and nothing is told, so the projection
    // is settled for the rest of the usage month either way.
    if (!month.Projection && status->Projected > double(status->Limit)) {
        month.Projection = true;
        // Once the limit is passed, the projection has nothing to add.
        if (status->Used < status->Limit) {
            Tell(QStringLiteral("%1 will use about %2 by %5 at this rate, over its %3 limit (%4 "
                                "used so far).")
                     .arg(name, QuotaAmountText(status->Projected),
                          QuotaAmountText(double(status->Limit)),
                          QuotaAmountText(double(status->Used)), ends));
            ++told;
        }
    }
    // What was told is kept in memory by the settings file as well: a warning is not repeated
    // in this run even where config.ini cannot take it.
    if (month.Text() != before.Text())
        (void)settings.WriteString(section, monthKey, month.Text());

    // The daily cap keeps its own record under a separate key, rearmed each day, and uses the same
    // thresholds as the month.
    if (quota.DayLimit > 0) {
        const QString dayKey = key + QStringLiteral(".toldday");
        // Today is worked back from the month's end, with DaysLeft counting today: a month ending
        // on the 31st with 3 days left gives the 29th.
        const QDate today = status->Month.Last.addDays(1 - status->DaysLeft);
        const TTold dayBefore = TTold::Parse(settings.ReadString(section, dayKey, QString()));
        TTold day = Rearmed(dayBefore, today, quota.DayLimit);
        // Today's use as a percentage of the day limit: 1.5 GB used of a 2 GB day limit gives 75.
        const double percent = double(status->UsedToday) * 100.0 / double(quota.DayLimit);
        if (const int t = NewThreshold(quota.Thresholds, percent, day.Highest)) {
            day.Highest = t;
            Tell(QStringLiteral("%1 has used %2 of its daily %3 limit today (%4 %).")
                     .arg(name, QuotaAmountText(double(status->UsedToday)),
                          QuotaAmountText(double(quota.DayLimit)), QString::number(t)));
            ++told;
        }
        if (day.Text() != dayBefore.Text())
            (void)settings.WriteString(section, dayKey, day.Text()); // as the month's, above
    }
    return told;
}

// The sum of the warnings Check gave for each adapter CappedAdapters lists.
int TQuotaWatch::CheckAll(TSettingsFile& settings) {
    int told = 0;
    for (const QString& key : CappedAdapters(settings))
        told += Check(settings, key);
    return told;
}
