/*
 * Exercises the window's package commands (Install, Export and HandOver) against a test
 * environment whose file chooser and message boxes are scripted. Each test queues answers in
 * env.dialogs and env.messages, calls a command on window->Commands(), and then inspects the
 * recorded chooser requests and messages, the file the theme has loaded, and the files on disk.
 * The fixture writes a theme folder named Active holding a document and a picture, opens the
 * settings, and builds a TTheme and a TDisplay around them. It points the theme at the window
 * before loading Active, so every command starts from the state the running program has. Packages
 * are built on the fly by compressing a single theme document kept in a scratch directory.
 */
#include "config/SettingsFile.h"
#include "packages/ZLibCompression.h"
#include "support/TestSupport.h"
#include "theme/Theme.h"
#include "theme/ThemeLibrary.h"
#include "ui/display/Display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The filter text the package chooser must receive, both when opening a package to install and
// when saving an export.
const QString kFilter = QStringLiteral("Darvelo Theme Package (*.dtp) | *.dtp");

// The display window with the active theme "Active" loaded, as the running program has it.
class PackageCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.WriteFile(QStringLiteral("Themes/Active/repositary.xml"), ThemeXml("active"));
        env.WriteFile(QStringLiteral("Themes/Active/back.bmp"), "picture");
        settings = OpenSettings();
        theme = std::make_unique<TTheme>();
        // The window is given the theme and the settings at construction, so both must exist
        // before this line.
        window = std::make_unique<TDisplay>(TProgramObjects{theme.get(), settings.get()});
        // The theme is told its display target before LoadTheme, so the load already has a window
        // to act on.
        theme->SetDisplayTarget(window.get());
        theme->LoadTheme(ThemeFile(QStringLiteral("Active")));
    }
    void TearDown() override {
        // Objects are released in reverse order of creation, because the window was handed the
        // theme's pointer when it was built.
        window.reset();
        theme.reset();
    }
    QString Scratch(const QString& name) const { return scratch.path() + QLatin1Char('/') + name; }
    // A package holding one theme document.
    QString Package(const QString& name, const char* element) {
        // Every package is built from this same source path, so each call overwrites the previous
        // document and only the archive name differs.
        const QString source = Scratch(QStringLiteral("src/repositary.xml"));
        QDir().mkpath(QFileInfo(source).path());
        QFile file(source);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ThemeXml(element));
        file.close();
        // The package holds just the one repositary.xml, and its scratch path is returned so it
        // can be queued as the chooser's answer.
        TZLibCompression().CompressFiles({source}, Scratch(name));
        return Scratch(name);
    }

    TestEnvironment env;
    QTemporaryDir scratch;
    std::unique_ptr<TSettingsFile> settings;
    std::unique_ptr<TTheme> theme;
    std::unique_ptr<TDisplay> window;
};
} // namespace

