/*
 * Tests the settings-file reader and writer against files written into a per-test environment.
 * Each test writes config.ini content through the fixture, opens a TSettingsFile on that path, and
 * checks reads, writes and the exact bytes left on disk. Open and OnDisk both use the same file in
 * env's data folder, so a test can rewrite the file behind an open TSettingsFile to check that
 * edits on disk are picked up. Later tests cover start-up through OpenSettings, which reports
 * errors into env.messages. They also cover the first-run check, the data-folder lookup from
 * environment variables, change handlers and range clamping of numeric settings.
 */
#include "config/SettingsFile.h"
#include "config/DataFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class SettingsFileTest : public ::testing::Test {
protected:
    // Writes content as config.ini in env's data folder and returns a settings object bound to
    // that path; loops call it once per case, so each case starts from its own content.
    TSettingsFile Open(const QByteArray& content) {
        env.WriteFile(QStringLiteral("config.ini"), content);
        return TSettingsFile(env.DataPath() + QStringLiteral("config.ini"));
    }
    // Raw bytes of config.ini, compared against a whole expected file so that any change beyond
    // the intended line shows up.
    QByteArray OnDisk() const { return env.ReadFile(QStringLiteral("config.ini")); }

    // Per-test environment; its data path holds config.ini, and its clock and messages fields are
    // used by the start-up tests.
    TestEnvironment env;
};
} // namespace

// Each stored text is read as an integer with default -7 and as a boolean with default true, so -7
// means the text was rejected. Decimal, $ and 0x/0X hex and surrounding spaces are accepted;
// words, fractions, trailing letters, a bare $ and values beyond int range are not. 0xFFFFFFFF
// reads as -1, its 32-bit pattern taken as signed. The boolean is false only for 0, and rejected
// texts fall back to true.
TEST_F(SettingsFileTest, IntegerAndBooleanReadRules) {
    struct Case {
        const char* stored;
        int asInteger; // read with default -7
        bool asBool;   // read with default true
    } const cases[] = {
        {"12", 12, true},         {"0", 0, false},           {"2", 2, true},
        {"-3", -3, true},         {"$1F", 31, true},         {"0x1F", 31, true},
        {"0X1f", 31, true},       {"yes", -7, true},         {"true", -7, true},
        {"", -7, true},           {"1.5", -7, true},         {"12abc", -7, true},
        {" 42 ", 42, true},       {"99999999999", -7, true}, {"$", -7, true},
        {"0xFFFFFFFF", -1, true},
    };
    for (const Case& c : cases) {
        // One key per file, so no earlier case can leak into the next.
        TSettingsFile file = Open(QByteArray("[settings]\nvalue=") + c.stored + "\n");
        EXPECT_EQ(file.ReadInteger(QStringLiteral("settings"), QStringLiteral("value"), -7),
                  c.asInteger)
            << "stored " << c.stored;
        EXPECT_EQ(file.ReadBool(QStringLiteral("settings"), QStringLiteral("value"), true),
                  c.asBool)
            << "stored " << c.stored;
    }
    // A word such as yes is not a boolean: with default false the read stays false, which shows
    // the true results above were the default, not a parse of the word.
    TSettingsFile file = Open("[settings]\nflag=yes\n");
    EXPECT_FALSE(file.ReadBool(QStringLiteral("settings"), QStringLiteral("flag"), false));
}

// Sections and keys match without regard to case, values are trimmed, CRLF line ends and ;
// comments are handled, and only the first matching section and the first matching key count.
TEST_F(SettingsFileTest, NamesIgnoreCaseAndTheFirstMatchWins) {
    TSettingsFile file =
        Open("; comment\r\n[Settings]\r\nActiveTheme = First \r\nactivetheme=Second\r\n"
             "[SETTINGS]\r\nactivetheme=Third\r\nother=x\r\n");
    // The key asked in capitals matches ActiveTheme; the value is First without its spaces, and
    // the later activetheme line is not used.
    EXPECT_EQ(file.ReadString(QStringLiteral("settings"), QStringLiteral("ACTIVETHEME"), QString()),
              QStringLiteral("First"));
    // A second section of the same name is not searched.
    EXPECT_FALSE(file.ValueExists(QStringLiteral("settings"), QStringLiteral("other")));
    // ReadSection lists key names as written, duplicates kept, taken only from the first section
    // of that name.
    EXPECT_EQ(file.ReadSection(QStringLiteral("sEtTiNgS")),
              (QStringList{QStringLiteral("ActiveTheme"), QStringLiteral("activetheme")}));
    // A section that does not exist yields the given default.
    EXPECT_EQ(
        file.ReadString(QStringLiteral("missing"), QStringLiteral("key"), QStringLiteral("def")),
        QStringLiteral("def"));
}

