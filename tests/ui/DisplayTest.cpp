/*
 * Exercises the main display window through what it exposes: popup menu entries and shortcuts, the
 * clamping done by ApplyDisplaySettings, tray icon against taskbar entry, the dim fade, deferred
 * saving of the position, snapping to the work area, and the commands that create and select
 * themes. Each test builds a fresh TDisplay from the fixture's settings file, some with a TTheme.
 * Results are read back from the window, the settings file and the recording message and dialog
 * stubs in env. Tests that give a theme this window as its display target clear it again before
 * the window is destroyed.
 */
#include "ui/display/Display.h"
#include "theme/Composition.h"
#include "theme/Theme.h"
#include "ui/UiTestSupport.h"

#include "config/SettingsFile.h"
#include "support/TestSupport.h"
#include <QDir>
#include <QFile>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
// Gives each test its own environment and settings file, and resets the static tray flag
// afterwards.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { settings = OpenSettings(); }
    // TrayIconAndTaskbarEntry turns the static tray flag on, and resetting it here still happens
    // when an ASSERT ends that test early.
    void TearDown() override { TDisplay::SetSystemTrayAvailable(false); }

    // The program's objects as the window is given them.
    TProgramObjects Objects(TTheme* theme = nullptr) const { return {theme, settings.get()}; }

    // Declared before settings, so it outlives them: members are destroyed in reverse order of
    // declaration.
    TestEnvironment env;
    std::unique_ptr<TSettingsFile> settings;
};

// Turns a menu into what a user sees: hidden actions are left out and separators become "-", so
// expected menus can be written as plain string lists.
QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (const QAction* a : menu->actions())
        if (a->isVisible())
            captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}
} // namespace

TEST_F(DisplayTest, ContextMenuEntriesInOrder) {
    TDisplay display(Objects());
    const QMenu* menu = display.PopupMenu();
    // The ampersands are mnemonic markers and must match the action texts exactly, and the
    // separator before Help counts as an entry.
    EXPECT_EQ(Captions(menu), (QStringList{"&Themes", "&Settings..", "&Logs..", "&Find Updates..",
                                           "-", "Help", "Minimize", "&Exit"}));
    // Submenus are found by object name, so renaming mThemes or mHelp breaks this lookup even when
    // the captions stay the same.
    const auto* themes = menu->findChild<QMenu*>(QStringLiteral("mThemes"));
    ASSERT_NE(themes, nullptr);
    EXPECT_EQ(Captions(themes), (QStringList{"Design Active..", "Create..", "-", "Install..",
                                             "Export..", "-", "Select"}));
    const auto* help = menu->findChild<QMenu*>(QStringLiteral("mHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Captions(help), (QStringList{"&Contents and Index", "About.."}));

    // Shortcuts are checked on the hidden actions too: mBroadcasts and mHosts exist and carry
    // shortcuts even though Captions leaves them out.
    const struct {
        const char* name;
        QKeySequence shortcut;
    } shortcuts[] = {
        {"mDesignActive", QKeySequence(Qt::Key_F2)},
        {"mSettings", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mLogs", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"mBroadcasts", QKeySequence(Qt::CTRL | Qt::Key_B)},
        {"mHosts", QKeySequence(Qt::CTRL | Qt::Key_H)},
    };
    for (const auto& s : shortcuts) {
        // findChild searches recursively by default, so actions that sit in submenus, such as
        // mDesignActive, are found from the top menu.
        const QAction* action = menu->findChild<QAction*>(QString::fromLatin1(s.name));
        ASSERT_NE(action, nullptr) << s.name;
        EXPECT_EQ(action->shortcut(), s.shortcut) << s.name;
    }
    // Dereferenced without a null check because the loop above has already asserted that both
    // actions exist.
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("mBroadcasts"))->isVisible());
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("mHosts"))->isVisible());
    EXPECT_EQ(display.windowTitle(), QStringLiteral("Meterlyn"));
}

