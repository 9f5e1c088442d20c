/*
 * Checks where DefaultThemesFolder looks once SetFolders has been given the data folder and the
 * program's bin folder. The cases show the order: bin/Defaults/Themes first, then
 * share/meterlyn/Themes beside bin; a plain file at either path does not count, and
 * share/meterlyn/Defaults/Themes is never looked at. The result is cleaned, with no ".." and no
 * trailing slash.
 */
#include "config/DataFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// A program folder inside an install-like tree: <root>/bin/, with share/ beside bin/.
struct ProgramTree {
    // Relative paths are appended straight onto root, so root has to end with a separator.
    QString root;
    QString bin() const { return root + QStringLiteral("bin/"); }
    void MakeFolder(const QString& relative) const { QDir().mkpath(root + relative); }
    void MakeFile(const QString& relative) const {
        QDir().mkpath(QFileInfo(root + relative).absolutePath());
        QFile file(root + relative);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
};
} // namespace

TEST(DataFolder, DefaultThemesFolderTakesTheFirstPlaceThatExists) {
    struct Case {
        const char* name;
        QStringList folders; // below the tree's root
        QStringList files;
        const char* expected; // below the root; nullptr: none found
    };
    // A null expected value means DefaultThemesFolder must return an empty string.
    const Case cases[] = {
        {"nothing shipped", {}, {}, nullptr},
        {"build folder", {"bin/Defaults/Themes"}, {}, "bin/Defaults/Themes"},
        {"installed tree", {"share/meterlyn/Themes"}, {}, "share/meterlyn/Themes"},
        {"build folder wins",
         {"bin/Defaults/Themes", "share/meterlyn/Themes"},
         {},
         "bin/Defaults/Themes"},
        {"a file is no folder", {}, {"bin/Defaults/Themes"}, nullptr},
        {"file in the way, installed folder found",
         {"share/meterlyn/Themes"},
         {"bin/Defaults/Themes"},
         "share/meterlyn/Themes"},
        {"the old installed place is not looked at",
         {"share/meterlyn/Defaults/Themes"},
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment env;
        const ProgramTree tree{env.ProgramPath()};
        for (const QString& folder : c.folders)
            tree.MakeFolder(folder);
        for (const QString& file : c.files)
            tree.MakeFile(file);
        SetFolders(env.DataPath(), tree.bin());
        const QString expected =
            c.expected ? QDir::cleanPath(tree.root + QLatin1String(c.expected)) : QString();
        // Both sides are compared as std::string so that a failure prints the two paths as text.
        EXPECT_EQ(DefaultThemesFolder().toStdString(), expected.toStdString());
    }
}

TEST(DataFolder, DefaultThemesFolderIsACleanPath) {
    TestEnvironment env;
    const ProgramTree tree{env.ProgramPath()};
    tree.MakeFolder(QStringLiteral("share/meterlyn/Themes"));
    SetFolders(env.DataPath(), tree.bin());
    const QString found = DefaultThemesFolder();
    EXPECT_FALSE(found.contains(QStringLiteral("..")));
    EXPECT_FALSE(found.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(found).isDir());
}
