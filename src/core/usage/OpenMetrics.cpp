/*
 * Renders adapters' byte figures as OpenMetrics text and derives those figures from day records.
 * Each of the three families writes its TYPE, UNIT and HELP lines once. Then each adapter gets a
 * received and a sent sample, chosen through a member pointer. The counter family adds the _total
 * suffix and, when the log has a first day, a _created sample for that day's local midnight.
 * MetricsOf fills one adapter from a day series and from PeriodTotal per kind.
 */
#include "usage/OpenMetrics.h"

#include "usage/Archive.h"

#include <QDateTime>
#include <cmath>

namespace {
// Works on UTF-8 bytes. Bytes of multi-byte characters never equal a backslash, quote or newline,
// so they pass unchanged.
QByteArray LabelValue(const QString& text) {
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray Labels(const TMetricsAdapter& a, const char* direction) {
    return "{interface=\"" + LabelValue(a.Interface) + "\",key=\"" + LabelValue(a.Key) +
           "\",direction=\"" + direction + "\"}";
}

struct TFamily {
    const char* name;
    const char* type;
    const char* help;
    TUsageFigures TMetricsAdapter::*figures;
};
} // namespace

QByteArray OpenMetricsText(const std::vector<TMetricsAdapter>& adapters) {
    static const TFamily families[] = {
        {"meterlyn_transferred_bytes", "counter", "Bytes in the usage log since its first day.",
         &TMetricsAdapter::All},
        {"meterlyn_today_bytes", "gauge", "Bytes logged today.", &TMetricsAdapter::Today},
        {"meterlyn_usage_month_bytes", "gauge", "Bytes logged in the current usage month.",
         &TMetricsAdapter::UsageMonth},
    };
    QByteArray out;
    for (const TFamily& family : families) {
        // Only the counter family takes the _total and _created samples, for example
        // meterlyn_transferred_bytes_total{...,direction="received"} 1234.
        const bool counter = QByteArray(family.type) == "counter";
        out += QByteArray("# TYPE ") + family.name + ' ' + family.type + '\n';
        out += QByteArray("# UNIT ") + family.name + " bytes\n";
        out += QByteArray("# HELP ") + family.name + ' ' + family.help + '\n';
        for (const TMetricsAdapter& a : adapters) {
            const TUsageFigures& f = a.*family.figures;
            for (const auto& [direction, value] :
                 {std::pair{"received", f.In}, std::pair{"sent", f.Out}}) {
                out += family.name;
                if (counter)
                    out += "_total";
                out += Labels(a, direction) + ' ' + QByteArray::number(value) + '\n';
                // An adapter with no first day gets no _created sample.
                if (counter && a.First) {
                    // The counter began with the log: its first day's local midnight.
                    const qint64 created = QDateTime(*a.First, QTime(0, 0)).toSecsSinceEpoch();
                    out += QByteArray(family.name) + "_created" + Labels(a, direction) + ' ' +
                           QByteArray::number(created) + '\n';
                }
            }
        }
    }
    out += "# EOF\n";
    return out;
}

TMetricsAdapter MetricsOf(const QString& key, const QString& interfaceName,
                          const std::vector<TUsageRecord>& days, TDateTime now, int monthOffset) {
    TMetricsAdapter a;
    a.Key = key;
    a.Interface = interfaceName;
    const TDaySeries series = MakeDaySeries(days);
    // Each element pairs a day with its figures; the figures of every day are added up.
    for (const auto& day : series.Days)
        a.All += day.second;
    if (!series.Days.empty())
        a.First = DecodeDate(static_cast<TDateTime>(series.FirstDay()));
    // Each total is made of two sums, one for received and one for sent.
    a.Today = {PeriodTotal(days, TPeriod::Today, TKind::In, now, monthOffset).Sum,
               PeriodTotal(days, TPeriod::Today, TKind::Out, now, monthOffset).Sum};
    a.UsageMonth = {PeriodTotal(days, TPeriod::ThisMonth, TKind::In, now, monthOffset).Sum,
                    PeriodTotal(days, TPeriod::ThisMonth, TKind::Out, now, monthOffset).Sum};
    return a;
}
