/*
 * Runs the program as a separate process through ProgramRun, each case on its own temporary data
 * folder, and checks exit codes, printed lines and the files left behind. Cases that need a live
 * instance call CompleteFirstRun on the folder, start the program and wait for "Meterlyn running"
 * before doing anything else. They end it with a signal and expect a normal exit with code 0.
 * Snapshot and report cases compare file states before and after their runs, to show that nothing
 * in the data folder changed.
 */
#include "app/ProgramRun.h"
#include "support/FirstRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

TEST(Entry, ASecondStartHandsItsArgumentOverAndEnds) {
    QTemporaryDir data;
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun first(data.path());
    first.Start();
    // Nothing is started against the folder until the first instance has printed this line.
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Meterlyn running")))
        << first.output.toStdString();

    // Without an argument the second start ends at once and tells the first nothing.
    ProgramRun plain(data.path());
    // Uses the same data folder as the first instance, and that shared folder is what makes this
    // run a second start.
    plain.Start();
    ASSERT_TRUE(plain.Finish());
    EXPECT_EQ(plain.process.exitCode(), 0);
    // Had this run become an instance of its own, it would have printed the running line.
    EXPECT_FALSE(plain.output.contains(QStringLiteral("Meterlyn running")));

    // With an argument it waits until the first has handled it.
    ProgramRun second(data.path());
    // A path with a space is passed as one argument and must arrive whole in the hand-over line
    // below.
    second.Start({QStringLiteral("/tmp/some theme.dtp")});
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(second.process.exitCode(), 0);
    // Checked on the first instance's output, once the second has already ended.
    EXPECT_TRUE(first.WaitForOutput(QStringLiteral("Package handed over: /tmp/some theme.dtp")))
        << first.output.toStdString();
    EXPECT_FALSE(second.output.contains(QStringLiteral("Meterlyn running")));

    // A termination signal takes the orderly way out.
    ::kill(static_cast<pid_t>(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.Finish());
    // NormalExit shows the process returned from its own shutdown; a process killed by the signal
    // would report a crash exit.
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);

    QFile config(data.path() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    // After the orderly shutdown, config.ini holds a created= entry.
    EXPECT_TRUE(config.readAll().contains("created="));
}

TEST(Entry, EachSignalEndsTheProgramInOrder) {
    // Each signal gets a fresh folder and a fresh run, so one case's leftovers cannot affect the
    // next.
    for (const int sig : {SIGINT, SIGHUP}) {
        QTemporaryDir data;
        ASSERT_TRUE(CompleteFirstRun(data.path()));
        ProgramRun run(data.path());
        run.Start();
        ASSERT_TRUE(run.WaitForOutput(QStringLiteral("Meterlyn running")))
            << run.output.toStdString();
        ::kill(static_cast<pid_t>(run.process.processId()), sig);
        ASSERT_TRUE(run.Finish()) << sig;
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(run.process.exitCode(), 0) << sig;
    }
}

TEST(Entry, SnapshotDrawsTheDefaultThemeOnAFreshDataFolder) {
    // No CompleteFirstRun here: the folder starts empty.
    QTemporaryDir data;
    ProgramRun run(data.path());
    const QString png = data.path() + QStringLiteral("/out.png");
    run.Start(
        {QStringLiteral("--snapshot"), png, QStringLiteral("--seconds"), QStringLiteral("1")});
    // Waits up to 60000 ms, since a snapshot loads and draws a theme before it ends.
    ASSERT_TRUE(run.Finish(60000)) << run.output.toStdString();
    EXPECT_EQ(run.process.exitCode(), 0) << run.output.toStdString();
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(220, 150)); // the size of the default theme's "main"
    // Not one flat colour: the theme drew text and frames.
    QSet<QRgb> colours;
    // Samples every third pixel both ways: 74 columns by 50 rows of 220 by 150, so 3700 samples.
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 5);
    // The default themes were installed; nothing else was written.
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Themes/Darvelo/repositary.xml")));
    // The snapshot left no config.ini and no Logs folder behind.
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/config.ini")));
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/Logs")));
    // A run without windows registers nothing with the desktop.
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/xdg")));
}

