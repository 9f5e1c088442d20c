// Inputs the fuzz targets for themes, usage logs and config.ini found interesting, with their
// seeds, replayed as the targets run them: each may be refused, none may crash or hang.
#include "UsageLogInput.h"
#include "config/SettingsFile.h"
#include "document/ThemeErrors.h"
#include "support/Files.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"
#include "usage/Archive.h"
#include "usage/DataMine.h"
#include "usage/LogJournal.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The files of the regression folder and of the fuzz target's seeds.
QStringList Inputs(const QString& regressions, const QString& seeds) {
    // Takes the files of two folders: the regression inputs under the test data and the fuzz
    // target's seeds in the source tree; a missing folder adds no files.
    QStringList files;
    for (const QString& folder :
         {TestDataPath(regressions), QStringLiteral(METERLYN_SOURCE_DIR "/fuzz/seeds/") + seeds}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files))
            files << dir.filePath(name);
    }
    return files;
}

} // namespace

TEST(FuzzReplay, Themes) {
    TestEnvironment env;
    ScriptedInterfaceTable table;
    // One scripted interface with index 2, the index that SetCounters below moves.
    table.rows = {ScriptedInterfaceTable::Row(2, QStringLiteral("eth0"), 0x5E, 0, 0, 100000000)};
    env.WriteFile(QStringLiteral("config.ini"),
                  "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-1A-2B-3C-4D-5E\n");
    env.OpenSettingsFile();
    TDataMine& mine = env.CreateDataMine();
    // One theme and canvas serve every input; ForgetDocument runs after each, whether the load
    // threw or not, before the next input is written.
    TTheme theme(&mine);
    TImageCanvas canvas;
    theme.Composition().AddCanvas(&canvas);
    const QStringList inputs = Inputs(QStringLiteral("themes/fuzz"), QStringLiteral("theme"));
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& input : inputs) {
        // Each input becomes theme F's repositary.xml, overwriting the previous one.
        env.WriteFile(QStringLiteral("Themes/F/repositary.xml"), ReadAll(input));
        try {
            theme.LoadTheme(ThemeFile(QStringLiteral("F")));
            // Three ticks with counters 0, 1000, 2000 and 0, 100, 200 make a loaded theme refresh
            // with changing values, not only load.
            for (int second = 0; second < 3; ++second) {
                table.SetCounters(2, 1000u * second, 100u * second);
                mine.Adapters->Tick();
                theme.Composition().Refresh();
            }
        } catch (const EMeterlynError&) {
        }
        theme.ForgetDocument();
    }
    // The canvas is declared after the theme and so destroyed before it; it leaves the composition
    // first.
    theme.Composition().RemoveCanvas(&canvas);
}

TEST(FuzzReplay, UsageLogs) {
    TestEnvironment env;
    const QString key = QStringLiteral("00-1A-2B-3C-4D-5E");
    const QString logs = env.DataPath() + QStringLiteral("Logs/");
    QDir().mkpath(logs);
    const QStringList inputs = Inputs(QStringLiteral("usage/fuzz"), QStringLiteral("usagelog"));
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& input : inputs) {
        const QByteArray bytes = ReadAll(input);
        // The input is written as the key's log files and the test clock is set to the time the
        // input carries, so the replay sees the present the fuzz target saw.
        UsageLogInput::Write(bytes, logs, key);
        env.clock.Set(UsageLogInput::Now(bytes));
        try {
            // A refused input may return false or throw EArchiveError; only a false return fails,
            // naming the input.
            EXPECT_TRUE(UsageLogInput::Exercise(logs, key)) << qPrintable(input);
        } catch (const EArchiveError&) {
        }
        // Messages posted while one input was exercised are dropped so they do not reach the next.
        DiscardPostedMessages();
    }
}

TEST(FuzzReplay, SettingsFiles) {
    TestEnvironment env;
    const QStringList inputs = Inputs(QStringLiteral("config/fuzz"), QStringLiteral("config"));
    ASSERT_FALSE(inputs.isEmpty());
    for (const QString& input : inputs) {
        env.WriteFile(QStringLiteral("config.ini"), ReadAll(input));
        // A fresh TSettingsFile per input reads the config.ini just overwritten.
        TSettingsFile settings(env.DataPath() + QStringLiteral("config.ini"));
        const int idle = settings.Read(Setting::idleperiod);
        // Whatever the file holds, the idle period read back stays within 1 to 60.
        EXPECT_TRUE(idle >= 1 && idle <= 60) << qPrintable(input);
        settings.ReadSection(QStringLiteral("settings"));
        // A write may be refused; only when it succeeds must 42 be read back.
        if (settings.Write(Setting::dimfactor, 42)) {
            EXPECT_EQ(settings.Read(Setting::dimfactor), 42) << qPrintable(input);
        }
    }
}