TEST_F(PackageCommandsTest, InstallAsksForAPackageAndInstallsIt) {
    env.dialogs.SetNextAnswer(Package(QStringLiteral("Green.dtp"), "green"));
    // Two Yes answers are queued for whatever confirmations the install asks, so the install runs
    // to the end.
    env.messages.answers = {true, true};

    window->Commands().Install();

    ASSERT_EQ(env.dialogs.requests.size(), 1u);
    const auto& request = env.dialogs.requests.front();
    EXPECT_EQ(request.kind, QStringLiteral("open"));
    EXPECT_EQ(request.title, QStringLiteral("Install Theme Package"));
    EXPECT_EQ(request.text, kFilter);
    EXPECT_EQ(request.suffix, QStringLiteral("dtp"));
    // The installed theme's folder takes the package's base name: Green.dtp is loaded from the
    // Green theme file.
    EXPECT_EQ(theme->FileName(), ThemeFile(QStringLiteral("Green")));
    EXPECT_TRUE(theme->Elements().Exists(QStringLiteral("green")));
    // Loaded, not configured.
    EXPECT_NE(settings->Read(Setting::activetheme), QStringLiteral("Green"));

    // Cancelling the chooser asks nothing more.
    env.messages.messages.clear();
    window->Commands().Install();
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST_F(PackageCommandsTest, AFailedInstallIsShownAsAnError) {
    QFile broken(Scratch(QStringLiteral("Broken.dtp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A file with the right suffix but content that the install cannot unpack as a package.
    broken.write(QByteArray("\x02\x00\x00\x00", 4));
    broken.close();
    env.dialogs.SetNextAnswer(broken.fileName());
    env.messages.answers = {true, true};

    window->Commands().Install();

    // The last of the two messages is the error, shown under the program caption with an Error
    // icon and naming the broken file.
    ASSERT_EQ(env.messages.messages.size(), 2u);
    const auto& shown = env.messages.messages.back();
    EXPECT_FALSE(shown.question);
    EXPECT_EQ(shown.caption, QStringLiteral("Meterlyn"));
    EXPECT_EQ(shown.icon, MessageIcon::Error);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Broken.dtp"))) << shown.text.toStdString();
    // A failed install leaves the previously loaded theme in place.
    EXPECT_EQ(theme->FileName(), ThemeFile(QStringLiteral("Active")));
}

TEST_F(PackageCommandsTest, ExportPacksTheActiveThemeIntoTheChosenFile) {
    // A file inside a subfolder; the unpacked export further down lists only the two top-level
    // files, so subfolders are left out.
    env.WriteFile(QStringLiteral("Themes/Active/sub/inner.txt"), "left out");
    env.dialogs.SetNextAnswer(Scratch(QStringLiteral("out.dtp")));

    window->Commands().Export();

    ASSERT_EQ(env.dialogs.requests.size(), 1u);
    const auto& request = env.dialogs.requests.front();
    EXPECT_EQ(request.kind, QStringLiteral("save"));
    EXPECT_EQ(request.title, QStringLiteral("Export Theme Package"));
    EXPECT_EQ(request.text, kFilter);
    // The save chooser proposes "New Theme" as the file name and adds the dtp suffix.
    EXPECT_EQ(request.value, QStringLiteral("New Theme"));
    EXPECT_EQ(request.suffix, QStringLiteral("dtp"));
    EXPECT_TRUE(env.messages.messages.empty());
    // The export is unpacked again, and entryList with QDir::Files sorted by name gives a stable
    // list to compare.
    TZLibCompression().DecompressFiles(Scratch(QStringLiteral("out.dtp")), Scratch("back"));
    EXPECT_EQ(QDir(Scratch("back")).entryList(QDir::Files, QDir::Name),
              QStringList({"back.bmp", "repositary.xml"}));

    // A name the package cannot carry is told, and nothing is written.
    env.WriteFile(QStringLiteral("Themes/Active/a:b.txt"), "colon");
    // The next export meets a file whose name contains a colon, so it must report that name in
    // quotes and create no second.dtp.
    env.dialogs.SetNextAnswer(Scratch(QStringLiteral("second.dtp")));
    window->Commands().Export();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_TRUE(env.messages.messages.front().text.contains(QStringLiteral("\"a:b.txt\"")));
    EXPECT_FALSE(QFileInfo::exists(Scratch(QStringLiteral("second.dtp"))));
}

// A second start's package: the window comes forward and the install runs here; whatever
// fails is reported here, and the hand-over always returns.
TEST_F(PackageCommandsTest, AHandedOverPackageIsInstalledByTheRunningWindow) {
    // Yes to the install question and No to the question that follows, so Handed is installed on
    // disk while the window keeps Active loaded.
    env.messages.answers = {true, false};
    window->Commands().HandOver(Package(QStringLiteral("Handed.dtp"), "handed"));
    EXPECT_TRUE(QFileInfo(ThemeFile(QStringLiteral("Handed"))).isFile());
    EXPECT_EQ(theme->FileName(), ThemeFile(QStringLiteral("Active")));
    ASSERT_EQ(env.messages.messages.size(), 2u);
    EXPECT_EQ(env.messages.messages.front().text,
              QStringLiteral("Are you sure you want to install theme package 'Handed.dtp'?"));

    env.messages.messages.clear();
    env.messages.answers = {true};
    // The path consists of the suffix alone and no such file exists, so HandOver returns without
    // showing anything.
    window->Commands().HandOver(Scratch(QStringLiteral(".dtp"))); // no such file: nothing
    EXPECT_TRUE(env.messages.messages.empty());
    QFile dotOnly(Scratch(QStringLiteral(".dtp")));
    ASSERT_TRUE(dotOnly.open(QIODevice::WriteOnly));
    dotOnly.close();
    // The same name, now an existing empty file, brings exactly one message: an error captioned
    // "Install Theme", and no confirmation is asked first.
    window->Commands().HandOver(dotOnly.fileName());
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Install Theme"));
    EXPECT_EQ(env.messages.messages.front().icon, MessageIcon::Error);
}
