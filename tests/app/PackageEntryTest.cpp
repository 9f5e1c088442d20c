#include "app/ProgramRun.h"
#include "config/Product.h"
#include "packages/ZLibCompression.h"
#include "support/FirstRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

// A package reaches the install from the command line of a first start or through a second
// start. The install's questions are real message boxes here, which a test cannot answer; what
// it can see is the copy under the mended name, which the install makes just before it asks,
// and a process that waits for the answer. A termination signal then answers for the user: the
// box closes as with No and the program ends in order. What Yes does is tested on the install
// and on the window's hand-over command themselves.

namespace {
const QString kMangled = QStringLiteral("Blue%20Glass[1].dtp");
const QString kMended = QStringLiteral("Blue Glass");

// A download folder holding a package under a name a browser's cache gives it.
class PackageEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid() && downloads.isValid());
        const QString source = downloads.path() + QStringLiteral("/src/repositary.xml");
        QDir().mkpath(QFileInfo(source).path());
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<theme>\n<element name=\"main\" kind=\"DISPLAY\"/>\n"
                   "</theme>\n");
        file.close();
        TZLibCompression().CompressFiles({source}, Download(kMangled));
    }
    QString Download(const QString& name) const {
        return downloads.path() + QLatin1Char('/') + name;
    }
    QString Data(const QString& name) const { return data.path() + QLatin1Char('/') + name; }
    // The install of the mangled download has reached its first question.
    static bool Asking(ProgramRun& run, const QString& copy) {
        return run.WaitFor([&] { return QFileInfo(copy).isFile(); });
    }
    static void Terminate(ProgramRun& run) {
        ::kill(static_cast<pid_t>(run.process.processId()), SIGTERM);
    }

    QTemporaryDir data;
    QTemporaryDir downloads;
};
} // namespace

// The running instance installs what a second start names, relative to the folder the second
// start was made in; the second start waits for it and never opens a window of its own.
TEST_F(PackageEntryTest, ASecondStartHandsItsPackageToTheRunningInstance) {
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun first(data.path());
    first.process.setWorkingDirectory(data.path());
    first.Start();
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Meterlyn running")))
        << first.output.toStdString();

    ProgramRun second(data.path());
    second.process.setWorkingDirectory(downloads.path());
    second.Start({kMangled});
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Package handed over: ") + Download(kMangled)))
        << first.output.toStdString();
    ASSERT_TRUE(Asking(first, Download(kMended))) << first.output.toStdString();
    // The first asks; the second waits for it.
    ASSERT_TRUE(second.process.waitForStarted());
    EXPECT_FALSE(second.process.waitForFinished(500)) << second.output.toStdString();

    Terminate(first);
    ASSERT_TRUE(first.Finish());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0) << first.output.toStdString();
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_FALSE(second.output.contains(QStringLiteral("Meterlyn running")))
        << second.output.toStdString();
    // Ended as No: nothing installed.
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("Themes/Blue Glass"))));
}

// A first start asks before its settings file is opened; a signal while it asks ends the
// program without starting it.
TEST_F(PackageEntryTest, ASignalWhileTheStartUpInstallAsksEndsTheProgram) {
    ProgramRun run(data.path());
    run.process.setWorkingDirectory(downloads.path());
    run.Start({kMangled});
    ASSERT_TRUE(Asking(run, Download(kMended))) << run.output.toStdString();
    EXPECT_FALSE(run.process.waitForFinished(500)) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("config.ini"))));

    Terminate(run);
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("Meterlyn running")));
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("config.ini"))));
}

// A package that cannot be installed does not keep the program from starting; the failure is
// told (and shown once the window is up).
TEST_F(PackageEntryTest, AStartUpInstallThatFailsStillLetsTheProgramStart) {
    QFile dotOnly(Download(QStringLiteral(".dtp")));
    ASSERT_TRUE(dotOnly.open(QIODevice::WriteOnly));
    dotOnly.close();
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun run(data.path());
    run.Start({dotOnly.fileName()});
    ASSERT_TRUE(run.WaitForOutput(QStringLiteral("Meterlyn running"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("cannot be installed")))
        << run.output.toStdString();
    EXPECT_LT(run.output.indexOf(QStringLiteral("cannot be installed")),
              run.output.indexOf(QStringLiteral("Meterlyn running")));
    // Nothing landed in the library or beside it.
    EXPECT_EQ(
        QDir(Data(QStringLiteral("Themes"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({"Darvelo", "Darvelo (Quota)", "Darvelo (Vista)"}));
    EXPECT_FALSE(QFileInfo::exists(Data(QStringLiteral("repositary.xml"))));

    Terminate(run);
    ASSERT_TRUE(run.Finish());
    EXPECT_EQ(run.process.exitCode(), 0) << run.output.toStdString();
}

// After a start the desktop's own tools know *.dtp as a theme package that this program opens.
TEST_F(PackageEntryTest, AStartRegistersThePackageTypeWithTheDesktop) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed here (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun run(data.path());
    run.Start();
    ASSERT_TRUE(run.WaitForOutput(QStringLiteral("Meterlyn running"))) << run.output.toStdString();
    Terminate(run);
    ASSERT_TRUE(run.Finish());

    const auto query = [&](const QStringList& arguments, const QString& desktop) {
        QProcess process;
        QProcessEnvironment env = run.process.processEnvironment();
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
        process.setProcessEnvironment(env);
        process.start(xdgMime, QStringList{QStringLiteral("query")} + arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString entry = QString::fromLatin1(kApplicationId) + QStringLiteral(".desktop");
    EXPECT_EQ(query({QStringLiteral("default"), QString::fromLatin1(kPackageMimeType)}, {}), entry);
    const QByteArray desktopFile = [&] {
        QFile file(Data(QStringLiteral("xdg/data/applications/")) + entry);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(desktopFile.contains("\nExec=" METERLYN_PROGRAM " %f\n"))
        << desktopFile.toStdString();

    // Which type a file has is the desktop's question; GNOME's answers through gio.
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed here (scripts/install-deps.sh installs it)";
    EXPECT_EQ(query({QStringLiteral("filetype"), Download(kMangled)}, QStringLiteral("GNOME")),
              QString::fromLatin1(kPackageMimeType));
}
