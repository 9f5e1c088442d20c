#pragma once

#include "platform/LinuxInterfaceTable.h"
#include "platform/ServiceLink.h"
#include "seams/FolderLock.h"

#include <QTimer>
#include <memory>

class TDataMine;
class TSettingsFile;

// The logs without a window: the sampler and the usage logs, nothing else. It writes the logs
// while it holds the Logs folder, lets them go when a window program asks for them, and takes
// them back once that window has gone, however it ended.
class TLoggingService {
public:
    TLoggingService();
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
    void SettingChanged(const QString& section, const QString& key);

    TLinuxInterfaceTable interfaces_;
    std::unique_ptr<TSettingsFile> settings_;
    std::unique_ptr<TDataMine> dataMine_;
    std::unique_ptr<TFolderLock> lock_;
    std::unique_ptr<TServiceLink> link_;
    QTimer retry_;
    int settingsHandler_ = 0;
};