// Opacity is a percentage mapped onto alpha 0 to 255, with a floor of 10. For example, 50 gives
// 127.5, which the table expects as 128, 2 gives about 5 and is raised to 10, and 900 is capped at
// 255. Styles outside the known set, such as 7 and 99, become Single rather than the default
// Sizeable. Sizes are kept between 16 and 8192 on each side.
TEST_F(DisplayTest, ApplyDisplaySettingsKeepsTheWindowUsable) {
    struct Case {
        const char* what;
        TDisplayElementSettings element;
        int alpha;
        TBorderStyle style;
        QSize size;
    } const cases[] = {
        {"defaults", {}, 255, TBorderStyle::Sizeable, {200, 300}},
        {"opacity 2", {.Opacity = 2}, 10, TBorderStyle::Sizeable, {200, 300}},
        {"opacity 50", {.Opacity = 50}, 128, TBorderStyle::Sizeable, {200, 300}},
        {"opacity -5", {.Opacity = -5}, 10, TBorderStyle::Sizeable, {200, 300}},
        {"opacity 900", {.Opacity = 900}, 255, TBorderStyle::Sizeable, {200, 300}},
        {"style 7", {.Style = 7}, 255, TBorderStyle::Single, {200, 300}},
        {"style 99", {.Style = 99}, 255, TBorderStyle::Single, {200, 300}},
        {"style 0", {.Style = 0}, 255, TBorderStyle::None, {200, 300}},
        {"style 3", {.Style = 3}, 255, TBorderStyle::ToolWindow, {200, 300}},
        {"style 4", {.Style = 4}, 255, TBorderStyle::SizeableToolWindow, {200, 300}},
        {"size 0", {.Width = 0, .Height = -20}, 255, TBorderStyle::Sizeable, {16, 16}},
        {"size 50000",
         {.Width = 50000, .Height = 50000},
         255,
         TBorderStyle::Sizeable,
         {8192, 8192}},
    };
    // A new window for each case, so no case sees what the previous one applied.
    for (const Case& c : cases) {
        TDisplay display(Objects());
        display.ApplyDisplaySettings(c.element);
        EXPECT_EQ(display.Alpha(), c.alpha) << c.what;
        EXPECT_EQ(display.BorderStyle(), c.style) << c.what;
        EXPECT_EQ(display.size(), c.size) << c.what;
    }
}

// Style 1 fixes the frame, with minimum size equal to maximum size. A later theme's settings and
// SetDisplayWidth must still be able to resize it, and style 2 releases it.
TEST_F(DisplayTest, AFixedFrameStillTakesTheNextThemesSize) {
    TDisplay display(Objects());
    display.ApplyDisplaySettings({.Width = 120, .Height = 80, .Style = 1});
    EXPECT_EQ(display.size(), QSize(120, 80));
    display.ApplyDisplaySettings({.Width = 300, .Height = 200, .Style = 1});
    EXPECT_EQ(display.size(), QSize(300, 200));
    // Only the width changes, and the frame must be fixed again at 310 by 200 rather than left
    // loose.
    display.SetDisplayWidth(310);
    EXPECT_EQ(display.size(), QSize(310, 200));
    EXPECT_EQ(display.minimumSize(), display.maximumSize()); // still fixed
    display.ApplyDisplaySettings({.Width = 90, .Height = 60, .Style = 2});
    EXPECT_EQ(display.size(), QSize(90, 60));
    EXPECT_NE(display.minimumSize(), display.maximumSize());
}

// The tray icon shows when either dotrayicon or clickthrough is set, and in every case here the
// taskbar entry is its exact opposite.
TEST_F(DisplayTest, TrayIconAndTaskbarEntry) {
    TDisplay::SetSystemTrayAvailable(true);
    struct Case {
        bool dotrayicon;
        bool clickthrough;
        bool tray;
    } const cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        // Written before the window is built, so the values are already in place when the window
        // is constructed and when ApplyDisplaySettings runs.
        EXPECT_TRUE(settings->Write(Setting::dotrayicon, c.dotrayicon));
        EXPECT_TRUE(settings->Write(Setting::clickthrough, c.clickthrough));
        TDisplay display(Objects());
        display.ApplyDisplaySettings({});
        EXPECT_EQ(display.TrayIconVisible(), c.tray);
        EXPECT_EQ(display.TaskbarEntryVisible(), !c.tray);
    }
    // Without any system tray the taskbar entry stays, whatever the settings.
    TDisplay::SetSystemTrayAvailable(false);
    // dotrayicon is set, yet the missing tray decides the result.
    EXPECT_TRUE(settings->Write(Setting::dotrayicon, true));
    TDisplay display(Objects());
    display.ApplyDisplaySettings({});
    EXPECT_TRUE(display.TaskbarEntryVisible());
}

