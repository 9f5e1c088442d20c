#pragma once

#include "seams/DateTime.h"
#include "usage/UsageReportTables.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The figures of one adapter that monitoring systems read.
struct TMetricsAdapter {
    QString Key;
    QString Interface;          // the interface's name; empty when this machine has none
    TUsageFigures All;          // since the log's first day
    std::optional<QDate> First; // the log's first day, when it has one
    TUsageFigures Today;
    TUsageFigures UsageMonth;
};

// The adapters' figures in the OpenMetrics text format, ending with "# EOF": a counter of bytes
// per adapter and direction since the log's first day (with that day as its creation time), and
// gauges of today's and the usage month's bytes. Prometheus' node_exporter reads it from its
// textfile collector folder (a file named *.prom).
QByteArray OpenMetricsText(const std::vector<TMetricsAdapter>& adapters);

// The figures of a log's records at `now`, the usage month beginning `monthOffset` days after the
// first of the month.
TMetricsAdapter MetricsOf(const QString& key, const QString& interfaceName,
                          const std::vector<TUsageRecord>& days, TDateTime now, int monthOffset);
