// Every table of the usage report over a log of twenty years and a full hours file: reading the
// files, the tables and their text, as `meterlyn --report` does; and the logging service's
// minutely rewrite of its metrics file from the same logs.
#include "config/DataFolder.h"
#include "seams/Clock.h"
#include "usage/HourLog.h"
#include "usage/MetricsFile.h"
#include "usage/UsageReport.h"
#include "usage/UsageReportFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {
// Returns its own field now, which nothing in this file changes, so the logs below, written
// relative to it, fall in the same days, weeks and years on every run.
class StillClock final : public IClock {
public:
    TDateTime Now() const override { return now; }
    TDateTime now = EncodeDateTime(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
};

// A data folder holding one log of 20 years of days and 400 days of hours.
struct Logs {
    Logs() {
        // The folders are set before DataFolder() is used to build the paths below, and the clock
        // is set before any report or metrics file reads the logs.
        SetFolders(dir.path() + QStringLiteral("/data/"), dir.path() + QStringLiteral("/program/"));
        SetClock(&clock);
        QDir().mkpath(DataFolder() + QStringLiteral("Logs"));
        const QString log = DataFolder() + QStringLiteral("Logs/00-1A-2B-3C-4D-01.dat");
        // The whole-day part of clock.now; i counts down from 7299, so records are written oldest
        // first, with the last one dated today, and the In column is larger on older days
        // (123456789 + i).
        const double today = std::floor(clock.now);
        QByteArray days;
        char record[24];
        for (int i = 20 * 365 - 1; i >= 0; --i) {
            EncodeRecord({today - i, 123456789ull + static_cast<quint64>(i), 98765432}, record);
            days.append(record, 24);
        }
        QByteArray hours;
        // There are kKeepDays * 24 records, oldest first; h / 24.0 steps back h hours, so h = 25
        // names the hour that began a day and an hour before now.
        for (int h = THourLog::kKeepDays * 24 - 1; h >= 0; --h) {
            EncodeRecord({THourLog::HourStart(clock.now - h / 24.0), 5144035, 4115226}, record);
            hours.append(record, 24);
        }
        // The hours file's path is derived from the day log's path. A file that cannot be opened
        // is skipped without an error.
        for (const auto& [path, bytes] :
             {std::pair{log, days}, std::pair{THourLog::PathOf(log), hours}}) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }
    // Resets the clock so nothing is left pointing at the member clock once it is destroyed.
    ~Logs() { SetClock(nullptr); }
    QTemporaryDir dir;
    StillClock clock;
};

void Report(benchmark::State& state, TReportTable table, TReportFormat format) {
    Logs logs;
    TReportOptions options;
    options.Table = table;
    options.Format = format;
    // Begin lies inside the twenty years of days, so the Range table covers about seventeen years
    // up to today.
    if (table == TReportTable::Range)
        options.Begin = QDate(2010, 1, 1);
    for (auto _ : state) {
        // A new report is made inside the loop, so each iteration times the reading of the files
        // as well as the tables and their text.
        TUsageReport report;
        report.Read(options);
        const QByteArray out = format == TReportFormat::Json          ? report.Json()
                               : format == TReportFormat::OpenMetrics ? ReportOpenMetrics(report)
                                                                      : report.Text(false).toUtf8();
        // Only the size is passed, which is enough to keep the output from being optimized away.
        benchmark::DoNotOptimize(out.size());
    }
}

void MetricsFileWrite(benchmark::State& state) {
    Logs logs;
    // Uses the same logs as the reports, and each iteration rewrites meterlyn.prom in the data
    // folder.
    TMetricsFile metrics(DataFolder() + QStringLiteral("meterlyn.prom"));
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.Write());
}
} // namespace

BENCHMARK_CAPTURE(Report, Summary, TReportTable::Summary, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, Hours, TReportTable::Hours, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, Days, TReportTable::Days, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, Months, TReportTable::Months, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, Years, TReportTable::Years, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, Top, TReportTable::Top, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, Range, TReportTable::Range, TReportFormat::Text)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Report, DaysJson, TReportTable::Days, TReportFormat::Json)
    ->Unit(benchmark::kMillisecond);
// OpenMetrics output is built from the Summary table.
BENCHMARK_CAPTURE(Report, OpenMetrics, TReportTable::Summary, TReportFormat::OpenMetrics)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MetricsFileWrite)->Unit(benchmark::kMillisecond);