// With the default dim factor the window fades from 255 to 128. The second half shows that
// dimfactor is read at each Dim rather than fixed when the window is built.
TEST_F(DisplayTest, DimAndUndimFade) {
    TDisplay display(Objects());
    display.ApplyDisplaySettings({});
    display.Dim();
    EXPECT_TRUE(display.Fading());
    EXPECT_EQ(display.Alpha(), 254); // one step at once, the rest a millisecond apart
    // Finish runs the remaining steps at once instead of waiting for the fade timer.
    display.Fader().Finish();
    EXPECT_EQ(display.Alpha(), 128);
    EXPECT_TRUE(display.Dimmed());
    EXPECT_FALSE(display.Fading());
    display.Dim(); // already dimmed
    EXPECT_FALSE(display.Fading());
    EXPECT_EQ(display.Alpha(), 128);
    display.Undim();
    display.Fader().Finish();
    EXPECT_EQ(display.Alpha(), 255);
    EXPECT_FALSE(display.Dimmed());

    // A factor of 1 gives about 3 of 255, which is raised to the same floor of 10 that opacity
    // uses.
    EXPECT_TRUE(settings->Write(Setting::dimfactor, 1));
    display.Dim();
    display.Fader().Finish();
    EXPECT_EQ(display.Alpha(), 10);
    display.Undim();
    display.Fader().Finish();
    EXPECT_EQ(display.Alpha(), 255);
}

TEST_F(DisplayTest, ADimRequestDuringAFadeChangesNothing) {
    TDisplay display(Objects());
    display.ApplyDisplaySettings({});
    display.Dim();
    // One step moves alpha by one unit, as the 254 right after Dim shows, so twenty steps leave it
    // near 234, well short of 128.
    for (int i = 0; i < 20; ++i)
        display.Fader().Step();
    ASSERT_TRUE(display.Fading());
    const int alphaBefore = display.Alpha();
    // Neither call restarts or reverses a fade that is still running.
    display.Dim();
    display.Undim();
    EXPECT_EQ(display.Alpha(), alphaBefore);
    display.Fader().Finish();
    EXPECT_EQ(display.Alpha(), 128); // the first fade went on to its own target
}

// A fade must leave other queued events to the normal event loop rather than processing them
// inside Dim.
TEST_F(DisplayTest, AFadeIsDrivenByItsTimerNotByANestedLoop) {
    TDisplay display(Objects());
    display.ApplyDisplaySettings({});
    bool ran = false;
    // Queued before the fade starts: a fade that handled events itself would run it inside.
    QTimer::singleShot(0, &display, [&] { ran = true; });
    display.Dim();
    EXPECT_FALSE(ran);
    // qWaitFor spins the event loop so the fade timer and the queued single shot can run; the 5000
    // ms is only an upper bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !display.Fading(); }, 5000));
    EXPECT_TRUE(ran);
    EXPECT_EQ(display.Alpha(), 128);
}

TEST_F(DisplayTest, ResizeWritesThePositionAndAMoveDoesNot) {
    TDisplay display(Objects());
    // Placed before show, so the first placement is settled before the position settings are
    // reset.
    display.move(40, 50);
    display.show();
    // Zeroed after show, so anything written while showing is overwritten and only later writes
    // can be seen.
    EXPECT_TRUE(settings->Write(Setting::x, 0));
    EXPECT_TRUE(settings->Write(Setting::y, 0));
    display.move(70, 80);
    EXPECT_EQ(settings->Read(Setting::x), 0);
    EXPECT_EQ(settings->Read(Setting::y), 0);
    // Every step of a drag resizes; config.ini is written once, when the resize settles.
    int writes = 0;
    // Counts x and y changes only: the bool adds 0 or 1, so two means one write of each key.
    const int handler = settings->AddChangeHandler([&](const QString&, const QString& key) {
        writes += key == QLatin1String("x") || key == QLatin1String("y");
    });
    display.move(60, 70);
    for (int step = 1; step <= 10; ++step)
        display.resize(display.width() + 1, display.height() + 1);
    EXPECT_EQ(writes, 0);
    // Forces the pending position write now, instead of waiting for the resize to settle.
    display.FlushGeometry();
    // Removed before the checks because the handler captures the local writes by reference and
    // must not outlive it.
    settings->RemoveChangeHandler(handler);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(settings->Read(Setting::x), display.x());
    EXPECT_EQ(settings->Read(Setting::y), display.y());
    // A non-zero value shows the saved position came from the window and not from the zeroes
    // written above.
    EXPECT_NE(settings->Read(Setting::x), 0);
}

TEST_F(DisplayTest, APositionOffEveryScreenComesBackToThePrimaryScreen) {
    EXPECT_TRUE(settings->Write(Setting::x, -30000));
    EXPECT_TRUE(settings->Write(Setting::y, 40000));
    TDisplay display(Objects());
    // Only containment is checked, because where on the primary screen the window lands depends on
    // that screen's size.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(display.pos()));
}