TEST(Entry, SnapshotAtAScaleHasThatManyPixelsPerThemePixel) {
    struct Case {
        QString scale;
        QSize size; // of the default theme's 220 by 150
        int status;
    };
    // Scales 2 and 1.5 multiply 220 by 150 into 440 by 300 and 330 by 225. Scales 0.5 and "two"
    // end with status 2 and write no picture, and a QImage loaded from a missing file has size 0
    // by 0.
    const Case cases[] = {
        {QStringLiteral("2"), QSize(440, 300), 0},
        {QStringLiteral("1.5"), QSize(330, 225), 0},
        {QStringLiteral("0.5"), QSize(0, 0), 2},
        {QStringLiteral("two"), QSize(0, 0), 2},
    };
    for (const Case& c : cases) {
        // Tags each failure with the scale being tried.
        SCOPED_TRACE(c.scale.toStdString());
        QTemporaryDir data;
        ProgramRun run(data.path());
        const QString png = data.path() + QStringLiteral("/out.png");
        run.Start({QStringLiteral("--snapshot"), png, QStringLiteral("--seconds"),
                   QStringLiteral("1"), QStringLiteral("--scale"), c.scale});
        ASSERT_TRUE(run.Finish(60000)) << run.output.toStdString();
        EXPECT_EQ(run.process.exitCode(), c.status) << run.output.toStdString();
        EXPECT_EQ(QImage(png).size(), c.size);
    }
}

