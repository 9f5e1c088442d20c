#include "app/CommandLine.h"
#include "app/Program.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "platform/DisplayPlatform.h"
#include "platform/LinuxDesktop.h"
#include "platform/LinuxInterfaceTable.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/TimeZone.h"
#include "seams/Dialogs.h"
#include "seams/Messages.h"
#include "seams/Notifications.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"
#include "ui/GeneralError.h"
#include "ui/MessageBoxes.h"
#include "ui/Notifier.h"
#include "ui/dialogs/QtDialogs.h"
#include "usage/QuotaReport.h"
#include "usage/UsageReport.h"
#include "usage/UsageReportFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Messages of a run without windows go to standard error; questions are answered No.
class TStandardErrorMessages final : public IMessages {
public:
    void Show(const QString& caption, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool Ask(const QString& caption, const QString& text, MessageIcon icon) override {
        Show(caption, text, icon);
        return false;
    }
};

// Qt's tray icon asks the session bus for a StatusNotifier host. Where no session bus runs,
// the D-Bus library then tries to start one (dbus-launch) for this program alone. A bus
// address that names no usable transport makes that ask fail at once; the tray icon then uses
// the X11 tray, where there is one.
void AvoidBusLaunch() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return; // the D-Bus library finds the bus there
    qputenv("DBUS_SESSION_BUS_ADDRESS", "none:");
}

int SnapshotUsage() {
    std::fprintf(stderr, "usage: meterlyn --snapshot FILE.png [--theme PATH/repositary.xml] "
                         "[--seconds N] [--scale N]\n");
    return 2;
}

// meterlyn --snapshot FILE.png [--theme PATH] [--seconds N] [--scale N]: starts the core
// offscreen, lets N refreshes run and writes the picture of the "main" element, drawn at N
// device pixels per theme pixel.
int RunSnapshot(int argc, char** argv) {
    QString output;
    QString theme;
    int seconds = 2;
    double scale = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--snapshot" && hasValue)
            output = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--theme" && hasValue)
            theme = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--seconds" && hasValue) {
            bool ok = false;
            seconds = QByteArray(argv[++i]).toInt(&ok);
            if (!ok || seconds < 1 || seconds > 3600)
                return SnapshotUsage();
        } else if (arg == "--scale" && hasValue) {
            bool ok = false;
            scale = QByteArray(argv[++i]).toDouble(&ok);
            if (!ok || !(scale >= 1 && scale <= 8))
                return SnapshotUsage();
        } else
            return SnapshotUsage();
    }
    if (output.isEmpty())
        return SnapshotUsage();

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Meterlyn"));
    InitFolders();
    TStandardErrorMessages messages;
    SetMessages(&messages);
    int result = 0;
    {
        TProgram program(true);
        if (!theme.isEmpty())
            program.SetStartUpTheme(theme);
        program.StartUp();
        if (!program.ThemeLoaded()) {
            result = 1;
        } else {
            TImageCanvas canvas;
            TThemeComposition& composition = program.Theme()->Composition();
            // As on a screen of that device pixel ratio: the picture has scale times the
            // pixels of the theme's size.
            composition.SetScale(scale);
            composition.AddCanvas(&canvas);
            for (int i = 0; i < seconds; ++i) {
                // The sampler runs on timers of this thread: give it its second between
                // refreshes.
                if (i > 0) {
                    QEventLoop wait;
                    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
                    wait.exec();
                }
                try {
                    composition.Refresh();
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "Meterlyn: %s\n", error.what());
                    result = 1;
                    break;
                }
            }
            composition.RemoveCanvas(&canvas);
            if (result == 0 && canvas.Image().isNull()) {
                std::fprintf(stderr, "Meterlyn: the theme has no element named \"main\" to draw\n");
                result = 1;
            } else if (result == 0 && !canvas.Image().save(output, "PNG")) {
                std::fprintf(stderr, "Meterlyn: could not write %s\n", qPrintable(output));
                result = 1;
            }
        }
        program.ShutDown();
    }
    SetMessages(nullptr);
    return result;
}

// meterlyn --service: the logs without a window. The service is a program of its own beside this
// one, linked without Qt Gui, which this program maps before its first instruction.
int RunService(char** argv) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "Meterlyn: cannot find the folder of this program\n");
        return 1;
    }
    self[length] = '\0';
    const QByteArray service =
        QFileInfo(QString::fromLocal8Bit(self)).path().toLocal8Bit() + "/meterlyn-service";
    argv[0] = const_cast<char*>(service.constData());
    ::execv(service.constData(), argv);
    std::fprintf(stderr, "Meterlyn: cannot start %s: %s\n", service.constData(),
                 std::strerror(errno));
    return 1;
}

int ReportUsage(const QString& problem) {
    std::fprintf(stderr, "Meterlyn: %s\n%s", qPrintable(problem), qPrintable(ReportUsageText()));
    return 2;
}

