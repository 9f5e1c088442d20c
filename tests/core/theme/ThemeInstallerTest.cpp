#include "theme/ThemeInstaller.h"

#include "config/SettingsFile.h"
#include "packages/ZLibCompression.h"
#include "support/Files.h"
#include "support/TestSupport.h"
#include "theme/Theme.h"
#include "theme/ThemeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

const QString kAsk = QStringLiteral("Are you sure you want to install theme package '%1'?");
const QString kSwitch = QStringLiteral("Theme installed! Switch to it now?");

using Files = std::map<QString, QByteArray>;

class InstallablesTest : public ::testing::Test {
protected:
    // Installs as the program does: into the theme on display, if any, else naming the theme
    // start-up is to load first.
    TResult Install(const QString& path) {
        return InstallThemePackage(path, activeTheme, &pendingTheme);
    }

    QString Scratch(const QString& relative) const {
        return scratch.path() + QLatin1Char('/') + relative;
    }
    QString Installed(const QString& theme) const { return ThemesFolder() + theme; }

    // A package made of these files, written under `path`.
    void MakePackage(const QString& path, const Files& files) {
        const QString source = Scratch(QStringLiteral("source-%1").arg(++packages));
        QStringList list;
        for (const auto& [name, content] : files) {
            WriteAll(source + QLatin1Char('/') + name, content);
            list << source + QLatin1Char('/') + name;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        TZLibCompression().CompressFiles(list, path);
    }

    // The questions the install asked, in order.
    QStringList Questions() const {
        QStringList texts;
        for (const auto& message : env.messages.messages)
            if (message.question)
                texts << message.text;
        return texts;
    }

    void Answer(std::initializer_list<bool> answers) {
        env.messages.answers.assign(answers.begin(), answers.end());
    }

    TestEnvironment env;
    QTemporaryDir scratch;
    int packages = 0;
    // The program's theme while a test has one on display.
    TTheme* activeTheme = nullptr;
    // What the install named for start-up to load first.
    QString pendingTheme;
};

} // namespace

// A browser's download cache mangles names; the install works on a mended copy beside the
// download and names the theme after it.
TEST_F(InstallablesTest, NamesAreMendedAndTheThemeIsNamedAfterThePackage) {
    const struct {
        const char* given;
        const char* copy; // nullptr: installed from where it lies
        const char* theme;
    } cases[] = {
        {"Blue%20Glass[1].dtp", "Blue Glass", "Blue Glass"},
        {"Blue Glass.dtp", nullptr, "Blue Glass"},
        {"Blue.Glass.dtp", nullptr, "Blue"},
        {"Night%20Sky.dtp", "Night Sky.dtp", "Night Sky"},
        {"%20Aqua%20%20[2].dtp", "Aqua", "Aqua"},
        {"Plain", nullptr, "Plain"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const QString folder = Scratch(QStringLiteral("downloads%1/").arg(++n));
        const QString given = folder + QString::fromUtf8(c.given);
        const QByteArray xml = ThemeXml(c.given);
        MakePackage(given, {{QStringLiteral("repositary.xml"), xml}});
        env.messages.messages.clear();
        Answer({true, false});

        EXPECT_TRUE(Install(given));

        const QString asked = c.copy ? QString::fromUtf8(c.copy) : QString::fromUtf8(c.given);
        EXPECT_EQ(Questions(), QStringList({kAsk.arg(asked), kSwitch}));
        ASSERT_FALSE(env.messages.messages.empty());
        EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Install Theme"));
        EXPECT_EQ(env.messages.messages.front().icon, MessageIcon::Question);
        EXPECT_EQ(env.messages.messages.back().caption, QStringLiteral("Theme Installed"));
        EXPECT_EQ(env.messages.messages.back().icon, MessageIcon::Question);
        // The copy stays beside the download, which stays too.
        QStringList expected{QString::fromUtf8(c.given)};
        if (c.copy) {
            expected << QString::fromUtf8(c.copy);
            EXPECT_EQ(ReadAll(folder + QString::fromUtf8(c.copy)), ReadAll(given));
        }
        expected.sort();
        EXPECT_EQ(Entries(folder), expected);
        EXPECT_EQ(ReadAll(Installed(QString::fromUtf8(c.theme)) + "/repositary.xml"), xml);
    }
}

// The theme name becomes a folder of the library: one that would be the library itself, its
// parent or a path is refused before anything is written or asked.
TEST_F(InstallablesTest, ANameThatGivesNoThemeFolderIsRefusedBeforeAnyWrite) {
    WriteAll(Installed(QStringLiteral("Kept")) + "/repositary.xml", ThemeXml("kept"));
    const QStringList before = Entries(ThemesFolder());
    for (const char* name : {".dtp", "..dtp", "...", "[1].dtp", "%20%20[1].dtp", "a\\b.dtp"}) {
        SCOPED_TRACE(name);
        const QString folder = Scratch(QStringLiteral("refused/"));
        QDir(folder).removeRecursively();
        const QString given = folder + QString::fromUtf8(name);
        MakePackage(given, {{QStringLiteral("repositary.xml"), ThemeXml("x")}});
        env.messages.messages.clear();
        Answer({true, true});

        const TResult result = Install(given);

        EXPECT_FALSE(result);
        EXPECT_EQ(result.Caption(), QStringLiteral("Install Theme"));
        EXPECT_TRUE(result.Text().contains(QStringLiteral("cannot be installed")))
            << result.Text().toStdString();
        EXPECT_TRUE(env.messages.messages.empty());
        EXPECT_EQ(Entries(folder), QStringList{QString::fromUtf8(name)});
        EXPECT_EQ(Entries(ThemesFolder()), before);
        EXPECT_FALSE(QFileInfo::exists(ThemesFolder() + "repositary.xml"));
        EXPECT_FALSE(QFileInfo::exists(env.DataPath() + "repositary.xml"));
    }
}

TEST_F(InstallablesTest, APathWithoutAFileDoesNothing) {
    QDir().mkpath(Scratch(QStringLiteral("folder.dtp")));
    for (const QString& path : {QString(), Scratch(QStringLiteral("missing.dtp")),
                                Scratch(QStringLiteral("folder.dtp"))}) {
        EXPECT_TRUE(Install(path)) << path.toStdString();
    }
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(ThemesFolder()));
}

