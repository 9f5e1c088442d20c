// Files and settings written by someone else cannot take the program outside its data folder.
#include "app/ProgramRun.h"
#include "support/FirstRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

// "activetheme=../../outside" names a folder beside the data folder: it is not loaded, and at
// exit nothing is written there.
TEST(Hardening, AThemeNameFromTheSettingsStaysInTheLibrary) {
    QTemporaryDir root;
    const QString data = root.path() + QStringLiteral("/data");
    const QString outside = root.path() + QStringLiteral("/outside/repositary.xml");
    QDir().mkpath(QFileInfo(outside).path());
    const QByteArray theme = "<?xml version=\"1.0\"?>\n<theme><element name=\"main\" "
                             "kind=\"DISPLAY\"><hintdata>x</hintdata></element>\n</theme>\n";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(theme);
    }
    const QDateTime written = QFileInfo(outside).lastModified();
    ASSERT_TRUE(CompleteFirstRun(data));
    {
        QFile config(data + QStringLiteral("/config.ini"));
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write("autocheck=0\nactivetheme=../../outside\n");
    }
    ProgramRun run(data);
    run.Start();
    ASSERT_TRUE(run.WaitForOutput(QStringLiteral("Meterlyn running"))) << run.output.toStdString();
    ::kill(static_cast<pid_t>(run.process.processId()), SIGTERM);
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.process.exitCode(), 0);
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theme);
    EXPECT_EQ(QFileInfo(outside).lastModified(), written);
}
