/*
 * Tests DeleteFolderTree and FolderTreeRefusal on folders made inside a temporary folder that is
 * removed after each test. Deletion must get through read-only files, hidden entries and folders
 * without rights, and it removes links without touching what they point to. A folder named through
 * a link is emptied and both stay. A missing folder counts as done, while an empty or blank path,
 * a file, a file-system root, the home folder or any folder holding it raises EFolderTreeError.
 * HomeOverride moves HOME for one test so that the home check can be tried on folders the test
 * owns.
 */
#include "config/FolderTree.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

namespace {
// ASSERT_TRUE here only returns from this helper, so the calling test goes on after a failed open.
void Write(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Points HOME elsewhere for one test.
class HomeOverride {
public:
    // Saves HOME before replacing it and puts the saved value back on destruction; copying is
    // deleted, so the value is put back exactly once.
    explicit HomeOverride(const QString& home) : saved_(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(home));
    }
    ~HomeOverride() { qputenv("HOME", saved_); }
    HomeOverride(const HomeOverride&) = delete;
    HomeOverride& operator=(const HomeOverride&) = delete;

private:
    QByteArray saved_;
};

class FolderTreeTest : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QTemporaryDir dir;
};
} // namespace

TEST_F(FolderTreeTest, RemovesHiddenReadOnlyAndNestedEntriesAndTheFolder) {
    const QString tree = Path(QStringLiteral("data"));
    Write(tree + QStringLiteral("/config.ini"));
    Write(tree + QStringLiteral("/.hidden"));
    Write(tree + QStringLiteral("/Logs/00-1A-2B-3C-4D-5E.dat"));
    Write(tree + QStringLiteral("/Themes/Plain/.cache/x"));
    Write(tree + QStringLiteral("/Themes/Plain/repositary.xml"));
    QFile::setPermissions(tree + QStringLiteral("/config.ini"), QFile::ReadOwner);
    // Folders without write, or without any, right for their owner.
    QFile::setPermissions(tree + QStringLiteral("/Themes/Plain"),
                          QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(tree + QStringLiteral("/Logs"), QFileDevice::Permissions());

    // The tree must be gone while the temporary folder holding it remains.
    DeleteFolderTree(tree);
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST_F(FolderTreeTest, RemovesLinksButNeverWhatTheyPointTo) {
    const QString outside = Path(QStringLiteral("outside"));
    Write(outside + QStringLiteral("/keep.txt"), "kept");
    const QString tree = Path(QStringLiteral("data"));
    QDir().mkpath(tree + QStringLiteral("/Themes"));
    // Three kinds of link: one to a folder, one to a file, and one to nothing at all.
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/Themes/linked")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.txt"), tree + QStringLiteral("/file")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nowhere")), tree + QStringLiteral("/broken")));

    DeleteFolderTree(tree);
    EXPECT_FALSE(QFileInfo::exists(tree));
    QFile kept(outside + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}

TEST_F(FolderTreeTest, AFolderNamedThroughALinkIsEmptiedAndBothStay) {
    const QString real = Path(QStringLiteral("real"));
    Write(real + QStringLiteral("/a/b.txt"));
    const QString link = Path(QStringLiteral("data"));
    ASSERT_TRUE(QFile::link(real, link));

    // The trailing slash names the folder the link points to: its contents go, while the link and
    // the real folder both stay.
    DeleteFolderTree(link + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(real).isDir());
    EXPECT_TRUE(QDir(real).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(FolderTreeTest, AMissingFolderIsAlreadyDeletedAndNoFolderIsRefused) {
    // A missing folder is no error.
    EXPECT_NO_THROW(DeleteFolderTree(Path(QStringLiteral("missing"))));
    // An empty path would be the current folder.
    EXPECT_THROW(DeleteFolderTree(QString()), EFolderTreeError);
    // A blank path is refused the same way as an empty one.
    EXPECT_THROW(DeleteFolderTree(QStringLiteral("  ")), EFolderTreeError);
    Write(Path(QStringLiteral("file")));
    // A path naming a file is refused, and the file is left in place.
    EXPECT_THROW(DeleteFolderTree(Path(QStringLiteral("file"))), EFolderTreeError);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("file"))));
}

TEST_F(FolderTreeTest, RefusesFileSystemRootsAndTheHomeFolder) {
    // Asked, never deleted: a fault here must not cost the machine its files.
    EXPECT_TRUE(FolderTreeRefusal(QStringLiteral("/")).contains(QStringLiteral("root")));
    EXPECT_TRUE(FolderTreeRefusal(QStringLiteral("/proc")).contains(QStringLiteral("root")));
    // The real user's home folder from the password database is refused here, before HOME is
    // moved.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir) {
        EXPECT_FALSE(FolderTreeRefusal(QFile::decodeName(user->pw_dir)).isEmpty());
    }
    // An empty refusal string means the folder may be deleted.
    EXPECT_EQ(FolderTreeRefusal(dir.path()), QString());

    const QString data = Path(QStringLiteral("data"));
    const QString home = data + QStringLiteral("/home/me");
    Write(home + QStringLiteral("/notes.txt"));
    Write(data + QStringLiteral("/config.ini"));
    const HomeOverride homeOverride(home);
    // The home folder and every folder holding it get the same message, with the folder's own path
    // in it.
    for (const QString& folder : {data, data + QStringLiteral("/home"), home}) {
        const QString refusal = FolderTreeRefusal(folder);
        EXPECT_EQ(refusal, QStringLiteral("\"%1\" is your home folder or holds it, so it is not "
                                          "deleted. Nothing was deleted.")
                               .arg(folder));
    }
    // A path inside the home folder is not refused; only the home folder and its ancestors are.
    EXPECT_EQ(FolderTreeRefusal(home + QStringLiteral("/notes")), QString());
    // Through a link too.
    ASSERT_TRUE(QFile::link(data, Path(QStringLiteral("alias"))));
    EXPECT_FALSE(FolderTreeRefusal(Path(QStringLiteral("alias"))).isEmpty());

    try {
        // The refusal is raised before anything is removed, so both files below are still there
        // afterwards.
        DeleteFolderTree(data);
        ADD_FAILURE() << "a folder holding the home folder was deleted";
    } catch (const EFolderTreeError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("home folder")));
    }
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/config.ini")));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/notes.txt")));
}

TEST_F(FolderTreeTest, AFailureStopsWithItsReason) {
    // A tree deeper than the program ever makes.
    const QString tree = Path(QStringLiteral("data"));
    QString deep = tree + QStringLiteral("/deep");
    // 300 levels of "d" under "deep", so the tree is 301 folders deep below data.
    for (int i = 0; i < 300; ++i)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    try {
        DeleteFolderTree(tree);
        ADD_FAILURE() << "no error";
    } catch (const EFolderTreeError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("nested too deeply")))
            << error.Message().toStdString();
    }
    // The failure leaves the tree folder in place.
    EXPECT_TRUE(QFileInfo(tree).isDir());
}