// The package's files replace theirs; the theme's other files stay.
TEST_F(InstallablesTest, InstallingOverAThemeKeepsItsOtherFiles) {
    const QString theme = Installed(QStringLiteral("Blue"));
    WriteAll(theme + "/repositary.xml", ThemeXml("old"));
    WriteAll(theme + "/pic.bmp", "old picture");
    WriteAll(theme + "/notes.txt", "mine");
    MakePackage(Scratch(QStringLiteral("Blue.dtp")),
                {{QStringLiteral("repositary.xml"), ThemeXml("new")},
                 {QStringLiteral("pic.bmp"), "new picture"}});
    Answer({true, false});

    EXPECT_TRUE(Install(Scratch(QStringLiteral("Blue.dtp"))));

    EXPECT_EQ(Entries(theme), QStringList({"notes.txt", "pic.bmp", "repositary.xml"}));
    EXPECT_EQ(ReadAll(theme + "/repositary.xml"), ThemeXml("new"));
    EXPECT_EQ(ReadAll(theme + "/pic.bmp"), "new picture");
    EXPECT_EQ(ReadAll(theme + "/notes.txt"), "mine");
}

TEST_F(InstallablesTest, NoToTheFirstQuestionLeavesTheLibraryAlone) {
    WriteAll(Installed(QStringLiteral("Kept")) + "/repositary.xml", ThemeXml("kept"));
    const QString given = Scratch(QStringLiteral("Blue%20Glass[1].dtp"));
    MakePackage(given, {{QStringLiteral("repositary.xml"), ThemeXml("new")}});
    Answer({false});

    EXPECT_TRUE(Install(given));

    EXPECT_EQ(Questions(), QStringList{kAsk.arg(QStringLiteral("Blue Glass"))});
    EXPECT_EQ(Entries(ThemesFolder()), QStringList{"Kept"});
    // The mended copy was made before the question and stays.
    EXPECT_TRUE(QFileInfo(Scratch(QStringLiteral("Blue Glass"))).isFile());
}

