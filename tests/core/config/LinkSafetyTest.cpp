// Nothing the program rewrites is written through a symbolic link: a link at the path is
// replaced itself, and the file it pointed to stays as it was.
#include "config/AtomicFile.h"
#include "config/SettingsFile.h"
#include "document/ThemeDocument.h"
#include "support/Files.h"
#include "support/TestSupport.h"
#include "usage/Archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// Each case rewrites a path where a link to a file outside the data folder has been put; the write
// must succeed, the outside file must keep its bytes, and the path must end up as a regular file.
TEST(LinkSafety, ALinkAtAPathWeRewriteIsReplacedNotFollowed) {
    TestEnvironment env;
    QTemporaryDir outsideFolder;
    const QString outside = outsideFolder.path() + QStringLiteral("/precious.txt");
    const QByteArray precious = "not the program's to write\n";
    const struct {
        const char* what;
        QString path; // relative to the data folder
        std::function<bool()> write;
    } cases[] = {
        {"config.ini", QStringLiteral("config.ini"),
         [&] { return env.OpenSettingsFile().Write(Setting::x, 7); }},
        {"theme document", QStringLiteral("Themes/T/repositary.xml"),
         [&] {
             const TThemeDocumentPtr document = ParseThemeDocument(
                 "<theme/>", env.DataPath() + QStringLiteral("Themes/T/repositary.xml"));
             return document && SaveThemeDocument(*document);
         }},
        {"usage log", QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat"),
         [&] {
             TArchive log(QStringLiteral("00-1A-2B-3C-4D-5E"));
             log.Add(100, 0);
             return log.Save();
         }},
        {"any file", QStringLiteral("file.bin"),
         [&] { return WriteFileAtomically(env.DataPath() + QStringLiteral("file.bin"), "new"); }},
    };
    // The outside file is written again at each pass, so every case starts from the same precious
    // content.
    for (const auto& c : cases) {
        QFile target(outside);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(precious);
        target.close();
        const QString path = env.DataPath() + c.path;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Anything left at the path by the previous case is removed so that the link can be made
        // there.
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(outside, path)) << c.what;
        EXPECT_TRUE(c.write()) << c.what;
        EXPECT_EQ(ReadAll(outside), precious) << c.what;
        // Checking the path itself shows the link was replaced rather than written through.
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.what;
        EXPECT_TRUE(QFileInfo(path).isFile()) << c.what;
    }
}

// A write that falls short (a full disk) changes nothing and leaves no stray file behind.
TEST(LinkSafety, AShortWriteKeepsTheOldFile) {
    TestEnvironment env;
    const QString path = env.DataPath() + QStringLiteral("data.bin");
    ASSERT_TRUE(WriteFileAtomically(path, "old content"));
    {
        // The limit lasts only inside these braces, so the first write and the reads afterwards
        // are not limited.
        FileSizeLimit full(4);
        EXPECT_FALSE(WriteFileAtomically(path, "a much longer new content"));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("old content"));
    // Hidden entries are listed too, so a leftover temporary file of any name would show up beside
    // data.bin.
    EXPECT_EQ(QDir(env.DataPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.bin"});
}
