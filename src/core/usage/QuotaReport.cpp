/*
 * Builds a one-off report of where each capped adapter stands against its data cap, and gives it
 * as text, as JSON and as an exit status. Read loads config.ini and each adapter's log at the
 * clock's time. It fills lines_ with one TLine per readable capped adapter and gathers problems in
 * errors_. ExitStatus, Text and Json only look at what the last Read left, so Read must come
 * first. A log that cannot be read adds an error and no line, and that makes ExitStatus report
 * kError whatever the other lines say.
 */
#include "usage/QuotaReport.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "seams/Clock.h"
#include "seams/InterfaceTable.h"
#include "usage/Archive.h"
#include "usage/QuotaWatch.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>

namespace {
// Maps an exit status to the word of the JSON "status" member. Any value other than kUnder and
// kPassed, kError included, gives "error".
QString StatusWord(int status) {
    switch (status) {
    case TQuotaReport::kUnder:
        return QStringLiteral("ok");
    case TQuotaReport::kPassed:
        return QStringLiteral("alert");
    default:
        return QStringLiteral("error");
    }
}
} // namespace

// Both lists are cleared first, so a second call replaces the report rather than adding to it.
// Returns true only when no error was gathered.
bool TQuotaReport::Read(const QString& adapter) {
    lines_.clear();
    errors_.clear();
    const TDateTime now = Now();
    const TSettingsFile settings(DataFolder() + QStringLiteral("config.ini"));
    // The shift of the usage month's start, held to 0..30 whatever config.ini stores. The same
    // value goes to every total and to QuotaStatus below.
    const int monthOffset = std::clamp(settings.Read(Setting::monthoffset), 0, 30);
    QStringList keys = CappedAdapters(settings);
    // With a name, only that capped adapter is reported. The match ignores letter case but keeps
    // the key as the capped list spells it. A name without a cap fails before any log is read.
    if (!adapter.isEmpty()) {
        const auto named = std::find_if(keys.begin(), keys.end(), [&](const QString& key) {
            return key.compare(adapter, Qt::CaseInsensitive) == 0;
        });
        if (named == keys.end()) {
            errors_ << QStringLiteral("Adapter %1 has no data cap").arg(adapter);
            return false;
        }
        keys = QStringList{*named};
    }
    const QList<TInterfaceRow> rows = GetInterfaceTable();
    for (const QString& key : keys) {
        TLine line;
        line.Key = key;
        // The description comes from the first interface row with the same key. An adapter this
        // machine doesn't have keeps an empty description.
        for (const TInterfaceRow& row : rows)
            if (AdapterKey(row) == key) {
                line.Description = row.Description.trimmed();
                break;
            }
        // The quota is read from the same settings object that listed the capped adapters.
        line.Quota = ReadQuota(settings, key);
        const QString path = DataFolder() + QStringLiteral("Logs/") + key + QStringLiteral(".dat");
        std::vector<TUsageRecord> days;
        // A capped adapter that never logged anything has used nothing.
        if (QFileInfo::exists(path)) {
            // An unreadable log adds its message and skips the adapter: no line is pushed for it,
            // and ExitStatus then reports kError.
            try {
                days = TArchive::ReadRecords(path);
            } catch (const EArchiveError& error) {
                errors_ << error.Message();
                continue;
            }
        }
        // Both totals use the cap's own kind, so the month and day sums count the same traffic the
        // limit does.
        const TPeriodSum month =
            PeriodTotal(days, TPeriod::ThisMonth, line.Quota.Kind(), now, monthOffset);
        const TPeriodSum today =
            PeriodTotal(days, TPeriod::Today, line.Quota.Kind(), now, monthOffset);
        // A damaged record is reported as an error, yet the line is still kept with the totals
        // that came before that record.
        if (month.Damaged || today.Damaged)
            errors_ << QStringLiteral(
                           "The usage log of adapter %1 holds a record that is not a day")
                           .arg(key);
        line.Status = QuotaStatus(line.Quota, month.Sum, today.Sum, now, monthOffset);
        // Passed ends as the last threshold in list order that the percentage reaches. With
        // thresholds 50, 80 and 100 and a use of 85 %, it is 80. Below every threshold it stays 0.
        for (const int t : line.Quota.Thresholds)
            if (line.Status.Percent >= t)
                line.Passed = t;
        lines_.push_back(std::move(line));
    }
    return errors_.isEmpty();
}