// A write edits only what it concerns: comments, blank lines, lines without an equals sign and
// CRLF line ends all stay, so each step compares the whole file with an edited copy of the
// original.
TEST_F(SettingsFileTest, AWriteKeepsEverythingElseByteForByte) {
    const QByteArray original = "; my notes\r\n\r\n[settings]\r\n# keep me\r\naccuracy=2\r\n"
                                "odd line without equals\r\n\r\n[custom]\r\nmine=1\r\n";
    TSettingsFile file = Open(original);
    // Changing an existing key replaces just its value in place.
    ASSERT_TRUE(file.Write(Setting::accuracy, 5));
    QByteArray expected = original;
    expected.replace("accuracy=2", "accuracy=5");
    EXPECT_EQ(OnDisk(), expected);

    // A new key lands in its section, before the blank separator.
    ASSERT_TRUE(file.Write(Setting::dimfactor, 40));
    // The new key goes after the last non-blank line of the settings section, here the line
    // without an equals sign, and before the blank line that separates [custom].
    expected.replace("odd line without equals\r\n", "odd line without equals\r\ndimfactor=40\r\n");
    EXPECT_EQ(OnDisk(), expected);

    // A new section is appended at the end.
    ASSERT_TRUE(
        file.WriteBool(QStringLiteral("performlogs"), QStringLiteral("00-11-22-33-44-55"), false));
    // The new section gets a blank line before it and the file's CRLF line ends; boolean false is
    // stored as 0.
    expected += "\r\n[performlogs]\r\n00-11-22-33-44-55=0\r\n";
    EXPECT_EQ(OnDisk(), expected);
    // PerformLogs reads the performlogs entry for the given name: the name written false gives
    // false, a name not in the file gives true.
    EXPECT_FALSE(file.PerformLogs(QStringLiteral("00-11-22-33-44-55")));
    EXPECT_TRUE(file.PerformLogs(QStringLiteral("AA-BB-CC-DD-EE-FF")));

    // Deletion matches section and key without regard to case and removes the whole line, line end
    // included.
    ASSERT_TRUE(file.DeleteKey(QStringLiteral("SETTINGS"), QStringLiteral("Accuracy")));
    expected.replace("accuracy=5\r\n", "");
    EXPECT_EQ(OnDisk(), expected);
}

// Reads are not served from a stale copy: after the file is rewritten on disk, reads return the
// new values, including a key the first read never saw.
TEST_F(SettingsFileTest, ReadsAnEditMadeOnDisk) {
    TSettingsFile file = Open("[settings]\nx=1\n");
    EXPECT_EQ(file.Read(Setting::x), 1);
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\nx=1234\ny=5\n");
    EXPECT_EQ(file.Read(Setting::x), 1234);
    EXPECT_EQ(file.Read(Setting::y), 5);
}

