#include "support/FirstRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
const QString kWizardShown = QStringLiteral("Meterlyn first-run wizard shown");
const QString kRunning = QStringLiteral("Meterlyn running");

// The real program, offscreen, on a data folder of its own; ended by SIGTERM at the end.
class StartedProgram {
public:
    explicit StartedProgram(const QString& dataFolder, const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("METERLYN_DATA"), dataFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(METERLYN_PROGRAM), arguments);
    }
    ~StartedProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Collects output until it holds `text`, the program ended or the time is up.
    bool WaitFor(const QString& text, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!output.contains(text) && !deadline.hasExpired()) {
            process_.waitForReadyRead(100);
            output += QString::fromUtf8(process_.readAll());
            if (process_.state() == QProcess::NotRunning && !process_.bytesAvailable())
                break;
        }
        return output.contains(text);
    }
    // Sends SIGTERM; true when the program then ended normally with status 0.
    bool Terminate() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        const bool ended = process_.waitForFinished(30000);
        output += QString::fromUtf8(process_.readAll());
        return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool Finish() {
        const bool ended = process_.waitForFinished(60000);
        output += QString::fromUtf8(process_.readAll());
        return ended && process_.exitCode() == 0;
    }

    QString output;

private:
    QProcess process_;
};

QByteArray Config(const QTemporaryDir& data) {
    QFile file(data.path() + QStringLiteral("/config.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(FirstRun, TheWizardComesFirstUntilItIsFinished) {
    QTemporaryDir data;
    for (int start = 0; start < 2; ++start) {
        StartedProgram run(data.path());
        ASSERT_TRUE(run.WaitFor(kWizardShown)) << run.output.toStdString();
        // The wizard comes before the display window.
        EXPECT_FALSE(run.output.contains(kRunning));
        // A termination signal ends the wizard's loop, and the program in order.
        EXPECT_TRUE(run.Terminate()) << run.output.toStdString();
        // Closed without Finish: no usage month was chosen, so the next start asks again.
        EXPECT_FALSE(Config(data).contains("monthoffset=")) << start;
    }
}

TEST(FirstRun, ATerminationSignalInTheWizardEndsTheProgramThere) {
    QTemporaryDir data;
    StartedProgram run(data.path());
    ASSERT_TRUE(run.WaitFor(kWizardShown)) << run.output.toStdString();
    const QByteArray config = Config(data);
    EXPECT_TRUE(run.Terminate()) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(kRunning));
    // No themes copied, no window made, no position written.
    EXPECT_EQ(Config(data).toStdString(), config.toStdString());
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/Themes")));
}

TEST(FirstRun, NoWizardOnceBothKeysAreThere) {
    QTemporaryDir data;
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    StartedProgram run(data.path());
    ASSERT_TRUE(run.WaitFor(kRunning)) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(kWizardShown));
    EXPECT_TRUE(run.Terminate());
}

TEST(FirstRun, OneKeyMissingIsStillAFirstRun) {
    QTemporaryDir data;
    QFile config(data.path() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[settings]\nactiveadapter=00-00-00-00-00-00\n");
    config.close();
    StartedProgram run(data.path());
    ASSERT_TRUE(run.WaitFor(kWizardShown)) << run.output.toStdString();
    EXPECT_TRUE(run.Terminate());
}

TEST(FirstRun, ARunWithoutWindowsNeverShowsTheWizard) {
    QTemporaryDir data;
    StartedProgram run(data.path(),
                       {QStringLiteral("--snapshot"), data.path() + QStringLiteral("/out.png"),
                        QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(run.Finish()) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(kWizardShown));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/out.png")));
    EXPECT_FALSE(Config(data).contains("monthoffset="));
}
