#pragma once

#include "platform/LinuxInterfaceTable.h"
#include "platform/ServiceLink.h"
#include "seams/FolderLock.h"

#include <QTimer>
#include <memory>

class TDataMine;
class TMetricsFile;
class TSettingsFile;

// The logs without a window: the sampler and the usage logs, nothing else. It writes the logs
// while it holds the Logs folder, lets them go when a window program asks for them, and takes
// them back once that window has gone, however it ended.
class TLoggingService {
public:
    // With a path, it also keeps an OpenMetrics file of the logs' figures there (MetricsFile.h).
    explicit TLoggingService(const QString& metricsFile = QString());
    ~TLoggingService();
    TLoggingService(const TLoggingService&) = delete;
    TLoggingService& operator=(const TLoggingService&) = delete;

    // Runs until SIGTERM, SIGINT or SIGHUP and returns the exit status. Ends at once, with a
    // line on standard error, when another service runs for the same data folder.
    int Run();

private:
    void Start();
    void Stop();
    void TryTakeLogs();
    void HandOver();
    // The metrics file: written at the start, every minute and once more at the end.
    void StartMetrics();
    void StopMetrics();

    TLinuxInterfaceTable interfaces_;
    std::unique_ptr<TSettingsFile> settings_;
    std::unique_ptr<TDataMine> dataMine_;
    std::unique_ptr<TFolderLock> lock_;
    std::unique_ptr<TServiceLink> link_;
    QTimer retry_;
    int settingsHandler_ = 0;
    std::unique_ptr<TMetricsFile> metrics_;
    QTimer metricsTimer_;
};
