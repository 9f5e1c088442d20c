#include "support/FirstRun.h"
#include "app/ProgramRun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kWizardShown = QStringLiteral("Meterlyn first-run wizard shown");
const QString kRunning = QStringLiteral("Meterlyn running");

// The real program, started at once with these arguments.
class StartedProgram : public ProgramRun {
public:
    explicit StartedProgram(const QString& dataFolder, const QStringList& arguments = {})
        : ProgramRun(dataFolder) {
        Start(arguments);
    }
    // True when the program ended on its own with status 0.
    bool Finish() { return ProgramRun::Finish(60000) && process.exitCode() == 0; }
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
        ASSERT_TRUE(run.WaitForOutput(kWizardShown)) << run.output.toStdString();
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
    ASSERT_TRUE(run.WaitForOutput(kWizardShown)) << run.output.toStdString();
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
    ASSERT_TRUE(run.WaitForOutput(kRunning)) << run.output.toStdString();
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
    ASSERT_TRUE(run.WaitForOutput(kWizardShown)) << run.output.toStdString();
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
