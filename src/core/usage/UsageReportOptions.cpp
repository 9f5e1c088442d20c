/*
 * Parses the report's command line into TReportOptions through a table of named options, each with
 * a lambda that checks and sets its fields and may consume the argument after it.
 * ParseReportOptions matches each argument against that table by exact name, applies it, and stops
 * at the first error. After the loop it turns a bare date range into the Range table and then
 * checks combinations of options against each other. Parsing and the cross-checks share the same
 * TReportOptions, so the cross-checks see only the final values.
 */
#include "usage/UsageReportOptions.h"

#include <QRegularExpression>
#include <functional>

namespace {
// An option and what it does with the arguments that follow it. `next` is the argument after the
// option or nullptr; an option that takes it returns true in `took`.
struct TOption {
    const char* name;
    // Returns an empty string on success or the message to show; a non-empty result ends parsing
    // at once.
    std::function<QString(TReportOptions&, const QString* next, bool& took)> apply;
};

// Accepts only one to seven digits, so "-3", "12345678" or a word are not counts and are left for
// the next option; the range check is the caller's, which is why "0" becomes an error instead of
// being skipped.
bool IsCount(const QString* text, int& count) {
    if (!text)
        return false;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,7}$"));
    if (!digits.match(*text).hasMatch())
        return false;
    count = text->toInt();
    return true;
}

// A table with an optional row count after it.
TOption Table(const char* name, TReportTable table) {
    return {name, [table, name](TReportOptions& o, const QString* next, bool& took) -> QString {
                // Range is only set after the loop, so this in effect refuses any second table
                // option, even the same one twice: "--days --days" fails.
                if (o.Table != TReportTable::Summary && o.Table != TReportTable::Range)
                    return QStringLiteral("only one table at a time");
                o.Table = table;
                int count = 0;
                // The count is optional: in "--days --bytes" Count stays 0, meaning the default,
                // and --bytes is read next.
                if (IsCount(next, count)) {
                    if (count < 1 || count > kMaxCount)
                        return QStringLiteral("%1 takes a number from 1 to %2")
                            .arg(QLatin1String(name))
                            .arg(kMaxCount);
                    o.Count = count;
                    took = true;
                }
                return {};
            }};
}

// Takes a pointer to the member to fill, so --begin and --end share one lambda; the date is
// required and the next argument is always taken as it, so "--begin --end" reports that "--end" is
// not a date.
TOption DateOption(const char* name, std::optional<QDate> TReportOptions::*field) {
    return {name, [field, name](TReportOptions& o, const QString* next, bool& took) -> QString {
                if (!next)
                    return QStringLiteral("%1 needs a date (YYYY-MM-DD)").arg(QLatin1String(name));
                const std::optional<QDate> date = ParseReportDate(*next);
                if (!date)
                    return QStringLiteral("%1 is not a date (YYYY-MM-DD)").arg(*next);
                o.*field = date;
                took = true;
                return {};
            }};
}

TOption Flag(const char* name, std::function<void(TReportOptions&)> set) {
    return {name, [set](TReportOptions& o, const QString*, bool&) -> QString {
                set(o);
                return {};
            }};
}

TOption Format(const char* name, TReportFormat format) {
    return {name, [format](TReportOptions& o, const QString*, bool&) -> QString {
                // Text is the default and has no option, so one format may be given, even
                // repeatedly, but a second, different one is refused.
                if (o.Format != TReportFormat::Text && o.Format != format)
                    return QStringLiteral("only one output format at a time");
                o.Format = format;
                return {};
            }};
}

