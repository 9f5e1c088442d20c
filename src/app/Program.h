#pragma once

#include "config/Errors.h"
#include "platform/ServiceLink.h"

#include <QString>
#include <functional>
#include <memory>

class QTimer;
class QWidget;
class TDataMine;
class TFolderLock;
class TDisplay;
class TLinuxInterfaceTable;
class TSettingsFile;
class TSingleInstance;
class TTheme;

// The composition root: makes the program-wide objects in start-up order, hands them to whoever
// works on them, and takes them down again in reverse order while the application object still
// lives. Nothing of it is left to static destruction.
class TProgram {
public:
    // A headless program (snapshots) makes no window and no single-instance listener.
    explicit TProgram(bool headless = false);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    void StartUp();
    // Asked after each dialog of start-up: true once the program is to end (a termination
    // signal came while the dialog was open). Start-up then stops there, writing nothing more.
    void SetEnding(std::function<bool()> ending) { ending_ = std::move(ending); }
    // Saves the theme, the usage logs and the settings, each on its own: a step that fails does
    // not keep the next from running. Then frees every object. Runs once; later calls do nothing.
    void ShutDown();

    // The display window once StartUp has made it; nullptr before and in a headless program.
    QWidget* MainWindow() const;
    // Whether start-up ended with a theme loaded.
    bool ThemeLoaded() const { return themeLoaded_; }
    // The theme once StartUp has made it; nullptr before and after ShutDown.
    TTheme* Theme() const { return theme_.get(); }
    // The settings once StartUp has opened them; nullptr before and after ShutDown.
    TSettingsFile* Settings() const { return settings_.get(); }
    // A theme file StartUp loads first instead of the configured one; set before StartUp.
    void SetStartUpTheme(const QString& file) { pendingStartUpTheme_ = file; }
    // A second start handed this argument over (a package path).
    void HandOver(const QString& argument);
    // Installs a package named on the command line; runs before StartUp. A failure is told
    // once the display window is up, and start-up goes on.
    void InstallPackage(const QString& path);

private:
    bool LoadFirstTheme();
    // On a first run, asks for the adapter to watch and the start of the usage month.
    void RunFirstRunWizard();
    // Takes the Logs folder, asking a logging service that holds it to hand it over. False when
    // it stays taken: the logs are then only read, and taken as soon as they are free.
    bool TakeLogs();

    std::function<bool()> ending_;
    bool headless_;
    bool shutDown_ = false;
    bool firstRun_ = false;
    bool themeLoaded_ = false;
    TResult startUpInstall_ = TResult::Ok();
    // Named by a package install that ran before the theme existed, or by the caller.
    QString pendingStartUpTheme_;
    int settingsHandler_ = 0;
    std::unique_ptr<TLinuxInterfaceTable> interfaceTable_;
    std::unique_ptr<TFolderLock> logsLock_;
    // Open while this program runs: the logging service takes the logs back when it closes.
    TServiceLink::TConnection serviceLink_;
    std::unique_ptr<QTimer> logsRetry_;
    std::unique_ptr<TSettingsFile> settings_;
    std::unique_ptr<TDataMine> dataMine_;
    // The window is given the theme: it is made after the theme and goes before it.
    std::unique_ptr<TTheme> theme_;
    std::unique_ptr<TDisplay> display_;
    std::unique_ptr<TSingleInstance> instance_;
};