// Errors outrank thresholds: one unreadable log gives kError even when another line has passed a
// threshold.
int TQuotaReport::ExitStatus() const {
    if (!errors_.isEmpty())
        return kError;
    for (const TLine& line : lines_)
        if (line.Passed > 0)
            return kPassed;
    return kUnder;
}

QString TQuotaReport::Text() const {
    const QLocale locale;
    QString text;
    int passed = 0;
    for (const TLine& line : lines_) {
        const TQuotaStatus& s = line.Status;
        const QString name = line.Description.isEmpty()
                                 ? line.Key
                                 : QStringLiteral("%1 (%2)").arg(line.Key, line.Description);
        // One line per adapter. Amounts go through QuotaAmountText, so they switch from MB to GB
        // at 1024³ bytes.
        text += QStringLiteral("%1: %2 of %3 used (%4 %), %5 left, %6 projected; %7 days left "
                               "until %8")
                    .arg(name, QuotaAmountText(double(s.Used)), QuotaAmountText(double(s.Limit)),
                         locale.toString(s.Percent, 'f', 1), QuotaAmountText(double(s.Left)),
                         QuotaAmountText(s.Projected), QString::number(s.DaysLeft),
                         s.Month.Last.toString(Qt::ISODate));
        // Counts the passed lines for the ALERT summary below.
        if (line.Passed > 0) {
            text += QStringLiteral(": PASSED %1 %").arg(line.Passed);
            ++passed;
        }
        text += QLatin1Char('\n');
    }
    // The closing line follows ExitStatus. With errors, the lines that could be read are still
    // printed above the ERROR line.
    switch (ExitStatus()) {
    case kPassed:
        text += QStringLiteral("ALERT: %1 of %2 capped adapters passed a threshold\n")
                    .arg(passed)
                    .arg(lines_.size());
        break;
    case kUnder:
        // The two OK wordings tell an empty report apart from one whose adapters are all under
        // their thresholds.
        text += lines_.empty()
                    ? QStringLiteral("OK: no adapter has a data cap\n")
                    : QStringLiteral("OK: every capped adapter is under its first threshold\n");
        break;
    default:
        text += QStringLiteral("ERROR: the use could not be read\n");
        break;
    }
    return text;
}

QByteArray TQuotaReport::Json() const {
    QJsonArray adapters;
    for (const TLine& line : lines_) {
        const TQuotaStatus& s = line.Status;
        QJsonArray thresholds;
        for (const int t : line.Quota.Thresholds)
            thresholds.append(t);
        // Amounts go in as doubles, the number type of QJsonValue. "passed" is null rather than 0
        // when no threshold was reached.
        adapters.append(QJsonObject{
            {QStringLiteral("key"), line.Key},
            {QStringLiteral("description"), line.Description},
            {QStringLiteral("count"), Quota::CountText(line.Quota.Count)},
            {QStringLiteral("limit"), double(s.Limit)},
            {QStringLiteral("used"), double(s.Used)},
            {QStringLiteral("left"), double(s.Left)},
            {QStringLiteral("percent"), s.Percent},
            {QStringLiteral("projected"), s.Projected},
            {QStringLiteral("dayBudget"), s.DayBudget},
            {QStringLiteral("daysLeft"), s.DaysLeft},
            {QStringLiteral("periodStart"), s.Month.First.toString(Qt::ISODate)},
            {QStringLiteral("periodEnd"), s.Month.Last.toString(Qt::ISODate)},
            {QStringLiteral("thresholds"), thresholds},
            {QStringLiteral("passed"), line.Passed > 0 ? QJsonValue(line.Passed) : QJsonValue()},
        });
    }
    QJsonArray errors;
    for (const QString& error : errors_)
        errors.append(error);
    // "status" comes from ExitStatus through StatusWord, so it reads "error" as soon as any error
    // was gathered.
    const QJsonObject report{
        {QStringLiteral("status"), StatusWord(ExitStatus())},
        {QStringLiteral("adapters"), adapters},
        {QStringLiteral("errors"), errors},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}