// With a running theme object, No keeps the active theme and Yes loads the new one without
// making it the configured theme.
TEST_F(InstallablesTest, TheSwitchQuestionDecidesTheActiveTheme) {
    WriteAll(Installed(QStringLiteral("Active")) + "/repositary.xml", ThemeXml("active"));
    TSettingsFile& settings = env.OpenSettingsFile();
    EXPECT_TRUE(settings.Write(Setting::activetheme, QStringLiteral("Active")));
    for (const bool switchNow : {false, true}) {
        SCOPED_TRACE(switchNow);
        TTheme theme;
        activeTheme = &theme;
        theme.LoadTheme(ThemeFile(QStringLiteral("Active")));
        const QString given = Scratch(QStringLiteral("New%1.dtp").arg(switchNow));
        MakePackage(given, {{QStringLiteral("repositary.xml"), ThemeXml("fresh")}});
        Answer({true, switchNow});

        EXPECT_TRUE(Install(given));

        const QString installed = ThemeFile(QStringLiteral("New%1").arg(switchNow));
        EXPECT_EQ(ReadAll(installed), ThemeXml("fresh"));
        EXPECT_EQ(theme.FileName(), switchNow ? installed : ThemeFile(QStringLiteral("Active")));
        EXPECT_EQ(theme.Elements().Exists(QStringLiteral("fresh")), switchNow);
        EXPECT_EQ(settings.Read(Setting::activetheme), QStringLiteral("Active"));
        EXPECT_TRUE(pendingTheme.isEmpty());
        activeTheme = nullptr;
    }
}

// Before the theme object exists (a package named on the command line), Yes marks the theme
// start-up loads first.
TEST_F(InstallablesTest, WithoutAThemeObjectYesMakesItThependingTheme) {
    WriteAll(Installed(QStringLiteral("Kept")) + "/repositary.xml", ThemeXml("kept"));
    for (const bool switchNow : {false, true}) {
        MakePackage(Scratch(QStringLiteral("Blue.dtp")),
                    {{QStringLiteral("repositary.xml"), ThemeXml("new")}});
        Answer({true, switchNow});
        EXPECT_TRUE(Install(Scratch(QStringLiteral("Blue.dtp"))));
        EXPECT_EQ(pendingTheme, switchNow ? ThemeFile(QStringLiteral("Blue")) : QString())
            << switchNow;
    }
}

// Installing over the theme on display: whichever the answer, the document loaded before is
// never saved over the installed files, neither at the next switch nor at shut-down.
TEST_F(InstallablesTest, TheInstallWinsOverTheLoadedDocumentOfTheSameTheme) {
    for (const bool switchNow : {false, true}) {
        SCOPED_TRACE(switchNow);
        const QString file = ThemeFile(QStringLiteral("Blue"));
        WriteAll(file, ThemeXml("old"));
        WriteAll(ThemeFile(QStringLiteral("Other")), ThemeXml("other"));
        {
            TTheme theme;
            activeTheme = &theme;
            theme.LoadTheme(file);
            ASSERT_TRUE(theme.Elements().Exists(QStringLiteral("old")));
            MakePackage(Scratch(QStringLiteral("Blue.dtp")),
                        {{QStringLiteral("repositary.xml"), ThemeXml("new")}});
            Answer({true, switchNow});

            EXPECT_TRUE(Install(Scratch(QStringLiteral("Blue.dtp"))));

            // What is shown and edited now is what is on disk.
            EXPECT_EQ(theme.FileName(), file);
            EXPECT_TRUE(theme.Elements().Exists(QStringLiteral("new")));
            EXPECT_FALSE(theme.Elements().Exists(QStringLiteral("old")));
            theme.LoadTheme(ThemeFile(QStringLiteral("Other"))); // the next switch
            theme.LoadTheme(file);
            theme.SaveTheme(); // shut-down
            activeTheme = nullptr;
        }
        const QByteArray text = ReadAll(file);
        EXPECT_TRUE(text.contains("\"new\"")) << text.toStdString();
        EXPECT_FALSE(text.contains("\"old\"")) << text.toStdString();
    }
}

TEST_F(InstallablesTest, ADamagedPackageIsReportedAndNothingIsWritten) {
    WriteAll(Scratch(QStringLiteral("Broken.dtp")),
             QByteArray("\x01\x00\x00\x00\x05\x00\x00\x00hello\x10\x00\x00\x00garbage!garbage!",
                        4 + 4 + 5 + 4 + 16));
    Answer({true, true});

    const TResult result = Install(Scratch(QStringLiteral("Broken.dtp")));

    EXPECT_FALSE(result);
    EXPECT_EQ(result.Caption(), QStringLiteral("Meterlyn"));
    EXPECT_TRUE(result.Text().contains(QStringLiteral("damaged"))) << result.Text().toStdString();
    // No switch question after a failed unpack, and no theme folder.
    EXPECT_EQ(Questions(), QStringList{kAsk.arg(QStringLiteral("Broken.dtp"))});
    EXPECT_FALSE(QFileInfo::exists(Installed(QStringLiteral("Broken"))));
}

