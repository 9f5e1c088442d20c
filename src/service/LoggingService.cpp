#include "service/LoggingService.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "platform/TerminationSignals.h"
#include "usage/DataMine.h"
#include "usage/MetricsFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <cstdio>

namespace {
// How often a service without the logs looks whether they are free (the window may have died
// without anyone telling).
constexpr int kRetryMs = 1000;
} // namespace

TLoggingService::TLoggingService(const QString& metricsFile) {
    retry_.setInterval(kRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, [this] {
        if (!link_->WindowPresent())
            TryTakeLogs();
    });
    if (!metricsFile.isEmpty())
        metrics_ = std::make_unique<TMetricsFile>(metricsFile);
}

TLoggingService::~TLoggingService() {
    Stop();
}

int TLoggingService::Run() {
    link_ = std::make_unique<TServiceLink>(TServiceLink::Name(DataFolder()));
    switch (link_->Listen()) {
    case TServiceLink::TListen::AlreadyRunning:
        std::fprintf(stderr, "Meterlyn: a logging service already runs for %s; this one ends\n",
                     qPrintable(QDir::toNativeSeparators(DataFolder())));
        return 1;
    case TServiceLink::TListen::Failed:
        // It logs all the same; a window then finds the logs taken and runs without logging.
        qWarning("Meterlyn: the logging service's socket could not be made; a window started "
                 "meanwhile cannot take the logs over");
        break;
    case TServiceLink::TListen::Listening:
        break;
    }
    link_->OnHandOver = [this] { HandOver(); };
    link_->OnWindowGone = [this] { TryTakeLogs(); };

    bool terminating = false;
    TTerminationSignals signals([&terminating] {
        terminating = true;
        QCoreApplication::exit(0);
    });
    Start();
    if (!terminating) {
        qInfo("Meterlyn logging service running");
        QCoreApplication::exec();
    }
    Stop();
    return 0;
}

void TLoggingService::Start() {
    // The service only reads the settings: the window program owns them, and a first run is
    // the window's to notice.
    settings_ = std::make_unique<TSettingsFile>(DataFolder() + QStringLiteral("config.ini"));
    settings_->SetReadOnly(true);
    settingsHandler_ =
        settings_->AddChangeHandler([this](const QString& section, const QString& key) {
            if (dataMine_)
                dataMine_->SettingChanged(section, key);
        });

    const QString logs = DataFolder() + QStringLiteral("Logs");
    QDir().mkpath(logs);
    lock_ = std::make_unique<TFolderLock>(logs);
    SetInterfaceTable(&interfaces_);
    // Made without the logs (it migrates nothing; old logs are the window program's to move),
    // then given them when the folder is free.
    dataMine_ = std::make_unique<TDataMine>(settings_.get(), true);
    dataMine_->ReleaseLogs();
    TryTakeLogs();
    StartMetrics();
}

void TLoggingService::Stop() {
    retry_.stop();
    if (dataMine_) {
        dataMine_->ReleaseLogs();
        dataMine_.reset();
    }
    // After the logs were saved, while the interfaces still name the adapters.
    StopMetrics();
    if (lock_)
        lock_->Unlock();
    SetInterfaceTable(nullptr);
    if (settings_) {
        settings_->RemoveChangeHandler(settingsHandler_);
        settings_.reset();
    }
}

void TLoggingService::TryTakeLogs() {
    if (lock_->Held())
        return;
    if (!lock_->TryLock()) {
        retry_.start();
        return;
    }
    retry_.stop();
    dataMine_->TakeLogs();
    qInfo("Meterlyn logging service: logging");
}

void TLoggingService::HandOver() {
    retry_.stop();
    if (lock_->Held()) {
        dataMine_->ReleaseLogs();
        lock_->Unlock();
    }
    qInfo("Meterlyn logging service: a window took the logs over");
}

void TLoggingService::StartMetrics() {
    if (!metrics_)
        return;
    metrics_->Write();
    // Armed for the time left rather than every minute: a timer that fires a little early
    // only waits for the rest.
    metricsTimer_.setSingleShot(true);
    QObject::connect(&metricsTimer_, &QTimer::timeout, [this] {
        metrics_->Step();
        metricsTimer_.start(static_cast<int>(metrics_->MsUntilDue()));
    });
    metricsTimer_.start(static_cast<int>(metrics_->MsUntilDue()));
}

void TLoggingService::StopMetrics() {
    if (!metrics_ || !metricsTimer_.isActive())
        return;
    metricsTimer_.stop();
    metrics_->Write();
}