// An edge snaps when it is strictly less than 10 pixels from the work area edge. QRect's right
// edge is left + width - 1, so 895 + 100 - 1 = 994 lies 5 short of 999 and the window moves to x =
// 900. The bottom edge 705 + 99 = 804 lies 5 past 799 and moves the window to y = 700.
TEST(DisplaySnap, EdgesWithinTenPixelsMeetTheWorkArea) {
    const QRect work(0, 0, 1000, 800);
    struct Case {
        QRect window;
        QPoint expected;
    } const cases[] = {
        {QRect(5, 9, 100, 100), QPoint(0, 0)},
        {QRect(10, 10, 100, 100), QPoint(10, 10)},     // exactly 10: no snap
        {QRect(895, 300, 100, 100), QPoint(900, 300)}, // right edge 994 → 999
        {QRect(300, 705, 100, 100), QPoint(300, 700)},
        {QRect(-8, -3, 100, 100), QPoint(0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDisplay::SnapPosition(c.window, work), c.expected);
}

TEST_F(DisplayTest, CreateNewThemeRefusesBadNamesAndMakesGoodOnes) {
    TTheme theme;
    // A theme folder made in advance, so the duplicate-name check has a name to collide with.
    QDir().mkpath(env.DataPath() + QStringLiteral("Themes/Existing"));
    TDisplay display(Objects(&theme));
    struct Case {
        QString answer;
        bool ok;
        const char* caption; // of the warning, "" for none
        const char* text;
    } const cases[] = {
        {QString(49, QLatin1Char('a')), true, "Name Too Long",
         "Theme names cannot exceed 48 characters in length"},
        {QStringLiteral("My-Theme"), true, "Invalid Name",
         "Theme names cannot contain special characters"},
        {QStringLiteral("Existing"), true, "Invalid Name", "A theme by this name already exists"},
        {QString(), true, "", ""},
        {QStringLiteral("Cancelled"), false, "", ""},
    };
    for (const Case& c : cases) {
        // Cleared on each pass, so the size check counts only the warning from this attempt.
        env.messages.messages.clear();
        // A cancelled prompt answers with empty text.
        env.dialogs.SetNextAnswer(c.ok ? c.answer : QString());
        display.Commands().CreateNewTheme();
        ASSERT_FALSE(env.dialogs.requests.empty());
        EXPECT_EQ(env.dialogs.requests.back().text,
                  QStringLiteral("Enter a name for the new theme"));
        EXPECT_EQ(env.dialogs.requests.back().title, QStringLiteral("Theme Name"));
        EXPECT_EQ(env.dialogs.requests.back().value, QStringLiteral("Untitled Theme"));
        if (*c.caption) {
            ASSERT_EQ(env.messages.messages.size(), 1u) << c.caption;
            EXPECT_EQ(env.messages.messages.front().caption, QString::fromLatin1(c.caption));
            EXPECT_EQ(env.messages.messages.front().text, QString::fromLatin1(c.text));
            EXPECT_EQ(env.messages.messages.front().icon, MessageIcon::Warning);
        } else {
            // An empty answer counts as a cancelled prompt, so there is no warning even when the
            // prompt was accepted.
            EXPECT_TRUE(env.messages.messages.empty()) << c.answer.toStdString();
        }
        // activetheme keeps its earlier value after every refused or cancelled attempt.
        EXPECT_EQ(settings->Read(Setting::activetheme), QStringLiteral("Darvelo"));
    }
    EXPECT_FALSE(QDir(env.DataPath() + QStringLiteral("Themes/Cancelled")).exists());

    // Exactly 48 characters, the longest name allowed. Replacing the first 11 characters with "My
    // Theme 2 " shows that spaces and digits are not treated as special characters.
    const QString name =
        QString(48, QLatin1Char('b')).replace(0, 11, QStringLiteral("My Theme 2 "));
    env.dialogs.SetNextAnswer(name);
    display.Commands().CreateNewTheme();
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_TRUE(QFile::exists(env.DataPath() + QStringLiteral("Themes/") + name +
                              QStringLiteral("/repositary.xml")));
    EXPECT_EQ(settings->Read(Setting::activetheme), name);
    // The new theme is loaded into the TTheme as well as written to disk, so it already has its
    // main element.
    ASSERT_NE(theme.Elements().Find(QStringLiteral("main")), nullptr);
    // The new theme is in the Select submenu at once: the menu follows the library.
    const auto* select = display.PopupMenu()->findChild<QMenu*>(QStringLiteral("mSelect"));
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(Captions(select).contains(name));
}

// The theme is written to activetheme only after a successful load. A load that fails leaves the
// previous value and reports through the general error message.
TEST_F(DisplayTest, SelectingAThemeLoadsItAndOnlyThenWritesActiveTheme) {
    TTheme theme;
    env.WriteFile(
        QStringLiteral("Themes/Good/repositary.xml"),
        "<?xml version=\"1.0\"?>\n<theme><element name=\"main\" kind=\"DISPLAY\" width=\"50\" "
        "height=\"40\"/></theme>\n");
    // Cut-off XML, so loading this theme fails.
    env.WriteFile(QStringLiteral("Themes/Broken/repositary.xml"), "<theme><element");
    TDisplay display(Objects(&theme));
    // With the window as display target, loading a theme resizes it to the main element, here 50
    // by 40.
    theme.SetDisplayTarget(&display);
    // Fills the Select submenu from the theme folders written above.
    display.RefreshThemeMenu();
    const auto* select = display.PopupMenu()->findChild<QMenu*>(QStringLiteral("mSelect"));
    ASSERT_NE(select, nullptr);
    QAction* good = nullptr;
    QAction* broken = nullptr;
    for (QAction* a : select->actions()) {
        if (a->text() == QStringLiteral("Good"))
            good = a;
        if (a->text() == QStringLiteral("Broken"))
            broken = a;
    }
    ASSERT_TRUE(good && broken);
    good->trigger();
    EXPECT_EQ(settings->Read(Setting::activetheme), QStringLiteral("Good"));
    EXPECT_EQ(display.size(), QSize(50, 40));
    broken->trigger(); // reported by the general error report; the setting stays
    EXPECT_EQ(settings->Read(Setting::activetheme), QStringLiteral("Good"));
    ASSERT_FALSE(env.messages.messages.empty());
    EXPECT_TRUE(env.messages.messages.back().text.contains(QStringLiteral("could not be loaded")));
    // theme is destroyed after display, because members and locals are destroyed in reverse order,
    // so its pointer to the window is cleared first.
    theme.SetDisplayTarget(nullptr);
}

// The picture follows the window within the resize itself, not at the next refresh.
TEST_F(DisplayTest, AResizedWindowShowsThePictureAtItsNewSizeAtOnce) {
    TTheme theme;
    env.WriteFile(QStringLiteral("Themes/Sized/repositary.xml"),
                  "<?xml version=\"1.0\"?>\n<theme><element name=\"main\" kind=\"DISPLAY\" "
                  "width=\"120\" height=\"80\"/></theme>\n");
    TDisplay display(Objects(&theme));
    theme.SetDisplayTarget(&display);
    // Registers the window to be drawn by the composition; it is removed again before either
    // object is destroyed.
    theme.Composition().AddCanvas(&display);
    theme.LoadTheme(ThemeFile(QStringLiteral("Sized")));
    display.show();
    EXPECT_EQ(display.Picture().size(), QSize(120, 80));
    // The resize must update both the picture and the main element's width within the same call.
    display.resize(150, 90);
    EXPECT_EQ(display.Picture().size(), QSize(150, 90));
    EXPECT_EQ(theme.Elements().Find(QStringLiteral("main"))->Width(), 150);
    theme.Composition().RemoveCanvas(&display);
    theme.SetDisplayTarget(nullptr);
}

// The Select submenu is rebuilt from the library's own notifications, so changes made without
// going through the window still show up.
TEST_F(DisplayTest, TheSelectMenuFollowsTheLibraryWhoeverChangesIt) {
    TTheme theme;
    TDisplay display(Objects(&theme));
    const auto* select = display.PopupMenu()->findChild<QMenu*>(QStringLiteral("mSelect"));
    ASSERT_NE(select, nullptr);
    // Another window (the settings dialog, a package install) changes the library, never the
    // display window: the menu hears of it from the library itself.
    TThemeLibrary& library = theme.Library();
    // Creating the folder through the library alone is enough to add the menu entry.
    library.CreateThemeFolder(QStringLiteral("Added"));
    EXPECT_TRUE(Captions(select).contains(QStringLiteral("Added")));
    library.DeleteTheme(QStringLiteral("Added"));
    EXPECT_FALSE(Captions(select).contains(QStringLiteral("Added")));
}
