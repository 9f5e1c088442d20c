#include "app/Program.h"

#include "config/DataFolder.h"
#include "config/DataReset.h"
#include "config/FolderTree.h"
#include "config/Product.h"
#include "config/SettingsFile.h"
#include "platform/LinuxInterfaceTable.h"
#include "platform/ServiceLink.h"
#include "platform/SingleInstance.h"
#include "seams/Desktop.h"
#include "seams/FolderLock.h"
#include "seams/Messages.h"
#include "theme/Composition.h"
#include "theme/Theme.h"
#include "theme/ThemeInstaller.h"
#include "ui/display/Display.h"
#include "ui/settings/Wizard.h"
#include "usage/DataMine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QTimer>

namespace {
void Warn(const QString& caption, const QString& text) {
    Messages().Show(caption, text, MessageIcon::Warning);
}

// Runs one step of the shut-down; its failure is logged and the next step runs all the same.
template <class Step> void Guard(const char* what, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        qWarning() << "Shut-down:" << what << "failed:" << error.what();
    } catch (...) {
        // Anything thrown here must not keep the usage logs from being saved.
        qWarning() << "Shut-down:" << what << "failed";
    }
}
} // namespace

TProgram::TProgram(bool headless)
    : headless_(headless), interfaceTable_(std::make_unique<TLinuxInterfaceTable>()) {}

TProgram::~TProgram() {
    ShutDown();
}

QWidget* TProgram::MainWindow() const {
    return display_.get();
}

void TProgram::HandOver(const QString& argument) {
    if (display_)
        display_->Commands().HandOver(argument);
}

void TProgram::InstallPackage(const QString& path) {
    // Nothing can show an error yet the way the running program does: it is kept for later.
    try {
        startUpInstall_ = InstallThemePackage(path, theme_.get(), &pendingStartUpTheme_);
    } catch (const EMeterlynError& error) {
        startUpInstall_ = TResult::Fail(QString::fromLatin1(kApplicationTitle), error.Message());
    } catch (const std::exception& error) {
        startUpInstall_ =
            TResult::Fail(QString::fromLatin1(kApplicationTitle), QString::fromUtf8(error.what()));
    }
    if (!startUpInstall_)
        qWarning().noquote() << startUpInstall_.Caption() + QStringLiteral(": ") +
                                    startUpInstall_.Text();
}

void TProgram::StartUp() {
    // Settings; start-up goes on even when config.ini cannot be written. A run without windows
    // (a snapshot) only looks at the data folder: it writes nothing there.
    if (headless_) {
        settings_ = std::make_unique<TSettingsFile>(DataFolder() + QStringLiteral("config.ini"));
        settings_->SetReadOnly(true);
    } else {
        settings_ = OpenSettings();
    }
    // The data mine's values follow their keys, whoever wrote them.
    settingsHandler_ =
        settings_->AddChangeHandler([this](const QString& section, const QString& key) {
            if (dataMine_)
                dataMine_->SettingChanged(section, key);
        });

    // The first-run test is remembered for the wizard.
    firstRun_ = IsFirstRun(*settings_);
    // Theme packages open with this program file; the desktop's failures are not ours to report.
    if (!headless_)
        Desktop().RegisterPackageType(QCoreApplication::applicationFilePath());

    // The data mine: log migrations, the sampler on this machine's interfaces, the watched
    // adapter.
    SetInterfaceTable(interfaceTable_.get());
    // One process writes the logs at a time; one that cannot, only reads them.
    const bool ownsLogs = !headless_ && TakeLogs();
    dataMine_ = std::make_unique<TDataMine>(settings_.get(), !ownsLogs);

    RunFirstRunWizard();
    // Ended in the wizard: no themes copied, no window, nothing written.
    if (ending_ && ending_())
        return;

    // The theme, then the display window it draws onto; from now on a second start finds this
    // instance.
    theme_ = std::make_unique<TTheme>(dataMine_.get());
    if (!headless_) {
        display_ = std::make_unique<TDisplay>(
            TProgramObjects{theme_.get(), settings_.get(), dataMine_.get()});
        instance_ = std::make_unique<TSingleInstance>(TSingleInstance::Name(DataFolder()));
        instance_->OnArgument = [this](const QString& argument) { HandOver(argument); };
        if (!instance_->Listen())
            qWarning() << "Second starts cannot reach this instance: the local socket failed";
        theme_->SetDisplayTarget(display_.get());
        theme_->Composition().AddCanvas(display_.get());
    }

    // The first theme. An error other than a load or build failure (a value that is not a
    // number, say) is reported like any uncaught error, and start-up goes on.
    try {
        themeLoaded_ = LoadFirstTheme();
    } catch (const std::exception& error) {
        themeLoaded_ = false;
        Messages().Show(QStringLiteral("Meterlyn"), QString::fromUtf8(error.what()),
                        MessageIcon::Error);
    }
    if (!headless_)
        theme_->Composition().StartRefreshing();
    // Shown by the event loop, so over the window that is now there.
    if (!startUpInstall_ && !headless_)
        PostMessage(startUpInstall_.Caption(), startUpInstall_.Text(), MessageIcon::Error);
}

