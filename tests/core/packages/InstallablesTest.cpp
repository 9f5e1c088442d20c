/*
 * Tests theme export to a compressed package. Each test builds a theme folder in a temporary
 * directory, calls ExportTheme, and checks the package or the result it reports. The first test
 * checks the package with an outside python3 script. The others check that a folder without files,
 * bad file names and a link at the target are handled without writing where they should not.
 */
#include "packages/Installables.h"

#include "packages/ZLibCompression.h"
#include "support/Files.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

using Files = std::map<QString, QByteArray>;

class ExportTest : public ::testing::Test {
protected:
    // Paths lie inside the fixture's temporary directory, which is removed with the fixture.
    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QTemporaryDir dir;
};
} // namespace

// Every file directly in the folder, hidden and read-only ones too, in the order the folder
// lists them; a python reader with its own zlib gets them back byte for byte, and nothing of
// the sub-folder.
TEST_F(ExportTest, AnIndependentReaderGetsEveryFileOfTheFolderBack) {
    // The check needs python3; without it the test is skipped rather than failed.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed here";
    // 70000 random bytes from a fixed seed, the same on each run and hard to compress.
    QByteArray binary(70000, Qt::Uninitialized);
    QRandomGenerator random(3);
    for (char& byte : binary)
        byte = static_cast<char>(random.bounded(256));
    const Files files = {{QStringLiteral("repositary.xml"), ThemeXml("x").repeated(50)},
                         {QStringLiteral("back.bmp"), binary},
                         {QStringLiteral(".hidden"), "hidden"},
                         {QStringLiteral("empty.txt"), QByteArray()},
                         {QStringLiteral("read-only.txt"), "read only"},
                         {QStringLiteral("caf\u00e9.txt"), "accent"}};
    for (const auto& [name, content] : files)
        WriteAll(Path("theme/") + name, content);
    // Readable by the owner only, so export must read a file it could not write.
    QFile::setPermissions(Path("theme/read-only.txt"), QFile::ReadOwner);
    WriteAll(Path("theme/sub/inner.txt"), "in a sub-folder");
    WriteAll(Path("theme/sub/deeper/more.txt"), "deeper");

    ASSERT_TRUE(ExportTheme(Path("theme"), Path("out.dtp")));

    QProcess reader;
    reader.start(python, {TestDataPath(QStringLiteral("packages/read_package.py")), Path("out.dtp"),
                          Path("read")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QStringList order;
    // Each output line holds a prefix, a space, then a file name; the names give the order the
    // package holds.
    for (const QByteArray& line : reader.readAllStandardOutput().trimmed().split('\n'))
        order << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
    // An unsorted listing with hidden and system files gives the folder's own order, which the
    // package must follow.
    const QStringList listed =
        QDir(Path("theme")).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    EXPECT_EQ(order, listed);
    QStringList expected;
    for (const auto& [name, content] : files) {
        expected << name;
        EXPECT_EQ(ReadAll(Path("read/") + name), content) << name.toStdString();
    }
    expected.sort();
    // The extracted folder holds exactly the top-level files, so nothing from sub was packed.
    EXPECT_EQ(Entries(Path("read")), expected);
}

// A folder with only sub-folders reports success but writes no package, and an existing package at
// the target keeps its content.
TEST_F(ExportTest, AFolderWithoutFilesWritesNothing) {
    WriteAll(Path("theme/sub/inner.txt"), "in a sub-folder");
    WriteAll(Path("old.dtp"), "an older package");
    EXPECT_TRUE(ExportTheme(Path("theme"), Path("new.dtp")));
    EXPECT_TRUE(ExportTheme(Path("theme"), Path("old.dtp")));
    EXPECT_FALSE(QFileInfo::exists(Path("new.dtp")));
    EXPECT_EQ(ReadAll(Path("old.dtp")), "an older package");
}

// Linux allows names that a package cannot carry; each is named, and no package is written.
TEST_F(ExportTest, NamesAPackageCannotCarryAreReportedByName) {
    WriteAll(Path("theme/fine.txt"), "fine");
    WriteAll(Path("theme/C:drive.txt"), "colon");
    WriteAll(Path("theme/line\nbreak.txt"), "control character");
    WriteAll(Path("theme/back\\slash.txt"), "separator");
    // The result tests false on failure and carries a caption and text for the user.
    const TResult result = ExportTheme(Path("theme"), Path("out.dtp"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.Caption(), QStringLiteral("Export Theme"));
    // Each bad name appears quoted, the line break shown as \x0a, while the good name is not
    // listed.
    for (const char* name : {"\"C:drive.txt\"", "\"line\\x0abreak.txt\"", "\"back\\slash.txt\""})
        EXPECT_TRUE(result.Text().contains(QString::fromUtf8(name)))
            << name << " in " << result.Text().toStdString();
    EXPECT_FALSE(result.Text().contains(QStringLiteral("fine.txt")));
    EXPECT_FALSE(QFileInfo::exists(Path("out.dtp")));
}

// A link at the chosen package path is replaced by the package; its target is not written.
TEST_F(ExportTest, ALinkAtThePackagePathIsReplacedNotFollowed) {
    WriteAll(Path("theme/repositary.xml"), ThemeXml("x"));
    WriteAll(Path("elsewhere.txt"), "someone else's file");
    ASSERT_TRUE(QFile::link(Path("elsewhere.txt"), Path("out.dtp")));
    // Export succeeds and out.dtp becomes a regular file while the linked file keeps its content.
    EXPECT_TRUE(ExportTheme(Path("theme"), Path("out.dtp")));
    EXPECT_EQ(ReadAll(Path("elsewhere.txt")), "someone else's file");
    EXPECT_FALSE(QFileInfo(Path("out.dtp")).isSymLink());
    // The program's own decompressor gets the one theme file back.
    TZLibCompression().DecompressFiles(Path("out.dtp"), Path("back"));
    EXPECT_EQ(ReadAll(Path("back/repositary.xml")), ThemeXml("x"));
}