// meterlyn --report [options]: the usage tables of the logs in the data folder. It only reads,
// needs no display, creates nothing and leaves a running instance alone.
int RunReport(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TReportCommandLine command = ParseReportOptions(arguments);
    if (!command.Ok())
        return ReportUsage(command.Error);
    const TReportOptions& options = command.Options;

    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Meterlyn"));
    InitFolders(false);
    // Only to name the interfaces beside their keys.
    TLinuxInterfaceTable interfaces;
    SetInterfaceTable(&interfaces);
    if (options.Alert) {
        TQuotaReport quotas;
        quotas.Read(options.Adapter);
        SetInterfaceTable(nullptr);
        const QByteArray output =
            options.Format == TReportFormat::Json ? quotas.Json() : quotas.Text().toLocal8Bit();
        std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
        for (const QString& error : quotas.Errors())
            std::fprintf(stderr, "Meterlyn: %s\n", qPrintable(error));
        return quotas.ExitStatus();
    }
    TUsageReport report;
    const bool read = report.Read(options);
    SetInterfaceTable(nullptr);

    QByteArray output;
    switch (options.Format) {
    case TReportFormat::Json:
        output = report.Json();
        break;
    case TReportFormat::OneLine:
        output = ReportOneLine(report, options.Bytes).toLocal8Bit();
        break;
    case TReportFormat::OpenMetrics:
        output = ReportOpenMetrics(report);
        break;
    case TReportFormat::Text:
        output = report.Text(options.Bytes).toLocal8Bit();
        break;
    }
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    for (const QString& warning : report.Warnings())
        std::fprintf(stderr, "Meterlyn: %s\n", qPrintable(warning));
    for (const QString& error : report.Errors())
        std::fprintf(stderr, "Meterlyn: %s\n", qPrintable(error));
    return read ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    FixTimeZone();
    const TCommandLine command = ParseCommandLine(argc, argv);
    switch (command.mode) {
    case TCommandMode::Help:
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    case TCommandMode::Version:
        std::fputs(qPrintable(VersionText()), stdout);
        return 0;
    case TCommandMode::Wrong:
        std::fprintf(stderr, "meterlyn: unknown option %s\n", qPrintable(command.wrong));
        std::fputs(qPrintable(UsageText()), stderr);
        return 2;
    case TCommandMode::Report:
        return RunReport(argc, argv);
    case TCommandMode::Snapshot:
        return RunSnapshot(argc, argv);
    case TCommandMode::Service:
        return RunService(argv);
    case TCommandMode::Run:
        break;
    }

    InitFolders();
    // Resolved against the folder this start was made in: the running instance, and the
    // install, have folders of their own.
    QString argument = command.package;
    if (!argument.isEmpty())
        argument = QDir::current().absoluteFilePath(argument);

    // Another instance runs: hand it the argument (if any) and end.
    QString problem;
    switch (TSingleInstance::HandOver(TSingleInstance::Name(DataFolder()), argument, &problem)) {
    case TSingleInstance::THandOver::HandedOver:
        return 0;
    case TSingleInstance::THandOver::Failed: {
        // Said, rather than waiting for ever or ending without a word.
        std::fprintf(stderr, "Meterlyn: %s\n", qPrintable(problem));
        TApplication app(argc, argv);
        TMessageBoxes boxes;
        boxes.Show(QStringLiteral("Meterlyn"), problem, MessageIcon::Warning);
        return 1;
    }
    case TSingleInstance::THandOver::NoInstance:
        break;
    }

    // XWayland where it runs; a clear word instead of Qt's abort where nothing can show a window.
    if (!PrepareDisplayPlatform())
        return 1;
    AvoidBusLaunch();
    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Meterlyn"));
    TMessageBoxes messageBoxes;
    SetMessages(&messageBoxes);
    TQtDialogs dialogs;
    SetDialogs(&dialogs);
    TLinuxDesktop desktop;
    SetDesktop(&desktop);

    // Ending the session or a service stop takes the same orderly way out as closing the
    // window, whatever window is open at that moment: every event loop ends, a dialog's too,
    // also one shown before the main loop runs (which quit() would leave open), and a loop
    // started after it returns at once.
    bool terminating = false;
    TTerminationSignals signals([&terminating] {
        terminating = true;
        // Not quit(): that does nothing before the main loop runs (the first-run wizard's loop
        // would go on) and gives way to a window that refuses to close. exit() ends every loop.
        QCoreApplication::exit(0);
    });

    {
        TProgram program;
        TNotifier notifier([&program]() -> QSystemTrayIcon* {
            QWidget* window = program.MainWindow();
            return window ? window->findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon"))
                          : nullptr;
        });
        SetNotifications(&notifier);
        program.SetEnding([&terminating] { return terminating; });
        // A package named on the command line comes before anything else of start-up; a switch
        // to it only marks it as the theme start-up loads first.
        if (!argument.isEmpty())
            program.InstallPackage(argument);
        // A signal while the install asked ends the program before it starts.
        if (!terminating)
            program.StartUp();

        if (QWidget* window = program.MainWindow()) {
            if (program.Settings() && program.Settings()->Read(Setting::minimizeonstart))
                window->showMinimized();
            else
                window->show();
        }
        // A signal that came while start-up showed a dialog has already ended that dialog's
        // loop; the main loop must not start then.
        if (!terminating) {
            qInfo("Meterlyn running");
            app.exec();
        }
        program.ShutDown();
        SetNotifications(nullptr);
    }
    SetDesktop(nullptr);
    SetDialogs(nullptr);
    SetMessages(nullptr);
    return 0;
}
