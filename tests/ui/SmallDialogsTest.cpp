/*
 * These tests check the About dialog's caption, version label, default OK button and fixed 328 by
 * 288 size, and check what PromptForText returns for Enter, Cancel and OK. PromptForText blocks in
 * a modal loop until the prompt closes, so each prompt test first queues its keystrokes or clicks
 * with WhenPromptShows. That queued action runs from the event loop once the prompt is visible.
 * The placement tests accept a centre within 2 pixels: the About box's centre is measured against
 * the screen's available area, and the prompt's against the display window.
 */
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Prompt.h"
#include "ui/display/Display.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

TEST(About, ShowsTheReleaseLevel) {
    TAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    auto* version = about.findChild<QLabel*>(QStringLiteral("lVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Application release 20"));
    auto* close = about.findChild<QPushButton*>(QStringLiteral("bClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(close->isDefault());
    EXPECT_EQ(about.size(), QSize(328, 288));
}

TEST(Prompt, EnterReturnsTheProposedValue) {
    WhenPromptShows([](TFPrompt* prompt) {
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Theme Name"));
        EXPECT_EQ(prompt->lPrompt->text(), QStringLiteral("Enter a name for the new theme"));
        // Return in the edit field closes the prompt, and the call gives back the third argument
        // of PromptForText unchanged.
        QTest::keyClick(prompt->eValue, Qt::Key_Return);
    });
    EXPECT_EQ(PromptForText(QStringLiteral("Enter a name for the new theme"),
                            QStringLiteral("Theme Name"), QStringLiteral("Untitled Theme")),
              QStringLiteral("Untitled Theme"));
}

TEST(Prompt, CancelReturnsEmptyTextWhateverWasTyped) {
    WhenPromptShows([](TFPrompt* prompt) {
        prompt->eValue->setText(QStringLiteral("typed"));
        // The text is changed before Cancel so that the empty result cannot come from an untouched
        // field.
        prompt->findChild<QPushButton*>(QStringLiteral("bCancel"))->click();
    });
    EXPECT_EQ(PromptForText(QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("proposed")),
              QString());
}

TEST(Prompt, OkReturnsTheEditedTextOfAtMost255Characters) {
    WhenPromptShows([](TFPrompt* prompt) {
        prompt->eValue->clear();
        // Three hundred keystrokes go in, and the expected result keeps only 255 of them.
        QTest::keyClicks(prompt->eValue, QString(300, QLatin1Char('a')));
        prompt->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
    EXPECT_EQ(PromptForText(QStringLiteral("p"), QStringLiteral("c"), QString()),
              QString(255, QLatin1Char('a')));
}

TEST(About, IsCentredOnTheScreen) {
    TAbout about;
    about.show();
    const QRect screen = about.screen()->availableGeometry();
    // A Manhattan distance of up to 2 pixels allows for the rounding when an odd width or height
    // is halved.
    EXPECT_LE((about.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST(Prompt, IsCentredOnTheDisplayWindow) {
    TestEnvironment env;
    env.OpenSettingsFile();
    TDisplay display;
    // A 300 by 200 display window moved to (40, 60) gives the prompt a known centre that differs
    // from the screen's.
    display.ApplyDisplaySettings({.Width = 300, .Height = 200});
    display.move(40, 60);
    display.show();
    // The offset starts far from any real value, so the check fails if the action never ran.
    QPoint offset(-1000, -1000);
    WhenPromptShows([&](TFPrompt* prompt) {
        offset = prompt->frameGeometry().center() - display.frameGeometry().center();
        prompt->bCancel->click();
    });
    PromptForText(QStringLiteral("p"), QStringLiteral("c"), QString());
    EXPECT_LE(offset.manhattanLength(), 2);
}