// A snapshot looks at a data folder a running instance owns: it writes only its picture. Old
// logs in the program folder are not migrated (that asks, and deletes), no log or setting is
// saved, no theme rewritten.
TEST(Entry, ASnapshotChangesNothingInTheDataFolder) {
    QTemporaryDir data;
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    {
        // A full run ended by SIGTERM, so the folder holds what a normal run writes.
        ProgramRun first(data.path()); // a data folder as a run leaves it
        first.Start();
        ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Meterlyn running")));
        ::kill(static_cast<pid_t>(first.process.processId()), SIGTERM);
        ASSERT_TRUE(first.Finish());
    }
    // Plants an extra 48-byte log and, below, a logsmigrated=0 entry; the snapshot must leave both
    // untouched.
    QFile log(data.path() + QStringLiteral("/Logs/00-00-00-00-00-00.dat"));
    QDir().mkpath(data.path() + QStringLiteral("/Logs"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(QByteArray(48, '\0'));
    log.close();
    QFile config(data.path() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write("logsmigrated=0\n");
    config.close();
    // For every file, hidden ones and those in subfolders included, records the path, the
    // modification time to the millisecond and the first 32 bytes as 64 hex characters. Sorting
    // makes the list independent of directory order.
    const auto state = [&] {
        QStringList files;
        QDirIterator it(data.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            files << info.filePath() + QLatin1Char(' ') +
                         info.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                         QString::fromLatin1(file.readAll().toHex().left(64));
        }
        files.sort();
        return files;
    };
    const QStringList before = state();
    ProgramRun run(data.path());
    // The picture goes outside the data folder so that it does not count as a change, and it is
    // removed before the comparison.
    const QString png = QDir::tempPath() + QStringLiteral("/meterlyn-snapshot-test.png");
    run.Start(
        {QStringLiteral("--snapshot"), png, QStringLiteral("--seconds"), QStringLiteral("2")});
    ASSERT_TRUE(run.Finish(60000)) << run.output.toStdString();
    EXPECT_EQ(run.process.exitCode(), 0) << run.output.toStdString();
    EXPECT_TRUE(QFile::remove(png));
    EXPECT_EQ(state(), before);
}

TEST(Entry, SnapshotOfAThemeThatFailsToLoadSaysWhy) {
    QTemporaryDir data;
    ProgramRun run(data.path());
    // Keeps standard error apart, so it can be read on its own below.
    run.process.setProcessChannelMode(QProcess::SeparateChannels);
    run.Start({QStringLiteral("--snapshot"), data.path() + QStringLiteral("/out.png"),
               QStringLiteral("--theme"), data.path() + QStringLiteral("/missing/repositary.xml")});
    ASSERT_TRUE(run.Finish(60000));
    EXPECT_NE(run.process.exitCode(), 0);
    const QString errors = QString::fromUtf8(run.process.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Load Error"))) << errors.toStdString();
    // A failed load leaves no picture behind.
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/out.png")));
}

namespace {
// Two states are equal only if both content and modification time match.
struct FileState {
    QByteArray content;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>", which tells it apart from an empty file.
    return {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"),
            QFileInfo(path).lastModified()};
}
} // namespace

// The report reads the logs of a running instance's data folder beside it: it neither writes a
// file nor reaches the instance.
TEST(Entry, AReportBesideARunningInstanceChangesNothing) {
    QTemporaryDir data;
    const QString logs = data.path() + QStringLiteral("/Logs");
    ASSERT_TRUE(QDir().mkpath(logs));
    const QString log = logs + QStringLiteral("/00-1A-2B-3C-4D-5E.dat");
    // The fixture log is named by the adapter key that activeadapter names below.
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("usage/00-1A-2B-3C-4D-5E.dat")), log));
    {
        QFile config(data.path() + QStringLiteral("/config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // monthoffset=9 is the stored day minus one, so the JSON report is expected to give
        // monthStartDay 10.
        config.write("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nmonthoffset=9\nautocheck=0\n"
                     "preferredformat=1\nactiveadapter=00-1A-2B-3C-4D-5E\n");
    }

    ProgramRun running(data.path());
    running.Start();
    ASSERT_TRUE(running.WaitForOutput(QStringLiteral("Meterlyn running")))
        << running.output.toStdString();
    const QString config = data.path() + QStringLiteral("/config.ini");
    // Taken after the instance is up, so any write it makes at start does not count against the
    // reports.
    const FileState logBefore = StateOf(log);
    const FileState configBefore = StateOf(config);

    const QList<QStringList> runs = {
        {QStringLiteral("--report")},
        {QStringLiteral("--report"), QStringLiteral("--json")},
        {QStringLiteral("--report"), QStringLiteral("--adapter"),
         QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("--bytes"), QStringLiteral("--json")},
    };
    for (const QStringList& arguments : runs) {
        ProgramRun report(data.path());
        report.process.setProcessChannelMode(QProcess::SeparateChannels);
        // No display at all: the report must not need one.
        QProcessEnvironment env = report.process.processEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        report.process.setProcessEnvironment(env);
        report.Start(arguments);
        ASSERT_TRUE(report.Finish()) << arguments.join(' ').toStdString();
        EXPECT_EQ(report.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(report.process.exitCode(), 0)
            << QString::fromUtf8(report.process.readAllStandardError()).toStdString();
        const QByteArray out = report.output.toUtf8(); // standard output only
        if (arguments.contains(QStringLiteral("--json"))) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
            const QJsonObject root = doc.object();
            EXPECT_EQ(root.value(QStringLiteral("monthStartDay")).toInt(), 10);
            // JSON amounts are whole bytes, with or without --bytes.
            EXPECT_EQ(root.value(QStringLiteral("unit")).toString(), QStringLiteral("bytes"));
            bool found = false;
            // Looks for the fixture's adapter among all reported adapters; its lastDays must have
            // 7 entries, matching "Last 7 days" in the text form.
            for (const QJsonValue adapter : root.value(QStringLiteral("adapters")).toArray())
                if (adapter.toObject().value(QStringLiteral("key")).toString() ==
                    QStringLiteral("00-1A-2B-3C-4D-5E")) {
                    found = true;
                    EXPECT_EQ(adapter.toObject().value(QStringLiteral("lastDays")).toArray().size(),
                              7);
                }
            EXPECT_TRUE(found) << out.toStdString();
        } else {
            EXPECT_TRUE(out.startsWith("Usage on ")) << out.toStdString();
            EXPECT_TRUE(out.contains("00-1A-2B-3C-4D-5E")) << out.toStdString();
            EXPECT_TRUE(out.contains("Last 7 days")) << out.toStdString();
        }
    }

    EXPECT_TRUE(StateOf(log) == logBefore);
    EXPECT_TRUE(StateOf(config) == configBefore);
    // The running instance heard nothing of the reports.
    running.WaitForOutput(QStringLiteral("Package handed over"), 500);
    EXPECT_FALSE(running.output.contains(QStringLiteral("handed over")));
    ::kill(static_cast<pid_t>(running.process.processId()), SIGTERM);
    ASSERT_TRUE(running.Finish());
    EXPECT_EQ(running.process.exitCode(), 0);
    // The instance never opened the fixture's log, so even its shut-down left it alone.
    EXPECT_TRUE(StateOf(log) == logBefore);
}

TEST(Entry, AReportWithAWrongCommandLineSaysHowToCallIt) {
    QTemporaryDir data;
    // A missing adapter value, an unknown option and an empty adapter value all end with status 2
    // and the report usage.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--report"), QStringLiteral("--adapter")},
          QStringList{QStringLiteral("--report"), QStringLiteral("--colour")},
          QStringList{QStringLiteral("--report"), QStringLiteral("--adapter"), QString()}}) {
        ProgramRun run(data.path());
        run.Start(arguments);
        ASSERT_TRUE(run.Finish());
        EXPECT_EQ(run.process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("usage: meterlyn --report")));
    }
    ProgramRun unknown(data.path());
    unknown.Start({QStringLiteral("--report"), QStringLiteral("--adapter"),
                   QStringLiteral("AA-BB-CC-DD-EE-FF")});
    ASSERT_TRUE(unknown.Finish());
    // A well-formed call naming an adapter with no data ends with status 1 and names that adapter.
    EXPECT_EQ(unknown.process.exitCode(), 1);
    EXPECT_TRUE(unknown.output.contains(QStringLiteral("AA-BB-CC-DD-EE-FF")));
    // Neither failure created a Logs folder or a config.ini in the empty folder.
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/Logs")));
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/config.ini")));
}