bool TProgram::TakeLogs() {
    const QString logs = DataFolder() + QStringLiteral("Logs");
    QDir().mkpath(logs);
    logsLock_ = std::make_unique<TFolderLock>(logs);
    if (logsLock_->TryLock())
        return true;
    QString problem;
    if (TServiceLink::AskHandOver(TServiceLink::Name(DataFolder()), serviceLink_, &problem) ==
        TServiceLink::TAsk::Failed)
        qWarning().noquote() << QStringLiteral("Meterlyn:") << problem;
    if (logsLock_->TryLock())
        return true;
    qWarning("Meterlyn: another program writes the usage logs; they are only read until it ends");
    logsRetry_ = std::make_unique<QTimer>();
    logsRetry_->setInterval(1000);
    QObject::connect(logsRetry_.get(), &QTimer::timeout, [this] {
        if (!logsLock_->TryLock() || !dataMine_)
            return;
        logsRetry_->stop();
        dataMine_->TakeLogs();
    });
    logsRetry_->start();
    return false;
}

void TProgram::RunFirstRunWizard() {
    // A run without windows has nobody to ask; the next run with windows asks.
    if (headless_ || !firstRun_)
        return;
    qInfo("Meterlyn first-run wizard shown");
    TFWizard wizard({nullptr, settings_.get(), dataMine_.get()});
    wizard.exec();
}

// The pending theme of a package install, else "activetheme", else the library's first theme.
bool TProgram::LoadFirstTheme() {
    if (!pendingStartUpTheme_.isEmpty()) {
        const QString path = pendingStartUpTheme_;
        pendingStartUpTheme_.clear();
        // Reported with the path, since config.ini did not name this theme.
        try {
            theme_->LoadTheme(path);
            return true;
        } catch (const ELoadError& error) {
            Warn(QStringLiteral("Load Error"), error.Message());
        } catch (const EBuildError& error) {
            Warn(QStringLiteral("Build Error"), error.Message());
        }
        return false;
    }
    // A name from config.ini gets the check of a name the user typed: it names a folder of the
    // library, never one elsewhere.
    const QString name = settings_->Read(Setting::activetheme);
    try {
        if (!IsPlainThemeName(name))
            throw ELoadError(QStringLiteral("Theme name '%1' names no theme folder").arg(name));
        theme_->LoadTheme(ThemeFile(name));
        return true;
    } catch (const std::exception&) {
        // Falls back to the library's first theme, which reports its own failure.
    }
    const QStringList themes = theme_->Library().ListThemes();
    if (themes.isEmpty()) {
        Warn(QStringLiteral("No Themes"),
             QStringLiteral("The themes folder holds no theme, so Meterlyn starts without one"));
        return false;
    }
    try {
        theme_->LoadTheme(ThemeFile(themes.first()));
        return true;
    } catch (const ELoadError&) {
        Warn(QStringLiteral("Load Error"),
             QStringLiteral("The theme specified in ") + QStringLiteral("config.ini") +
                 QStringLiteral(" could not be loaded.  It may either not exist or it may "
                                "contain general syntax errors"));
    } catch (const ETooLarge& error) {
        Warn(QStringLiteral("Build Error"), error.Message());
    } catch (const EBuildError&) {
        Warn(QStringLiteral("Build Error"),
             QStringLiteral("The theme specified in ") + QStringLiteral("config.ini") +
                 QStringLiteral(" was loaded but could not be built.  Check to make sure a valid "
                                "<theme> entry point exists"));
    }
    return false;
}

void TProgram::ShutDown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    // Nothing more is shown: the program is ending.
    DiscardPostedMessages();
    Guard("hiding the window", [this] {
        if (display_)
            display_->hide();
    });
    // After a reset the data folder must stay empty, and a run without windows leaves it as it
    // found it: nothing is saved into it.
    const bool wiped = DataFolderWiped();
    const bool save = !wiped && !headless_;
    Guard("saving the theme", [this, save] {
        if (theme_) {
            theme_->Composition().StopRefreshing();
            if (save)
                theme_->SaveTheme();
        }
    });
    Guard("saving the usage logs", [this, save] {
        if (dataMine_ && save)
            dataMine_->SaveLogs();
    });

    // Then everything goes, in the reverse order of its making; the window lets go of the theme.
    Guard("freeing the window", [this] {
        instance_.reset();
        display_.reset();
    });
    Guard("freeing the theme", [this] { theme_.reset(); });
    Guard("freeing the data mine", [this] {
        logsRetry_.reset();
        dataMine_.reset();
        SetInterfaceTable(nullptr);
        // The logs are saved: a logging service may take them now.
        logsLock_.reset();
        serviceLink_.Close();
    });
    Guard("freeing the settings", [this] {
        if (settings_)
            settings_->RemoveChangeHandler(settingsHandler_);
        settings_.reset();
    });
    // A usage log saves itself when it is freed, folders and all; what that wrote goes again.
    if (wiped)
        Guard("keeping the data folder empty", [] { ResetDataFolder(DataFolder()); });
    DiscardPostedMessages();
}
