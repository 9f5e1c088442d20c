/*
 * Both tests start the real program in an environment shaped like a Wayland session, and each
 * first runs CompleteFirstRun on a fresh data folder. MakeWaylandSession clears the Qt platform, X
 * display, X authority and plugin path, sets WAYLAND_DISPLAY, and puts back only the X display or
 * plugin folder it is given. The first test hides the Wayland plugin and gives no X display, then
 * expects exit code 1 with a single line naming the package. The second offers Xvfb as the X
 * display, expects "Meterlyn running", then a normal exit with code 0 after SIGTERM.
 */
#include "app/ProgramRun.h"
#include "support/FirstRun.h"

#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// The environment of a Wayland session: WAYLAND_DISPLAY set, the rest as given.
void MakeWaylandSession(ProgramRun& run, const QString& x11Display, const QString& pluginPath) {
    // Starts from the environment ProgramRun already gave its process, so anything it set besides
    // these variables stays.
    QProcessEnvironment env = run.process.processEnvironment();
    // Removed first, so no inherited display or forced platform can let the program slip past
    // Wayland; only the arguments decide what comes back.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "XAUTHORITY", "QT_PLUGIN_PATH"})
        env.remove(QLatin1String(name));
    // No compositor is started under this name in either test; the variable being set is what
    // marks the session as Wayland.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("meterlyn-test-wayland"));
    // An empty x11Display leaves DISPLAY unset, as in a session without XWayland.
    if (!x11Display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), x11Display);
    if (!pluginPath.isEmpty())
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), pluginPath);
    run.process.setProcessEnvironment(env);
}

// Looks for platforms/libqwayland* in Qt's own plugin folder, which Qt searches besides
// QT_PLUGIN_PATH, so there the plugin cannot be hidden.
bool SystemHasWaylandPlugin() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}
} // namespace

TEST(Wayland, WithoutXWaylandOrTheWaylandPluginOneLineNamesThePackage) {
    if (SystemHasWaylandPlugin())
        GTEST_SKIP() << "Qt's Wayland plugin is installed system-wide here";
    QTemporaryDir data;
    QTemporaryDir plugins; // a plugin folder without the Wayland plugin
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun run(data.path());
    // The empty plugin folder replaces QT_PLUGIN_PATH and no DISPLAY is given, so the program has
    // neither Wayland nor X11 to open.
    MakeWaylandSession(run, {}, plugins.path());
    run.Start();
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.process.exitCode(), 1) << run.output.toStdString();
    // trimmed() drops the final newline, so one message gives exactly one element; any extra
    // warning line fails the count.
    const QStringList lines = run.output.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1) << run.output.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("install the package qt6-wayland")))
        << run.output.toStdString();
}

TEST(Wayland, WithXWaylandTheWindowOpensThroughIt) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb to stand in for XWayland";
    // Xvfb writes its display number once it accepts connections.
    QProcess server;
    // With -displayfd 1 Xvfb picks a free display itself and writes its number to stdout, so no
    // fixed number can collide.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("640x480x24")});
    QByteArray number;
    // A 30-second read timeout or Xvfb exiting ends the loop with what arrived, possibly nothing,
    // which the assert below catches.
    while (!number.endsWith('\n') && server.waitForReadyRead(30000))
        number += server.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty()) << server.readAllStandardError().toStdString();

    QTemporaryDir data;
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun run(data.path());
    // An output of "94\n" becomes DISPLAY ":94".
    MakeWaylandSession(run, QStringLiteral(":") + QString::fromLatin1(number.trimmed()), {});
    run.Start();
    const bool running = run.WaitForOutput(QStringLiteral("Meterlyn running"));
    // Only a program that reported running gets SIGTERM; exit code 0 then shows it ended in order
    // on the signal.
    if (running)
        ::kill(static_cast<pid_t>(run.process.processId()), SIGTERM);
    EXPECT_TRUE(run.Finish());
    // Xvfb is stopped before the first ASSERT, which would return from the test early.
    server.terminate();
    server.waitForFinished(10000);
    ASSERT_TRUE(running) << run.output.toStdString();
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.process.exitCode(), 0) << run.output.toStdString();
}