// What the target holds is checked before the first file is written: a folder where a member
// goes, a file where the theme folder goes.
TEST_F(InstallablesTest, ATargetThatCannotTakeThePackageIsRefusedBeforeAnyWrite) {
    const Files package = {{QStringLiteral("a.xml"), "new a"},
                           {QStringLiteral("pic.bmp"), "new picture"},
                           {QStringLiteral("repositary.xml"), ThemeXml("new")}};
    MakePackage(Scratch(QStringLiteral("Blue.dtp")), package);

    // A folder named like the second member: the first is not written either.
    const QString theme = Installed(QStringLiteral("Blue"));
    WriteAll(theme + "/a.xml", "old a");
    QDir().mkpath(theme + "/pic.bmp");
    Answer({true, true});
    TResult result = Install(Scratch(QStringLiteral("Blue.dtp")));
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.Text().contains(QStringLiteral("a folder of that name is in the way")))
        << result.Text().toStdString();
    EXPECT_EQ(ReadAll(theme + "/a.xml"), "old a");
    EXPECT_EQ(Entries(theme), QStringList({"a.xml", "pic.bmp"}));
    EXPECT_TRUE(QFileInfo(theme + "/pic.bmp").isDir());

    // A file where the theme folder should be.
    QDir(theme).removeRecursively();
    WriteAll(theme, "a file");
    Answer({true, true});
    result = Install(Scratch(QStringLiteral("Blue.dtp")));
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.Text().contains(QStringLiteral("a file of that name is in the way")))
        << result.Text().toStdString();
    EXPECT_EQ(ReadAll(theme), "a file");
}

TEST_F(InstallablesTest, AFolderThatCannotBeWrittenIsRefusedBeforeAnyWrite) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    const QString theme = Installed(QStringLiteral("Blue"));
    WriteAll(theme + "/repositary.xml", ThemeXml("old"));
    QFile::setPermissions(theme, QFile::ReadOwner | QFile::ExeOwner);
    MakePackage(Scratch(QStringLiteral("Blue.dtp")),
                {{QStringLiteral("repositary.xml"), ThemeXml("new")}});
    Answer({true, true});
    const TResult result = Install(Scratch(QStringLiteral("Blue.dtp")));
    QFile::setPermissions(theme, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.Text().contains(QStringLiteral("cannot be written to")))
        << result.Text().toStdString();
    EXPECT_EQ(ReadAll(theme + "/repositary.xml"), ThemeXml("old"));
}

// A link in the theme folder with a member's name is replaced; what it points at is untouched.
TEST_F(InstallablesTest, ALinkInTheThemeFolderIsReplacedNotFollowed) {
    const QString outside = Scratch(QStringLiteral("outside.txt"));
    WriteAll(outside, "not a theme file");
    const QString theme = Installed(QStringLiteral("Blue"));
    QDir().mkpath(theme);
    ASSERT_TRUE(QFile::link(outside, theme + "/repositary.xml"));
    MakePackage(Scratch(QStringLiteral("Blue.dtp")),
                {{QStringLiteral("repositary.xml"), ThemeXml("new")}});
    Answer({true, false});

    EXPECT_TRUE(Install(Scratch(QStringLiteral("Blue.dtp"))));

    EXPECT_EQ(ReadAll(outside), "not a theme file");
    EXPECT_FALSE(QFileInfo(theme + "/repositary.xml").isSymLink());
    EXPECT_EQ(ReadAll(theme + "/repositary.xml"), ThemeXml("new"));
}

// On a first start with a package named on the command line the library does not exist yet:
// the default themes still arrive, beside the installed one.
TEST_F(InstallablesTest, AnInstallIntoNoLibraryBringsTheDefaultThemesToo) {
    const QString defaults = env.ProgramPath() + "Defaults/Themes/Darvelo/repositary.xml";
    WriteAll(defaults, ThemeXml("default"));
    MakePackage(Scratch(QStringLiteral("Blue.dtp")),
                {{QStringLiteral("repositary.xml"), ThemeXml("new")}});
    Answer({true, true});

    EXPECT_TRUE(Install(Scratch(QStringLiteral("Blue.dtp"))));

    EXPECT_EQ(Entries(ThemesFolder()), QStringList({"Blue", "Darvelo"}));
    EXPECT_EQ(ReadAll(ThemeFile(QStringLiteral("Darvelo"))), ThemeXml("default"));
    EXPECT_EQ(pendingTheme, ThemeFile(QStringLiteral("Blue")));
}
