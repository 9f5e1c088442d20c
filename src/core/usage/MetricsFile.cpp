#include "usage/MetricsFile.h"

#include "config/AtomicFile.h"
#include "seams/Clock.h"
#include "usage/UsageReport.h"
#include "usage/UsageReportFormat.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <utility>

TMetricsFile::TMetricsFile(QString path) : path_(std::move(path)) {}

void TMetricsFile::Step() {
    if (MsUntilDue() == 0)
        Write();
}

qint64 TMetricsFile::MsUntilDue() const {
    if (!tried_)
        return 0;
    return std::clamp<qint64>(lastTry_ + kEveryMs - TickCount(), 0, kEveryMs);
}

bool TMetricsFile::Write() {
    tried_ = true;
    lastTry_ = TickCount();
    // A log that cannot be read leaves only its own figures out, as in the report.
    TUsageReport report;
    report.Read();
    // Not synced: the file is rewritten within a minute anyway, and a collector only needs it
    // whole, which the rename gives.
    if (WriteFileAtomically(path_, ReportOpenMetrics(report), false)) {
        failing_ = false;
        return true;
    }
    if (!failing_) {
        const QString folder = QFileInfo(path_).absolutePath();
        const QString missing =
            QFileInfo(folder).isDir()
                ? QString()
                : QStringLiteral(" (there is no folder %1)").arg(QDir::toNativeSeparators(folder));
        std::fprintf(stderr,
                     "Meterlyn: the metrics file %s could not be written%s; it is tried again "
                     "every minute, and the logs go on\n",
                     qPrintable(QDir::toNativeSeparators(path_)), qPrintable(missing));
        std::fflush(stderr);
    }
    failing_ = true;
    return false;
}