// Built once on first use; names must match exactly, so an abbreviation is an unknown option.
const std::vector<TOption>& Options() {
    static const std::vector<TOption> options = {
        Flag("--report", [](TReportOptions&) {}),
        {"--adapter",
         [](TReportOptions& o, const QString* next, bool& took) -> QString {
             // An empty name or a second --adapter is refused, not overwritten.
             if (!next || next->isEmpty() || !o.Adapter.isEmpty())
                 return QStringLiteral("--adapter needs one interface name or key");
             o.Adapter = *next;
             took = true;
             return {};
         }},
        {"--hours",
         [](TReportOptions& o, const QString* next, bool& took) -> QString {
             if (o.Table != TReportTable::Summary && o.Table != TReportTable::Range)
                 return QStringLiteral("only one table at a time");
             o.Table = TReportTable::Hours;
             // A following argument that looks like a date is the day; anything else is left
             // for the next option.
             if (next && next->size() == 10 && !next->startsWith(QLatin1Char('-'))) {
                 // A ten-character argument that does not parse, such as "2026-13-01", is an error
                 // here, not passed on to the next option.
                 o.Day = ParseReportDate(*next);
                 if (!o.Day)
                     return QStringLiteral("%1 is not a date (YYYY-MM-DD)").arg(*next);
                 took = true;
             }
             return {};
         }},
        Table("--days", TReportTable::Days),
        Table("--months", TReportTable::Months),
        Table("--years", TReportTable::Years),
        Table("--top", TReportTable::Top),
        DateOption("--begin", &TReportOptions::Begin),
        DateOption("--end", &TReportOptions::End),
        Flag("--list", [](TReportOptions& o) { o.List = true; }),
        Flag("--bytes", [](TReportOptions& o) { o.Bytes = true; }),
        Flag("--alert", [](TReportOptions& o) { o.Alert = true; }),
        Format("--json", TReportFormat::Json),
        Format("--oneline", TReportFormat::OneLine),
        Format("--openmetrics", TReportFormat::OpenMetrics),
    };
    return options;
}
} // namespace

std::optional<QDate> ParseReportDate(const QString& text) {
    // The pattern fixes the digit layout; fromString then rejects days that do not exist, such as
    // "2026-02-30".
    static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!iso.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

TReportCommandLine ParseReportOptions(const QStringList& arguments) {
    TReportCommandLine result;
    TReportOptions& o = result.Options;
    // When an option sets took, the extra increment skips the argument it consumed, so "--days 7"
    // is read as one option.
    for (qsizetype i = 0; i < arguments.size() && result.Ok(); ++i) {
        const QString& arg = arguments[i];
        const QString* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        const TOption* option = nullptr;
        for (const TOption& candidate : Options())
            if (arg == QLatin1String(candidate.name))
                option = &candidate;
        if (!option) {
            result.Error = QStringLiteral("unknown option %1").arg(arg);
            break;
        }
        bool took = false;
        result.Error = option->apply(o, next, took);
        if (took)
            ++i;
    }
    if (!result.Ok())
        return result;
    // A range with no table becomes the Range table, so the checks below count --begin or --end
    // alone as a table; --hours keeps its kind and uses the range itself.
    if ((o.Begin || o.End) && o.Table == TReportTable::Summary)
        o.Table = TReportTable::Range;
    // Only the first failing check is reported, in this order.
    if (o.Begin && o.End && *o.End < *o.Begin)
        result.Error = QStringLiteral("--end lies before --begin");
    else if (o.Day && (o.Begin || o.End))
        result.Error = QStringLiteral("--hours takes a day or a range, not both");
    else if (o.List && (o.Table != TReportTable::Summary || o.Format != TReportFormat::Text))
        result.Error = QStringLiteral("--list shows no table");
    else if (o.Format == TReportFormat::OpenMetrics && o.Table != TReportTable::Summary)
        result.Error = QStringLiteral("--openmetrics shows no table");
    else if (o.Alert && (o.Table != TReportTable::Summary || o.List ||
                         (o.Format != TReportFormat::Text && o.Format != TReportFormat::Json)))
        result.Error = QStringLiteral("--alert shows no table, as text or --json");
    return result;
}

QString ReportUsageText() {
    return QStringLiteral(
        "usage: meterlyn --report [--adapter NAME|KEY] [--bytes] [--json | --oneline]\n"
        "         [--hours [DATE] | --days [N] | --months [N] | --years | --top [N]]\n"
        "         [--begin DATE] [--end DATE]\n"
        "       meterlyn --report --list\n"
        "       meterlyn --report [--adapter NAME|KEY] --openmetrics\n"
        "       meterlyn --report --alert [--adapter KEY] [--json]\n"
        "DATE is YYYY-MM-DD.\n");
}
