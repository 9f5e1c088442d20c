#include "ui/designer/DesignerPointer.h"

#include "core/theme/ThemeFixture.h"

namespace {
using TPress = TDesignerPointer::TPress;

// An area of 300 x 200 with A at 20,20 and B at 150,40, both 80 x 70, driven without a window.
class DesignerPointerTest : public ThemeTest {
protected:
    DesignerPointerTest() {
        LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"300\" height=\"200\"/>"
                     "<element name=\"A\" kind=\"SHAPE\" x=\"20\" y=\"20\" width=\"80\" "
                     "height=\"70\"/>"
                     "<element name=\"B\" kind=\"SHAPE\" x=\"150\" y=\"40\" width=\"80\" "
                     "height=\"70\"/>");
        pointer.SetArea(300, 200);
    }
    TThemeElement& Element(const char* name) {
        return *theme->Elements().Find(QString::fromLatin1(name));
    }
    // Each press a few seconds after the one before: never a double click unless a test says so.
    TPress Press(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        tick += 5000;
        env.clock.SetTickCount(tick);
        return pointer.Press(button, x, y);
    }
    void Click(int x, int y) {
        Press(x, y);
        pointer.Release();
    }

    TDesignerPointer pointer{*theme};
    qint64 tick = 0;
};
} // namespace

TEST_F(DesignerPointerTest, APressReportsWhatItHitAndSelectsTheTopmostElement) {
    // Put B over A where they meet.
    Element("B").SetX(60);
    const struct {
        const char* what;
        Qt::MouseButton button;
        int x, y;
        TPress press;
        const char* selected; // null: none
    } cases[] = {
        {"inside A only", Qt::LeftButton, 30, 30, TPress::Select, "A"},
        {"where B covers A", Qt::LeftButton, 70, 50, TPress::Select, "B"},
        {"nothing there", Qt::LeftButton, 250, 150, TPress::MoveWindow, nullptr},
        {"the right button selects too", Qt::RightButton, 30, 30, TPress::Select, "A"},
        {"the middle button does nothing", Qt::MiddleButton, 30, 30, TPress::None, "A"},
        {"the right window edge", Qt::LeftButton, 296, 30, TPress::SizeWindowRight, "A"},
        {"the bottom window edge", Qt::LeftButton, 30, 196, TPress::SizeWindowBottom, "A"},
        {"the right button on the edge", Qt::RightButton, 296, 150, TPress::MoveWindow, nullptr},
    };
    for (const auto& c : cases) {
        if (c.press == TPress::None || c.press == TPress::SizeWindowRight ||
            c.press == TPress::SizeWindowBottom)
            Click(30, 30); // a selection the press must leave alone
        EXPECT_EQ(Press(c.x, c.y, c.button), c.press) << c.what;
        EXPECT_EQ(pointer.SelectedElement(), c.selected ? &Element(c.selected) : nullptr) << c.what;
        pointer.Release();
    }
}

TEST_F(DesignerPointerTest, OnlyASecondPressDragsAndTheGeometryGoesIntoTheNode) {
    TThemeElement& a = Element("A");
    Press(50, 50);
    EXPECT_FALSE(pointer.Move(90, 80).Changed);
    EXPECT_EQ(QPoint(a.X(), a.Y()), QPoint(20, 20));
    pointer.Release();

    Press(40, 30);
    const TDesignerPointer::TMove move = pointer.Move(70, 90);
    EXPECT_TRUE(move.Tracked);
    EXPECT_TRUE(move.Changed);
    EXPECT_EQ(a.Node().attribute("x").as_int(), 50);
    EXPECT_EQ(a.Node().attribute("y").as_int(), 80);
    pointer.Release();

    // From the right edge band the width follows, down to five pixels.
    Press(127, 100); // the right edge is at 50 + 80
    EXPECT_TRUE(pointer.ResizeRight());
    pointer.Move(0, 100);
    EXPECT_EQ(a.Width(), 5);
    EXPECT_EQ(QPoint(a.X(), a.Y()), QPoint(50, 80));
    pointer.Release();
    // A move with the button up changes nothing and reports the cursor of the band under it.
    const TDesignerPointer::TMove hover = pointer.Move(54, 100);
    EXPECT_FALSE(hover.Changed);
    EXPECT_EQ(hover.Cursor, Qt::SizeHorCursor);
    EXPECT_EQ(a.Width(), 5);
}

TEST_F(DesignerPointerTest, TwoPressesAtOnePixelWithinASecondAreADoubleClick) {
    const struct {
        const char* what;
        int dx, dy;
        qint64 after;
        bool doubleClick;
    } cases[] = {
        {"at once", 0, 0, 0, true},       {"1000 ms", 0, 0, 1000, true},
        {"1001 ms", 0, 0, 1001, false},   {"next pixel", 1, 0, 10, false},
        {"pixel below", 0, 1, 10, false},
    };
    for (const auto& c : cases) {
        tick += 100000;
        env.clock.SetTickCount(tick);
        pointer.Press(Qt::LeftButton, 40, 40);
        pointer.Release();
        env.clock.SetTickCount(tick + c.after);
        EXPECT_EQ(pointer.Press(Qt::LeftButton, 40 + c.dx, 40 + c.dy) == TPress::DoubleClick,
                  c.doubleClick)
            << c.what;
        pointer.Release();
    }
}

TEST_F(DesignerPointerTest, TheSelectionFollowsTheThemeAndADetachedPointerDoesNothing) {
    Click(30, 30);
    ASSERT_EQ(pointer.SelectedElement(), &Element("A"));
    // Another element going leaves the selection; the selected one going clears it.
    theme->DeleteElement(QStringLiteral("B"));
    pointer.ThemeChanged({TThemeChange::ElementRemoved});
    EXPECT_EQ(pointer.SelectedElement(), &Element("A"));
    theme->DeleteElement(QStringLiteral("A"));
    pointer.ThemeChanged({TThemeChange::ElementRemoved});
    EXPECT_EQ(pointer.SelectedElement(), nullptr);

    pointer.Detach();
    EXPECT_EQ(Press(30, 30), TPress::None);
    EXPECT_FALSE(pointer.Move(30, 30).Tracked);
}
