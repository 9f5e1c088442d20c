#include "support/TestSupport.h"
#include "ui/MainWindow.h"
#include "ui/UiTestSupport.h"
#include "ui/display/Display.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
bool Inside(const QRect& frame, const QRect& area) {
    return area.contains(frame);
}

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.OpenSettingsFile();
        // A display window of a new theme at the screen's left edge, where a first run puts it.
        display.ApplyDisplaySettings({.Width = 100, .Height = 40});
        display.move(Work().topLeft());
        display.show();
    }
    QRect Work() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    TestEnvironment env;
    TDisplay display;
};
} // namespace

TEST_F(WindowPlacementTest, ThePromptStaysOnTheScreenBesideADisplayAtItsEdge) {
    QRect frame;
    WhenPromptShows([&](TFPrompt* prompt) {
        frame = prompt->frameGeometry();
        prompt->bCancel->click();
    });
    PromptForText(QStringLiteral("Enter a name for the new theme"), QStringLiteral("Theme Name"),
                  QString());
    EXPECT_TRUE(Inside(frame, Work())) << frame.x() << ',' << frame.y();
    // As near the display as the screen allows: at the left edge, centred on it from top down
    // only as far as the screen lets it.
    EXPECT_EQ(frame.left(), Work().left());
    EXPECT_EQ(frame.top(), Work().top());
}

TEST_F(WindowPlacementTest, CentreWindowMovesOnlyAsFarAsTheWorkAreaAsks) {
    const QRect work = Work();
    const struct {
        QPoint displayAt;
        bool moved;
    } cases[] = {
        {work.center() - QPoint(50, 20), false}, // centred on the display, already inside
        {work.topLeft(), true},
        {work.bottomRight() - QPoint(99, 39), true},
    };
    for (const auto& c : cases) {
        display.move(c.displayAt);
        QDialog dialog;
        dialog.setFixedSize(276, 110);
        dialog.show();
        CentreWindow(dialog, &display);
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(Inside(frame, work)) << c.displayAt.x() << ',' << c.displayAt.y();
        EXPECT_EQ(frame.center() != display.frameGeometry().center(), c.moved)
            << c.displayAt.x() << ',' << c.displayAt.y();
    }
}

TEST_F(WindowPlacementTest, ABoxBelongsToTheWindowThatRaisedItAndStaysOnTheScreen) {
    RealBoxes boxes;
    // Outside any dialog: the display window's, beside it on the screen.
    TShownBox seen;
    WhenBoxShows(seen);
    Messages().Show(QStringLiteral("Caption"), QStringLiteral("Text"), MessageIcon::Information);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, &display);
    EXPECT_TRUE(Inside(seen.frame, Work())) << seen.frame.x() << ',' << seen.frame.y();

    // A window whose boxes come from its own events owns them while it is shown, over a modal
    // dialog and the display alike.
    QDialog window;
    const TBoxOwner owner(window);
    window.show();
    WhenBoxShows(seen);
    // Whatever the answer, only the owner is looked at.
    static_cast<void>(Messages().Ask(QStringLiteral("Caption"), QStringLiteral("Question?"),
                                     MessageIcon::Question));
    EXPECT_EQ(seen.owner, &window);
    // Hidden, it owns nothing.
    window.hide();
    EXPECT_EQ(BoxOwner(), &display);
}
