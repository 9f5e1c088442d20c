/*
 * Tests TLinuxDesktop::RegisterPackageType, which writes a shared-mime-info package, a desktop
 * entry and a default in mimeapps.list for the program's file type. The fixture points
 * XDG_DATA_HOME and XDG_CONFIG_HOME into a temporary folder in SetUp and restores them in
 * TearDown, so registration lands there and not in the real user's folders. Whether a file was
 * rewritten or left alone is judged by its inode, since a replaced file gets a new one. The
 * outside tools update-mime-database and desktop-file-validate are only checked against when they
 * are installed.
 */
#include "platform/LinuxDesktop.h"

#include "config/Product.h"
#include "support/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const QByteArray kType(kPackageMimeType);
const QString kEntry = QString::fromLatin1(kApplicationId) + QStringLiteral(".desktop");

// The file's identity on disk: a replaced file is a new inode.
ino_t Inode(const QString& path) {
    // A file that cannot be stat'ed gives inode 0, so two missing files compare equal.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The line of a key in a desktop entry or a list, without the key.
QString Value(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return QStringLiteral("<none>");
}

// The XDG base folders of the current user pointed into a temporary folder while a test runs.
class PackageTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The set flag is kept apart from the value because qgetenv returns an empty array both
        // for an unset variable and for one set to empty.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome()));
    }
    // Variables that were not set before the test are removed again, not left set to empty.
    void TearDown() override {
        for (const auto& [name, value, set] : saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    // These folders are not created by SetUp; the registration makes what it writes into.
    QString DataHome() const { return dir.path() + QStringLiteral("/data"); }
    QString ConfigHome() const { return dir.path() + QStringLiteral("/config"); }
    QString MimeFile() const { return DataHome() + QStringLiteral("/mime/packages/meterlyn.xml"); }
    QString EntryFile() const { return DataHome() + QStringLiteral("/applications/") + kEntry; }
    QString ListFile() const { return ConfigHome() + QStringLiteral("/mimeapps.list"); }

    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved;
    QTemporaryDir dir;
    // desktop is constructed with the fixture, before SetUp changes the XDG variables.
    TLinuxDesktop desktop;
};
} // namespace

TEST_F(PackageTypeTest, RegistersTheTypeTheEntryAndTheDefault) {
    desktop.RegisterPackageType(QStringLiteral("/opt/meterlyn/bin/meterlyn"));

    const QByteArray xml = ReadAll(MimeFile());
    EXPECT_TRUE(xml.contains("<mime-type type=\"" + kType + "\">")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.dtp\"/>"));
    const QByteArray entry = ReadAll(EntryFile());
    // The program path is followed by the %f field code, and the MimeType list ends with a
    // semicolon.
    EXPECT_EQ(Value(entry, "Exec"), QStringLiteral("/opt/meterlyn/bin/meterlyn %f"));
    EXPECT_EQ(Value(entry, "MimeType"), QString::fromLatin1(kType) + QLatin1Char(';'));
    EXPECT_EQ(Value(entry, "Icon"), QString::fromLatin1(kApplicationId));
    // A fresh list is compared whole: it holds only the default group with this single entry.
    EXPECT_EQ(ReadAll(ListFile()),
              "[Default Applications]\n" + kType + "=" + kEntry.toUtf8() + ";\n");

    // shared-mime-info compiled the type in, where it is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(
            ReadAll(DataHome() + QStringLiteral("/mime/globs2")).contains(kType + ":*.dtp"));
    }
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess check;
        // Channels are merged so that warnings on either stream make the output non-empty and fail
        // the check, even with exit code 0.
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {EntryFile()});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0);
        EXPECT_TRUE(check.readAll().trimmed().isEmpty());
    }
}

// Every start registers again; files whose content is already right are left as they are.
TEST_F(PackageTypeTest, AFileIsWrittenOnlyWhenItsContentChanges) {
    desktop.RegisterPackageType(QStringLiteral("/opt/meterlyn/bin/meterlyn"));
    const ino_t mime = Inode(MimeFile());
    const ino_t entry = Inode(EntryFile());
    const ino_t list = Inode(ListFile());
    // Without update-mime-database no cache exists, and both readings are 0 and equal.
    const ino_t cache = Inode(DataHome() + QStringLiteral("/mime/mime.cache"));
    ASSERT_NE(mime, 0u);

    desktop.RegisterPackageType(QStringLiteral("/opt/meterlyn/bin/meterlyn"));
    EXPECT_EQ(Inode(MimeFile()), mime);
    EXPECT_EQ(Inode(EntryFile()), entry);
    EXPECT_EQ(Inode(ListFile()), list);
    EXPECT_EQ(Inode(DataHome() + QStringLiteral("/mime/mime.cache")), cache);

    // A program that moved gets an entry that starts it where it is now.
    desktop.RegisterPackageType(QStringLiteral("/usr/bin/meterlyn"));
    // Only the entry changes for a new program path; the type package and the list keep their
    // inodes.
    EXPECT_NE(Inode(EntryFile()), entry);
    EXPECT_EQ(Value(ReadAll(EntryFile()), "Exec"), QStringLiteral("/usr/bin/meterlyn %f"));
    EXPECT_EQ(Inode(MimeFile()), mime);
    EXPECT_EQ(Inode(ListFile()), list);
}