// A write must put a new file in place of the old one rather than rewrite the old one's bytes.
TEST_F(SettingsFileTest, WritesByAtomicReplace) {
    TSettingsFile file = Open("[settings]\nx=1\n");
    const QString path = env.DataPath() + QStringLiteral("config.ini");
    // Another link to the old file keeps the old content: the write made a new file.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                     QFile::encodeName(env.DataPath() + QStringLiteral("old.ini")).constData()),
              0);
    // The hard link old.ini shares the original file's data, so its bytes would change only if the
    // write reused that file.
    const QByteArray before = env.ReadFile(QStringLiteral("old.ini"));
    ASSERT_TRUE(file.Write(Setting::x, 2));
    EXPECT_EQ(env.ReadFile(QStringLiteral("old.ini")), before);
    EXPECT_EQ(OnDisk(), QByteArray("[settings]\nx=2\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(env.DataPath()).entryList(QDir::Files).size(), 2);
}

// FileSizeLimit caps file growth for its scope, so writing the new content fails; the rest checks
// that the failed write changed nothing.
TEST_F(SettingsFileTest, AFailedWriteLeavesTheFileAsItWas) {
    TSettingsFile file = Open("[settings]\nx=1\n");
    {
        // Files may not grow past 8 bytes now: a full disk, for whoever we run as.
        FileSizeLimit limit(8);
        // Failure is reported by returning false.
        EXPECT_FALSE(file.Write(Setting::x, 2));
    }
    // The value read is still the old one, and the bytes on disk are untouched.
    EXPECT_EQ(file.Read(Setting::x), 1);
    EXPECT_EQ(OnDisk(), QByteArray("[settings]\nx=1\n"));
    // Only config.ini is in the folder, so no partly written file is left behind.
    EXPECT_EQ(QDir(env.DataPath()).entryList(QDir::Files), QStringList{"config.ini"});
}

// Malformed or unusual files must still be read and then accept a write. Each case checks the read
// of settings/x against an expected prefix, then writes settings/y and reads it back.
TEST_F(SettingsFileTest, BadFilesReadWithoutFault) {
    QByteArray garbage;
    // A fixed byte pattern of 100000 bytes with no line structure to rely on.
    for (int i = 0; i < 100000; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    QByteArray huge;
    // About 20000 lines in an earlier section, so the settings section lies far into the file.
    for (int i = 0; i < 20000; ++i)
        huge += "key" + QByteArray::number(i) + "=some value that takes room " +
                QByteArray::number(i) + "\n";
    struct Case {
        const char* name;
        QByteArray content;
        const char* expectedX; // read of settings/x with default "def"
    } const cases[] = {
        {"binary", garbage, "def"},
        {"bom", "\xEF\xBB\xBF[settings]\r\nx=bom\r\n", "bom"},
        {"lf", "[settings]\nx=lf\n", "lf"},
        {"no final line end", "[settings]\nx=last", "last"},
        {"no equals", "[settings]\nx\nx=after\n", "after"},
        {"unclosed section", "[settings\nx=open\n", "open"},
        {"quoted", "[settings]\nx=\"quoted\"\n", "quoted"},
        {"large", "[other]\n" + huge + "[settings]\nx=found\n", "found"},
        {"empty", "", "def"},
        {"nul bytes", QByteArray("[settings]\nx=a\0b\n", 16), "a"},
    };
    for (const Case& c : cases) {
        TSettingsFile file = Open(c.content);
        const QString read =
            file.ReadString(QStringLiteral("settings"), QStringLiteral("x"), QStringLiteral("def"));
        // Only the expected prefix is compared, so the NUL case passes whether the value stops at
        // the NUL or not. The other cases show a BOM is skipped, a line without an equals sign is
        // passed over, an unclosed section header still names settings, and the opening quote of a
        // quoted value is removed.
        EXPECT_EQ(read.left(QString::fromUtf8(c.expectedX).size()), QString::fromUtf8(c.expectedX))
            << c.name;
        // Every file, however bad, still takes a write, and the written value reads back.
        EXPECT_TRUE(
            file.WriteString(QStringLiteral("settings"), QStringLiteral("y"), QStringLiteral("ok")))
            << c.name;
        EXPECT_EQ(file.ReadString(QStringLiteral("settings"), QStringLiteral("y"), QString()),
                  QStringLiteral("ok"))
            << c.name;
    }
}

// Line breaks inside a value must not split it into new lines, or the value could start a new
// section or key.
TEST_F(SettingsFileTest, ValuesWithLineBreaksStayOnOneLine) {
    TSettingsFile file = Open("");
    ASSERT_TRUE(file.WriteString(QStringLiteral("settings"), QStringLiteral("x"),
                                 QStringLiteral("a\r\n[evil]\nb")));
    // settings still holds just x, and no evil section came out of the value.
    EXPECT_EQ(file.ReadSection(QStringLiteral("settings")), QStringList{QStringLiteral("x")});
    EXPECT_EQ(file.ReadSection(QStringLiteral("evil")), QStringList());
}

// OpenSettings stores the start time in created each time it runs: the system locale's short date,
// a space and the long time text, in local time with no UTC mark.
TEST_F(SettingsFileTest, OpenSettingsWritesCreatedAtEveryStart) {
    // The test clock sets the time OpenSettings sees.
    env.clock.Set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    std::unique_ptr<TSettingsFile> settings = OpenSettings();
    const QString first = settings->Read(Setting::created);
    const QLocale locale = QLocale::system();
    EXPECT_EQ(first, locale.toString(QDate(2026, 3, 4), QLocale::ShortFormat) + QLatin1Char(' ') +
                         LongTimeText(QTime(5, 6, 7), locale));
    EXPECT_FALSE(first.contains(QStringLiteral("UTC")));

    // A second start overwrites created with the new time.
    env.clock.Set(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    settings = OpenSettings();
    const QString midnight = settings->Read(Setting::created);
    // Exactly midnight: the time is left out.
    EXPECT_EQ(midnight, locale.toString(QDate(2026, 3, 5), QLocale::ShortFormat));
    // Neither start showed a message.
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST_F(SettingsFileTest, OpenSettingsReportsAnUnwritableFolderOnce) {
    // A data folder that is a file cannot hold config.ini, whoever we run as.
    env.WriteFile(QStringLiteral("blocked"), "not a folder");
    SetFolders(env.DataPath() + QStringLiteral("blocked/"), env.ProgramPath());
    // Opening still returns an object even though config.ini cannot be created.
    const std::unique_ptr<TSettingsFile> settings = OpenSettings();
    // Exactly one message for the failed open; the last check shows that later calls add none.
    ASSERT_EQ(env.messages.messages.size(), 1u);
    const auto& m = env.messages.messages.front();
    EXPECT_EQ(m.caption, QStringLiteral("Config Error"));
    EXPECT_EQ(m.text,
              QStringLiteral(
                  "Meterlyn was not able to access its config file. Please ensure that you are "
                  "running with correct administrator privileges or change data path "
                  "preferences in the Settings dialog."));
    EXPECT_EQ(m.icon, MessageIcon::Error);
    // Reads give defaults, writes fail quietly.
    EXPECT_EQ(settings->Read(Setting::dimfactor), 50);
    EXPECT_FALSE(settings->Write(Setting::dimfactor, 20));
    EXPECT_EQ(env.messages.messages.size(), 1u);
}

// IsFirstRun is false only when the settings section holds both activeadapter and monthoffset, in
// any letter case and with any value, empty included. Either key alone, an empty file, or both
// keys under another section count as a first run.
TEST_F(SettingsFileTest, FirstRunUnlessBothAdapterAndMonthOffsetExist) {
    struct Case {
        const char* content;
        bool firstRun;
    } const cases[] = {
        {"", true},
        {"[settings]\nactiveadapter=00-11-22-33-44-55\n", true},
        {"[settings]\nmonthoffset=0\n", true},
        {"[settings]\nActiveAdapter=00-11-22-33-44-55\nMONTHOFFSET=3\n", false},
        {"[settings]\nactiveadapter=\nmonthoffset=\n", false}, // present, even if empty
        {"[other]\nactiveadapter=x\nmonthoffset=1\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFirstRun(Open(c.content)), c.firstRun) << c.content;
}

// InitFolders takes the data folder from the program's data variable when it is non-empty, else
// from XDG_DATA_HOME plus a fixed subpath, creates it and ends it with a slash.
TEST(DataFolder, FollowsMeterlynDataOrXdgDataHome) {
    // Both variables are saved and restored at the end, since the process environment outlives the
    // test.
    const QByteArray oldData = qgetenv("METERLYN_DATA");
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    QTemporaryDir dir;
    // An empty value counts as unset, so the XDG path is used.
    qputenv("METERLYN_DATA", "");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    InitFolders();
    EXPECT_EQ(DataFolder(), dir.path() + QStringLiteral("/Darvelo/Meterlyn 2/"));
    EXPECT_TRUE(QFileInfo(DataFolder()).isDir());
    // A nested path that does not exist yet is created down to its last level and given a trailing
    // slash.
    qputenv("METERLYN_DATA", (dir.path() + QStringLiteral("/a/b/c")).toUtf8());
    InitFolders();
    EXPECT_EQ(DataFolder(), dir.path() + QStringLiteral("/a/b/c/"));
    EXPECT_TRUE(QFileInfo(DataFolder()).isDir());
    // The program folder also ends with a slash, so file names can be appended directly.
    EXPECT_TRUE(ProgramFolder().endsWith(QLatin1Char('/')));
    qputenv("METERLYN_DATA", oldData);
    qputenv("XDG_DATA_HOME", oldXdg);
}

// Writing the value already stored leaves the file as it was, calls no change handler and keeps
// Generation. A different value rewrites only that line, as key=value without the spaces.
TEST_F(SettingsFileTest, AValueAlreadyStoredIsNotWrittenAgain) {
    TSettingsFile file = Open("; kept as written\n[settings]\nx = 5\n");
    int changes = 0;
    file.AddChangeHandler([&](const QString&, const QString&) { ++changes; });
    const quint64 generation = file.Generation();
    EXPECT_TRUE(file.Write(Setting::x, 5));
    EXPECT_EQ(OnDisk(), QByteArray("; kept as written\n[settings]\nx = 5\n"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(file.Generation(), generation);
    EXPECT_TRUE(file.Write(Setting::x, 6));
    // The spaced line becomes x=6 while the comment line is kept.
    EXPECT_EQ(OnDisk(), QByteArray("; kept as written\n[settings]\nx=6\n"));
    EXPECT_EQ(changes, 1);
    // Generation grows with a real change, so comparing it tells whether anything changed.
    EXPECT_GT(file.Generation(), generation);
}

// Handlers get the section and key of each write or delete that changes the file, nothing for a
// delete of an absent key, and an empty section and key, shown as /, when the file changed on
// disk.
TEST_F(SettingsFileTest, ChangeHandlersHearEveryChange) {
    TSettingsFile file = Open("[settings]\nx=1\n");
    QStringList heard;
    const int id = file.AddChangeHandler([&](const QString& section, const QString& key) {
        heard << section + QLatin1Char('/') + key;
    });
    EXPECT_TRUE(file.Write(Setting::accuracy, 4));
    // Deleting x notifies; deleting the absent key on the next line does not.
    file.DeleteKey(QStringLiteral("settings"), QStringLiteral("x"));
    file.DeleteKey(QStringLiteral("settings"), QStringLiteral("absent"));
    EXPECT_EQ(heard, (QStringList{"settings/accuracy", "settings/x"}));

    // Someone else edits the file: anything may have changed.
    heard.clear();
    // Removing first means the rewrite makes a new file on disk instead of changing the old one in
    // place.
    QFile::remove(env.DataPath() + QStringLiteral("config.ini"));
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\naccuracy=7\nmonthoffset=3\n");
    // The read notices the outside change and reports it once as one empty section and key.
    EXPECT_EQ(file.Read(Setting::accuracy), 7);
    EXPECT_EQ(heard, QStringList{QStringLiteral("/")});

    // Removed by the id AddChangeHandler returned, the handler hears nothing more.
    file.RemoveChangeHandler(id);
    heard.clear();
    EXPECT_TRUE(file.Write(Setting::accuracy, 5));
    EXPECT_TRUE(heard.isEmpty());
}

// ReadProgramSettings uses defaults for missing keys (accuracy 2, averagedata 5) and clamps
// accuracy to 0..14 and averagedata to 0..10.
TEST_F(SettingsFileTest, ProgramWideValuesStayInTheDialogsRanges) {
    struct Case {
        const char* content;
        int accuracy;
        int averageData;
    } const cases[] = {
        {"[settings]\n", 2, 5},
        {"[settings]\naccuracy=4\naveragedata=0\n", 4, 0},
        {"[settings]\naccuracy=2147483647\naveragedata=99\n", 14, 10},
        {"[settings]\naccuracy=-1\naveragedata=-5\n", 0, 0},
    };
    for (const Case& c : cases) {
        const TSettingsFile file = Open(c.content);
        const TProgramSettings values = ReadProgramSettings(&file);
        EXPECT_EQ(values.Accuracy, c.accuracy) << c.content;
        EXPECT_EQ(values.AverageData, c.averageData) << c.content;
    }
}

// Numbers edited by hand into config.ini stay within what the settings dialog offers: no
// overflowing timers, dim levels or decimal places.
TEST_F(SettingsFileTest, NumbersAreKeptToTheirRangesWhenRead) {
    // Each case writes one key under settings and reads it through its typed setting. The expected
    // values show the bounds: accuracy 0..14, idleperiod 1..60, dimfactor 1..90, averagedata at
    // most 10, monthoffset at most 30, preferredformat 0..4, and x and y within plus or minus
    // 1000000. In-range values such as dimfactor 45 and x -20 pass unchanged.
    const struct {
        IntSetting setting;
        const char* stored;
        int read;
    } cases[] = {
        {Setting::accuracy, "2147483647", 14}, {Setting::accuracy, "-1", 0},
        {Setting::idleperiod, "2147484", 60},  {Setting::idleperiod, "0", 1},
        {Setting::dimfactor, "8421505", 90},   {Setting::dimfactor, "-7", 1},
        {Setting::averagedata, "255", 10},     {Setting::monthoffset, "31", 30},
        {Setting::preferredformat, "9", 4},    {Setting::preferredformat, "-2", 0},
        {Setting::x, "2147483647", 1000000},   {Setting::y, "-2147483648", -1000000},
        {Setting::dimfactor, "45", 45},        {Setting::x, "-20", -20},
    };
    for (const auto& c : cases) {
        // The key written is the setting's own name.
        TSettingsFile file =
            Open(QByteArray("[settings]\n") + c.setting.name + '=' + c.stored + '\n');
        EXPECT_EQ(file.Read(c.setting), c.read) << c.setting.name << '=' << c.stored;
    }
}

// A config.ini that is not a settings file of ours (a FIFO, a device, far too large) is refused
// at once: start-up says "Config Error", and the file is never written over.
TEST_F(SettingsFileTest, SpecialOrOversizedFilesAreRefusedAndKept) {
    const QString path = env.DataPath() + QStringLiteral("config.ini");
    // Comment padding makes the file longer than kMaxFileSize while it still starts with a valid
    // section, so only its size can cause the refusal.
    QByteArray oversized = "[settings]\nx=5\n";
    oversized += QByteArray(TSettingsFile::kMaxFileSize, ';');
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"link to a device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"oversized", [&] { env.WriteFile(QStringLiteral("config.ini"), oversized); }},
    };
    for (const auto& c : cases) {
        // The path is cleared whether it holds a file, link, FIFO or folder, so the next case can
        // make its own kind there.
        QFile::remove(path);
        QDir().rmdir(path);
        c.make();
        env.messages.messages.clear();
        // For each kind: one Config Error, reads that give defaults (x reads 0), and writes that
        // fail.
        const std::unique_ptr<TSettingsFile> settings = OpenSettings(); // returns at once
        ASSERT_EQ(env.messages.messages.size(), 1u) << c.what;
        EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Config Error")) << c.what;
        EXPECT_EQ(settings->Read(Setting::x), 0) << c.what;
        EXPECT_FALSE(settings->Write(Setting::dimfactor, 20)) << c.what;
    }
    // The oversized file still has its full size, so it was not written over.
    EXPECT_EQ(QFileInfo(path).size(), oversized.size());
    QFile::remove(path);
}
