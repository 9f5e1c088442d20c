/*
 * Tests the autostart desktop entry that TLinuxDesktop writes to and removes from the autostart
 * folder under the XDG config home, or under ~/.config when that is not set. The fixture points
 * XDG_CONFIG_HOME at a temporary folder through EnvironmentOverride, so no test touches the user's
 * real configuration. ExecProgram reads the written Exec line back the way a desktop would, which
 * proves that any path survives quoting. Other tests show that removing twice does no harm, that a
 * symbolic link at the entry is replaced and not followed, and that the entry passes
 * desktop-file-validate when that tool is installed.
 */
#include "platform/LinuxDesktop.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Sets an environment variable for one test and puts the old value back.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentOverride() {
        if (had_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time.
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    bool had_;
    QByteArray saved_;
};

// The Exec value of a desktop entry read back as a desktop would: the key file's escapes
// first, then the quoting of the one argument.
QString ExecProgram(const QByteArray& entry) {
    QString value;
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            value = QString::fromUtf8(line.mid(5));
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                         : next == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                         : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                         : next == QLatin1Char('s') ? QChar(QLatin1Char(' '))
                                                    : next;
        } else {
            unescaped += value[i];
        }
    }
    // Anything other than exactly one quoted argument yields a marker that cannot equal a real
    // path.
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) ||
        !unescaped.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not one quoted argument>");
    QString program;
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // The i + 2 bound stops a backslash or % from swallowing the closing quote. For example,
        // "/tmp/100%% sure/x" gives /tmp/100% sure/x.
        if (c == QLatin1Char('\\') && i + 2 < unescaped.size())
            program += unescaped[++i];
        else if (c == QLatin1Char('%') && i + 2 < unescaped.size() &&
                 unescaped[i + 1] == QLatin1Char('%'))
            program += unescaped[++i];
        else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                 c == QLatin1Char('%') || c == QLatin1Char('\\'))
            return QStringLiteral("<unescaped %1>").arg(c);
        else
            program += c;
    }
    return program;
}

// Members are built in declaration order. dir must exist before configHome reads its path, and
// desktop is made after the override, so it sees the temporary config home.
class LinuxDesktopTest : public ::testing::Test {
protected:
    QString ConfigHome() const { return dir.path() + QStringLiteral("/config"); }
    QString EntryFile() const {
        return ConfigHome() + QStringLiteral("/autostart/meterlyn.desktop");
    }

    QTemporaryDir dir;
    EnvironmentOverride configHome{"XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config")};
    TLinuxDesktop desktop;
};
} // namespace

// Removing an entry that is already gone still returns true.
TEST_F(LinuxDesktopTest, WritesTheEntryAndRemovesItTwiceWithoutHarm) {
    EXPECT_EQ(TLinuxDesktop::AutostartFile(), EntryFile());
    EXPECT_FALSE(desktop.AutostartEntryExists());

    const QString program = QStringLiteral("/opt/meterlyn/bin/meterlyn");
    ASSERT_TRUE(desktop.SetAutostartEntry(true, program));
    EXPECT_TRUE(desktop.AutostartEntryExists());
    const QByteArray entry = ReadAll(EntryFile());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Meterlyn\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/meterlyn/bin/meterlyn\"\n"));
    // Written again, with another path, it is replaced.
    ASSERT_TRUE(desktop.SetAutostartEntry(true, QStringLiteral("/usr/bin/meterlyn")));
    EXPECT_EQ(ExecProgram(ReadAll(EntryFile())), QStringLiteral("/usr/bin/meterlyn"));

    EXPECT_TRUE(desktop.SetAutostartEntry(false, program));
    EXPECT_FALSE(desktop.AutostartEntryExists());
    EXPECT_FALSE(QFileInfo::exists(EntryFile()));
    EXPECT_TRUE(desktop.SetAutostartEntry(false, program));
    EXPECT_FALSE(desktop.AutostartEntryExists());
}

TEST_F(LinuxDesktopTest, AnyProgramPathComesBackFromExec) {
    // The paths hold shell, quoting, key-file and non-ASCII characters.
    const QString paths[] = {
        QStringLiteral("/home/jo/My Programs/meterlyn"),
        QStringLiteral("/tmp/a\"b`c$d\\e/meterlyn"),
        QStringLiteral("/tmp/100% sure/meterlyn"),
        QStringLiteral("/tmp/new\nline\tand tab/meterlyn"),
        QStringLiteral("/tmp/quote's (and) ;&|<>*?#~/meterlyn"),
        QStringLiteral("/tmp/ünïcødé/meterlyn"),
    };
    for (const QString& path : paths) {
        ASSERT_TRUE(desktop.SetAutostartEntry(true, path));
        const QByteArray entry = ReadAll(EntryFile());
        EXPECT_EQ(ExecProgram(entry), path) << entry.toStdString();
        // One line per key, whatever the path holds.
        EXPECT_EQ(entry.count('\n'),
                  TLinuxDesktop::AutostartEntry(QStringLiteral("/x")).count('\n'));
    }
}

TEST_F(LinuxDesktopTest, TheEntryPassesDesktopFileValidate) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The test is skipped, not failed, on machines without the tool.
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed here";
    ASSERT_TRUE(desktop.SetAutostartEntry(true, QStringLiteral("/tmp/My $Programs/meterlyn")));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(validator, {EntryFile()});
    // Waits up to 30 seconds, and the merged output explains any failure.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
}

// A link at the entry counts as existing, but writing or removing it must replace or delete the
// link itself and leave the file it points to untouched.
TEST_F(LinuxDesktopTest, ALinkAtTheEntryIsReplacedNotWrittenThrough) {
    const QString target = dir.path() + QStringLiteral("/elsewhere.desktop");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched");
    }
    QDir().mkpath(ConfigHome() + QStringLiteral("/autostart"));
    ASSERT_TRUE(QFile::link(target, EntryFile()));
    EXPECT_TRUE(desktop.AutostartEntryExists());

    ASSERT_TRUE(desktop.SetAutostartEntry(true, QStringLiteral("/usr/bin/meterlyn")));
    EXPECT_FALSE(QFileInfo(EntryFile()).isSymLink());
    EXPECT_EQ(ReadAll(target), QByteArray("untouched"));

    ASSERT_TRUE(QFile::remove(EntryFile()));
    ASSERT_TRUE(QFile::link(target, EntryFile()));
    EXPECT_TRUE(desktop.SetAutostartEntry(false, QString()));
    EXPECT_FALSE(QFileInfo(EntryFile()).isSymLink());
    EXPECT_EQ(ReadAll(target), QByteArray("untouched"));
}

TEST_F(LinuxDesktopTest, WithoutAnAbsoluteConfigHomeTheEntryGoesBelowHome) {
    const QString home = dir.path() + QStringLiteral("/home");
    const EnvironmentOverride homeOverride("HOME", QFile::encodeName(home));
    // An empty or relative XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
    for (const QByteArray& value : {QByteArray(), QByteArray("relative/config")}) {
        const EnvironmentOverride config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(TLinuxDesktop::AutostartFile(),
                  home + QStringLiteral("/.config/autostart/meterlyn.desktop"));
    }
    // The loop's overrides are gone here, so XDG_CONFIG_HOME is the fixture's value again and the
    // entry lands at EntryFile().
    ASSERT_TRUE(desktop.SetAutostartEntry(true, QStringLiteral("/usr/bin/meterlyn")));
    EXPECT_TRUE(QFileInfo::exists(EntryFile()));
}