// The path is one argument of the Exec line whatever it holds.
TEST_F(PackageTypeTest, TheProgramPathIsQuotedAndEscapedAsTheEntryFormatWants) {
    const struct {
        const char* program;
        const char* exec;
        const char* tryExec;
    } cases[] = {
        {"/home/me/My Programs/meterlyn", R"("/home/me/My Programs/meterlyn" %f)",
         "/home/me/My Programs/meterlyn"},
        {"/opt/100%/meterlyn", "/opt/100%%/meterlyn %f", "/opt/100%/meterlyn"},
        {R"(/opt/a"b\c$d/meterlyn)", R"("/opt/a\\"b\\\\c\\$d/meterlyn" %f)",
         R"(/opt/a"b\\c$d/meterlyn)"},
    };
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Every case registers into the same folders, so each one overwrites the entry left by the
    // case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        desktop.RegisterPackageType(QString::fromUtf8(c.program));
        const QByteArray entry = ReadAll(EntryFile());
        EXPECT_EQ(Value(entry, "Exec"), QString::fromUtf8(c.exec));
        EXPECT_EQ(Value(entry, "TryExec"), QString::fromUtf8(c.tryExec));
        if (validator.isEmpty())
            continue;
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validator, {EntryFile()});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0);
        EXPECT_TRUE(check.readAll().trimmed().isEmpty());
    }
}

// The user's other associations stay; the program goes first among the defaults of its type.
TEST_F(PackageTypeTest, TheDefaultIsAddedToTheUsersListKeepingTheRest) {
    // A missing default group is appended after a blank line; an existing group gets the type
    // added just before the blank line that precedes the next group; an existing default list has
    // this entry moved to the front and its duplicate dropped; the type under Added Associations
    // alone stays there untouched.
    const struct {
        const char* what;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"no default group", "# mine\n[Added Associations]\ntext/plain=editor.desktop;\n",
         "# mine\n[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n" +
             kType + "=" + kEntry.toUtf8() + ";\n"},
        {"a group without the type",
         "[Default Applications]\ntext/html=browser.desktop;\n\n[Added Associations]\nx/y=z;\n",
         "[Default Applications]\ntext/html=browser.desktop;\n" + kType + "=" + kEntry.toUtf8() +
             ";\n\n[Added Associations]\nx/y=z;\n"},
        {"another program as the default",
         "[Default Applications]\n" + kType + "=other.desktop;" + kEntry.toUtf8() + ";\n",
         "[Default Applications]\n" + kType + "=" + kEntry.toUtf8() + ";other.desktop;\n"},
        {"the type under another group only",
         "[Added Associations]\n" + kType + "=other.desktop;\n",
         "[Added Associations]\n" + kType + "=other.desktop;\n\n[Default Applications]\n" + kType +
             "=" + kEntry.toUtf8() + ";\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites the list first, so it starts from its own before text and not from
        // the previous case's result.
        WriteAll(ListFile(), c.before);
        desktop.RegisterPackageType(QStringLiteral("/usr/bin/meterlyn"));
        EXPECT_EQ(ReadAll(ListFile()), c.after);
    }
}

// A list that is a link (kept with someone's other settings files) is not ours to replace.
TEST_F(PackageTypeTest, AListThatIsALinkIsLeftAlone) {
    // The link target is outside ConfigHome, and that folder is created by hand because the link
    // needs its parent to exist.
    const QString target = dir.path() + QStringLiteral("/dotfiles/mimeapps.list");
    WriteAll(target, "[Default Applications]\ntext/html=browser.desktop;\n");
    QDir().mkpath(ConfigHome());
    ASSERT_TRUE(QFile::link(target, ListFile()));
    desktop.RegisterPackageType(QStringLiteral("/usr/bin/meterlyn"));
    EXPECT_TRUE(QFileInfo(ListFile()).isSymLink());
    // The link is still a link and its target's content is unchanged byte for byte.
    EXPECT_EQ(ReadAll(target), "[Default Applications]\ntext/html=browser.desktop;\n");
    // The type and the entry are there all the same.
    EXPECT_TRUE(QFileInfo(EntryFile()).isFile());
}
