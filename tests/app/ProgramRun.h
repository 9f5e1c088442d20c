#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>

// The real program, offscreen, on a data folder of its own. What it registers with the desktop
// goes below that folder too (xdg/data, xdg/config), never into the home of whoever runs the
// tests. Given an X display, it runs there instead of offscreen.
class ProgramRun {
public:
    explicit ProgramRun(const QString& dataFolder, const QString& display = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("METERLYN_DATA"), dataFolder);
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder + QStringLiteral("/xdg/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataFolder + QStringLiteral("/xdg/config"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~ProgramRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void Start(const QStringList& arguments = {}) {
        process.start(QStringLiteral(METERLYN_PROGRAM), arguments);
    }
    // Collects output until `done` holds or the time is up; true when it held.
    template <class Condition> bool WaitFor(Condition done, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            output += QString::fromUtf8(process.readAll());
            if (process.state() == QProcess::NotRunning && !process.bytesAvailable())
                break;
        }
        return done();
    }
    // Collects output until it holds `text` or the time is up.
    bool WaitForOutput(const QString& text, int timeoutMs = 30000) {
        return WaitFor([&] { return output.contains(text); }, timeoutMs);
    }
    bool Finish(int timeoutMs = 30000) {
        const bool done = process.waitForFinished(timeoutMs);
        output += QString::fromUtf8(process.readAll());
        return done;
    }
    void Collect() { output += QString::fromUtf8(process.readAll()); }
    bool Running() const { return process.state() != QProcess::NotRunning; }
    // SIGKILL: the end of a crash, with nothing saved.
    void Kill() {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(30000);
        Collect();
    }
    // SIGTERM, as a desktop session sends it at log-out; true when the program then ended in
    // order, with status 0.
    bool Terminate() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        const bool finished = process.waitForFinished(30000);
        output += QString::fromUtf8(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QProcess process;
    QString output;
};

// How a run of the program on the terminal ended.
struct EndedRun {
    int exitCode = -1; // -1 when it did not end, or did not end normally
    QString out;
    QString err;
};

// Runs the program to its end with standard output and standard error apart.
inline EndedRun RunToEnd(const QString& dataFolder, const QStringList& arguments) {
    ProgramRun run(dataFolder);
    run.process.setProcessChannelMode(QProcess::SeparateChannels);
    run.Start(arguments);
    EndedRun ended;
    if (!run.Finish())
        return ended;
    ended.exitCode = run.process.exitStatus() == QProcess::NormalExit ? run.process.exitCode() : -1;
    ended.out = run.output; // Finish() reads the standard output only
    ended.err = QString::fromUtf8(run.process.readAllStandardError());
    return ended;
}
