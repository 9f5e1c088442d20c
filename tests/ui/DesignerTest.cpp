/*
 * Drives the theme designer window through its border mouse handlers, named menu actions and
 * toolbar buttons, and checks element geometry and order, the schematic bitmap, the display
 * target's size and the messages raised. Each test writes a small theme under the environment's
 * data path with Load, then opens a designer on it with Open; the QPointer `designer` goes null
 * once that window is destroyed. The fixture replaces the element editor with a recorder that
 * returns `editorAnswer`, and Click and Press advance the environment's tick clock so double-click
 * timing is set by the test. DisplayOnTheme hooks a real TDisplay onto the theme where one is
 * needed.
 */
#include "ui/designer/Designer.h"

#include "config/SettingsFile.h"
#include "support/TestSupport.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/DisplayTarget.h"
#include "theme/Theme.h"
#include "ui/display/Display.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {
using TPress = TDesigner::TPress;

// Records what the theme asks of the display window.
class RecordingDisplay final : public IDisplayTarget {
public:
    // Only the two size calls are recorded; the settings and hint calls do nothing, and the glass
    // queries give fixed answers: opaque black with the alpha byte FF and all colour bytes zero,
    // and the sheet off.
    void ApplyDisplaySettings(TThemeElement&) override {}
    void SetDisplayWidth(int w) override { width = w; }
    void SetDisplayHeight(int h) override { height = h; }
    void SetHint(const QString&) override {}
    TSurfaceColour GlassColour() const override { return 0xFF000000u; }
    bool GlassSheetOn() const override { return false; }

    // -1 means the setter was never called, which lets a test prove that the designer's first
    // sizing wrote nothing to the display.
    int width = -1;
    int height = -1;
};

// Channels are read from a 0xAARRGGBB value by shift and mask, so each is 0..255; for 0xFF000000
// all three give 0.
int Red(TSurfaceColour c) {
    return int((c >> 16) & 0xFF);
}
int Green(TSurfaceColour c) {
    return int((c >> 8) & 0xFF);
}
int Blue(TSurfaceColour c) {
    return int(c & 0xFF);
}
// A colour blended over black with an alpha, as the schematic fills.
int Over(int channel, int alpha) {
    // Rounds channel * alpha / 255 to the nearest integer through the +127. For example Over(255,
    // 50) = (12750 + 127) / 255 = 50, Over(119, 100) = 12027 / 255 = 47 and Over(17, 50) = 977 /
    // 255 = 3.
    return (channel * alpha + 127) / 255;
}

// main (the display, 300 x 200), A at 20,20 and B at 150,40, both 80 x 70.
const QByteArray kThreeElements =
    "<element name=\"main\" kind=\"DISPLAY\" width=\"300\" height=\"200\"/>"
    "<element name=\"A\" kind=\"SHAPE\" x=\"20\" y=\"20\" width=\"80\" height=\"70\"/>"
    "<element name=\"B\" kind=\"SHAPE\" x=\"150\" y=\"40\" width=\"80\" height=\"70\"/>";

// The program's display window showing the theme, with the settings file it needs; at the end of
// the scope the theme draws on `previous` again, whatever assertion ended the test.
class DisplayOnTheme {
public:
    // `display` is declared last, so it is built after `settings_` and already exists when this
    // body registers it as both the theme's display target and a canvas of its composition. The
    // destructor removes the canvas before handing the target back to `previous`.
    DisplayOnTheme(TestEnvironment& env, TTheme& theme, IDisplayTarget& previous)
        : theme_(theme), previous_(previous), settings_(OpenSettings(env)) {
        theme.SetDisplayTarget(&display);
        theme.Composition().AddCanvas(&display);
    }
    ~DisplayOnTheme() {
        theme_.Composition().RemoveCanvas(&display);
        theme_.SetDisplayTarget(&previous_);
    }

private:
    // Runs during member initialisation, so autocheck is off before the display reads the file. A
    // failed write counts as a test failure, but construction still goes on because EXPECT does
    // not abort.
    static TSettingsFile* OpenSettings(TestEnvironment& env) {
        TSettingsFile& settings = env.OpenSettingsFile();
        EXPECT_TRUE(settings.Write(Setting::autocheck, false));
        return &settings;
    }

    TTheme& theme_;
    IDisplayTarget& previous_;
    TSettingsFile* settings_;

public:
    TDisplay display{TProgramObjects{&theme_, settings_}}; // after the settings file it reads
};

class DesignerTest : public ::testing::Test {
protected:
    // Each test gets its own Themes folder, and the theme starts out drawing on the recording
    // target. The editor hook reads `editorAnswer` through `this` at call time, so a test can
    // change the answer after construction and the next editor call sees it.
    DesignerTest() {
        QDir().mkpath(env.DataPath() + QStringLiteral("Themes"));
        theme = std::make_unique<TTheme>();
        theme->SetDisplayTarget(&target);
        TDesigner::SetElementEditor([this](TThemeElement* element) {
            edited.push_back(element);
            return editorAnswer;
        });
    }
    ~DesignerTest() override {
        // A designer left open goes before the theme it listens to.
        delete designer.data();
        // Deleting through the QPointer first removes that window from the top-level list, so this
        // loop only deletes designer windows that `designer` does not hold.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TDesigner*>(w))
                delete d;
        // The hook's lambda captures this fixture, so it is cleared before the fixture goes away
        // and no later test can reach it.
        TDesigner::SetElementEditor({});
        // Members are destroyed in reverse order, so `theme` goes before `target`; the target is
        // detached here while both still exist.
        theme->SetDisplayTarget(nullptr);
    }

    // Each load is a theme of its own: loading saves the previous document to its file first.
    void Load(const QByteArray& elements) {
        // The counter makes each document a distinct theme: the third call, for instance, writes
        // Themes/T3/repositary.xml. An empty `elements` still yields a valid document, a bare
        // theme root.
        const QString name = QStringLiteral("T%1").arg(++loads);
        env.WriteFile(QStringLiteral("Themes/") + name + QStringLiteral("/repositary.xml"),
                      "<?xml version=\"1.0\"?>\n<theme>\n" + elements + "</theme>\n");
        theme->LoadTheme(ThemeFile(name));
    }
    TDesigner* Open(QWidget* display = nullptr) {
        // OpenDesigner returns null when it refuses the theme, and the QPointer then stays null as
        // well.
        designer = OpenDesigner(theme.get(), display);
        return designer;
    }
    // A missing name is reported together with the name, so a failed lookup shows which element
    // was absent.
    TThemeElement& Element(const QString& name) {
        TThemeElement* element = theme->Elements().Find(name);
        EXPECT_NE(element, nullptr) << qPrintable(name);
        return *element;
    }
    // Serialises the whole document as UTF-8 text so a test can compare it before and after a
    // command.
    QString DocumentText() { return QString::fromUtf8(ThemeDocumentText(*theme->Document())); }
    // A press and release; each click is a second later than the one before, so two clicks
    // never make a double click unless a test says so.
    TPress Click(int x, int y) {
        // Adds 5000 ticks per click, far beyond the 1000-tick gap that
        // DoubleClickWithinOneSecondAtTheSamePixel finds to be the double-click limit.
        tick += 5000;
        env.clock.SetTickCount(tick);
        const TPress press = designer->BorderMouseDown(Qt::LeftButton, x, y);
        // The release is skipped when the QPointer has gone null after the press.
        if (designer)
            designer->BorderMouseUp();
        return press;
    }
    // Selects an element with a click inside it, at a pixel no later test press uses.
    void Select(const QString& name) {
        const TThemeElement& element = Element(name);
        // For A at 20,20 this clicks at 21,21, well away from the right and bottom edge bands that
        // start a resize: five columns or rows inside the edge, through the edge itself.
        Click(element.X() + 1, element.Y() + 1);
        ASSERT_EQ(designer->SelectedElement(), &element);
    }
    // Leaves the button held so that following BorderMouseMove calls drag or resize; the caller
    // sends BorderMouseUp when it needs one.
    TPress Press(int x, int y) {
        tick += 5000;
        env.clock.SetTickCount(tick);
        return designer->BorderMouseDown(Qt::LeftButton, x, y);
    }

    TestEnvironment env;
    RecordingDisplay target;
    std::unique_ptr<TTheme> theme;
    QPointer<TDesigner> designer;
    std::vector<TThemeElement*> edited;
    // The recorded editor answers Rejected, that is cancel, unless a test sets Accepted.
    int editorAnswer = QDialog::Rejected;
    // The last tick count that Click or Press set on the environment's clock.
    qint64 tick = 0;
    // Counts loads so that each gets its own folder name, T1, T2 and so on.
    int loads = 0;
};
} // namespace

TEST_F(DesignerTest, RefusesAThemeWithoutAMainDisplayElement) {
    struct Case {
        const char* what;
        QByteArray elements; // null: no theme at all
    } const cases[] = {
        {"no theme", {}},
        {"no elements", ""},
        {"no main", "<element name=\"A\" kind=\"SHAPE\"/>"},
        {"a name that only begins with main",
         "<element name=\"mainly\" kind=\"DISPLAY\"/><element name=\"A\" kind=\"TEXT\"/>"},
    };
    for (const Case& c : cases) {
        // Each case must raise exactly one message of its own, so the list is emptied first.
        env.messages.messages.clear();
        TTheme* given = nullptr;
        // A default QByteArray is null and means no theme is passed at all, while "" is non-null
        // and loads a theme that has no elements.
        if (!c.elements.isNull()) {
            Load(c.elements);
            given = theme.get();
        }
        // The same refusal message is expected for a null theme as for a theme without a main
        // element. The "mainly" case shows the name must match whole, not as a prefix.
        EXPECT_EQ(OpenDesigner(given, nullptr), nullptr) << c.what;
        ASSERT_EQ(env.messages.messages.size(), 1u) << c.what;
        const auto& m = env.messages.messages[0];
        EXPECT_EQ(m.caption, QStringLiteral("Theme Design Error"));
        EXPECT_EQ(m.text, QStringLiteral("The theme designer could not be hooked to the given "
                                         "theme because it has no main display element"));
        EXPECT_EQ(m.icon, MessageIcon::Warning);
        EXPECT_FALSE(m.question);
        // A refused open must not leave a designer window behind.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<TDesigner*>(w), nullptr) << c.what;
    }

    // The name compares without regard to letter case.
    env.messages.messages.clear();
    // The name is given in capitals, so a successful open shows the match ignores letter case.
    Load("<element name=\"MAIN\" kind=\"DISPLAY\" width=\"120\" height=\"90\"/>");
    // On failure this prints the text of the unexpected message.
    ASSERT_NE(Open(), nullptr) << (env.messages.messages.empty()
                                       ? std::string()
                                       : env.messages.messages[0].text.toStdString());
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Designer"));
    EXPECT_TRUE(designer->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(DesignerTest, OpensBesideTheDisplayWithTheMainElementsSize) {
    Load("<element name=\"main\" kind=\"DISPLAY\" width=\"120\" height=\"90\"/>");
    // The placement depends on free room to the left and right of the display on the primary
    // screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int s = screen.width();
    struct Case {
        const char* what;
        int left;
        int expectedLeft;
    } const cases[] = {
        {"at the left edge: to its right", 0, 0 + 120 + 5},
        {"more room right", (s - 120) / 2 - 1, (s - 120) / 2 - 1 + 125},
        {"as much room on both sides: to its left", (s - 120) / 2, (s - 120) / 2 - 125},
        {"near the right edge: to its left", s - 130, s - 130 - 125},
    };
    // Both asserts keep the case arithmetic exact: the screen starts at x 0, and an even width
    // makes (s - 120) / 2 the pixel where the room on each side of a 120-wide window is equal.
    ASSERT_EQ(screen.left(), 0);
    ASSERT_EQ(s % 2, 0);
    // With s = 1920 the midpoint is 900. A display at 899 has more room to its right, so the
    // designer goes to 899 + 125 = 1024. At 900 the room is equal on both sides and it goes left,
    // to 900 - 125 = 775, keeping the display's y of 33.
    for (const Case& c : cases) {
        QWidget display;
        display.move(c.left, 33);
        Open(&display);
        ASSERT_NE(designer, nullptr) << c.what;
        EXPECT_EQ(designer->pos(), QPoint(c.expectedLeft, 33)) << c.what;
        // The window is the main element's size plus the toolbar above the drawing area; the area
        // alone keeps the element's height of 90.
        EXPECT_EQ(designer->size(), QSize(120, 90 + designer->ToolBarHeight())) << c.what;
        EXPECT_EQ(designer->AreaHeight(), 90);
        EXPECT_GT(designer->ToolBarHeight(), 0);
        // Each case opens a fresh designer, so the previous one is deleted before its local
        // display widget goes out of scope.
        delete designer.data();
    }
}

TEST_F(DesignerTest, ResizingTheDesignerResizesTheMainElementOnlyAfterItShows) {
    // A main element narrower than the designer can be: the initial sizing does not write back.
    Load("<element name=\"main\" kind=\"DISPLAY\" width=\"3\" height=\"50\"/>");
    Open();
    // The designer cannot be narrower than 5, yet the element keeps its width of 3 and the target
    // stays untouched at -1: opening does not write its own size back.
    EXPECT_EQ(designer->width(), 5);
    EXPECT_EQ(Element("main").Width(), 3);
    EXPECT_EQ(target.width, -1);

    // Once shown, a resize writes the drawing area's size, 260 by 140 with the toolbar height
    // taken off, into the main element and the display target.
    designer->resize(260, 140 + designer->ToolBarHeight());
    EXPECT_EQ(Element("main").Width(), 260);
    EXPECT_EQ(Element("main").Height(), 140);
    EXPECT_EQ(target.width, 260);
    EXPECT_EQ(target.height, 140);
    // The minimum is 5 by 5 for the drawing area, plus the toolbar's height.
    EXPECT_EQ(designer->minimumSize(), QSize(5, designer->ToolBarHeight() + 5));
}

TEST_F(DesignerTest, LaterElementsAreMoreOpaqueAndMainIsNotDrawn) {
    Load(kThreeElements);
    Open();
    ASSERT_EQ(designer->size(), QSize(300, 200 + designer->ToolBarHeight()));
    // The schematic is a bitmap of the drawing area only, matching main's 300 by 200.
    const TBitmap32& s = designer->Schematic();
    ASSERT_EQ(s.Width(), 300);
    ASSERT_EQ(s.Height(), 200);
    struct Case {
        const char* what;
        int x, y;
        int alpha;
    } const cases[] = {
        {"A: ceil(150 * 1 / 3)", 20 + 40, 20 + 35, 50},
        {"B: ceil(150 * 2 / 3)", 150 + 40, 40 + 35, 100},
    };
    // Each probe sits at an element's centre (x + 40, y + 35), and each channel is compared with
    // Over(channel, alpha) over black, allowing one unit for rounding.
    for (const Case& c : cases) {
        const TSurfaceColour pixel = s.Pixel(c.x, c.y);
        EXPECT_NEAR(Red(pixel), Over(119, c.alpha), 1) << c.what;
        EXPECT_NEAR(Green(pixel), Over(17, c.alpha), 1) << c.what;
        EXPECT_NEAR(Blue(pixel), Over(255, c.alpha), 1) << c.what;
    }
    // The main element is not drawn: the black background shows outside A and B.
    EXPECT_EQ(s.Pixel(5, 150), 0xFF000000u);
    EXPECT_EQ(s.Pixel(280, 10), 0xFF000000u);
    // The outline runs through the corners: the column x + width carries it, outside the fill.
    EXPECT_NEAR(Blue(s.Pixel(100, 55)), 50, 1);
    EXPECT_EQ(s.Pixel(101, 55), 0xFF000000u);
    // On the left edge outline and fill blend twice.
    EXPECT_NEAR(Blue(s.Pixel(20, 55)), 50 + Over(255 - 50, 50), 2);
    // The label "A (SHAPE)" is white text inside the rectangle.
    int brightest = 0;
    // Scans rows 25..39 and columns 25..94 of A for the greenest pixel. The fill's green is only
    // Over(17, 50) = 3, so anything above 150 shows the white label.
    for (int y = 25; y < 40; ++y)
        for (int x = 25; x < 95; ++x)
            brightest = std::max(brightest, Green(s.Pixel(x, y)));
    EXPECT_GT(brightest, 150);

    // The selected element takes the selection colour.
    Select(QStringLiteral("B"));
    // At B's centre the selected fill is expected at red Over(119, 100) = 47, green Over(255, 100)
    // = 100 and blue 0.
    const TSurfaceColour selected = designer->Schematic().Pixel(190, 75);
    EXPECT_NEAR(Red(selected), Over(119, 100), 1);
    EXPECT_NEAR(Green(selected), Over(255, 100), 1);
    EXPECT_NEAR(Blue(selected), 0, 1);
}

TEST_F(DesignerTest, TheFirstPressSelectsAndOnlyASecondPressDrags) {
    Load(kThreeElements);
    TImageCanvas display;
    theme->Composition().AddCanvas(&display);
    Open();
    TThemeElement& a = Element(QStringLiteral("A"));

    // A press on an unselected element selects it and holds the button, but it does not arm a
    // drag.
    EXPECT_EQ(Press(50, 50), TPress::Select);
    EXPECT_EQ(designer->SelectedElement(), &a);
    EXPECT_FALSE(designer->Pointer().DragArmed());
    EXPECT_TRUE(designer->Pointer().ButtonHeld());
    // Moving while the first press is still held leaves A at 20,20.
    designer->BorderMouseMove(90, 80);
    EXPECT_EQ(QPoint(a.X(), a.Y()), QPoint(20, 20)); // not dragged yet
    designer->BorderMouseUp();
    // The release after the selecting press arms the drag for the next press.
    EXPECT_TRUE(designer->Pointer().DragArmed());
    EXPECT_FALSE(designer->Pointer().ButtonHeld());

    const int paints = display.Paints();
    // The grab offset is the press point minus the element's origin: 40 - 20 = 20 and 30 - 20 =
    // 10.
    EXPECT_EQ(Press(40, 30), TPress::Select);
    EXPECT_TRUE(designer->Pointer().DragArmed());
    EXPECT_EQ(designer->Pointer().GrabX(), 20);
    EXPECT_EQ(designer->Pointer().GrabY(), 10);
    // A new position is the pointer minus the grab offset: 70 - 20 = 50 and 90 - 10 = 80. The same
    // values are written into the element's XML attributes.
    designer->BorderMouseMove(70, 90);
    EXPECT_EQ(QPoint(a.X(), a.Y()), QPoint(50, 80));
    EXPECT_EQ(a.Node().attribute("x").as_int(), 50);
    EXPECT_EQ(a.Node().attribute("y").as_int(), 80);
    // The display was drawn again within the move, with A at its new place.
    EXPECT_GT(display.Paints(), paints);
    // A now covers 50..130 by 80..150, so 60,90 lies on it while 30,30 shows only the background,
    // and the two pixels differ.
    EXPECT_NE(display.Image().pixel(60, 90), display.Image().pixel(30, 30));
    // The geometry is written while the button is held.
    EXPECT_TRUE(designer->Pointer().ButtonHeld());
    // No limits: an element may leave the area.
    designer->BorderMouseMove(2, 3);
    EXPECT_EQ(QPoint(a.X(), a.Y()), QPoint(-18, -7));
    designer->BorderMouseUp();
    // A drag moves the element and leaves its size as it was.
    EXPECT_EQ(QSize(a.Width(), a.Height()), QSize(80, 70));
}

TEST_F(DesignerTest, ResizingStopsAtFivePixels) {
    Load(kThreeElements);
    Open();
    TThemeElement& a = Element(QStringLiteral("A"));
    Select(QStringLiteral("A"));

    // Right edge (x + width = 100) dragged far to the left.
    EXPECT_EQ(Press(98, 50), TPress::Select);
    EXPECT_TRUE(designer->Pointer().ResizeRight());
    EXPECT_FALSE(designer->Pointer().ResizeBottom());
    // The new width is the pointer x minus the element's x: 60 - 20 = 40. At -30 that would be
    // -50, so the width is clamped to its minimum of 5.
    designer->BorderMouseMove(60, 50);
    EXPECT_EQ(a.Width(), 40);
    designer->BorderMouseMove(-30, 50);
    EXPECT_EQ(a.Width(), 5);
    EXPECT_EQ(a.Height(), 70);
    EXPECT_EQ(QPoint(a.X(), a.Y()), QPoint(20, 20));
    designer->BorderMouseUp();
    EXPECT_FALSE(designer->Pointer().ResizeRight());

    // Bottom edge of B (y + height = 110) dragged far up.
    TThemeElement& b = Element(QStringLiteral("B"));
    Select(QStringLiteral("B"));
    // 108 lies within the band above B's bottom edge at 40 + 70 = 110. Moving to y 0 would give a
    // height of -40, so it clamps to 5 while x, y and the width stay.
    EXPECT_EQ(Press(170, 108), TPress::Select);
    EXPECT_TRUE(designer->Pointer().ResizeBottom());
    EXPECT_FALSE(designer->Pointer().ResizeRight());
    designer->BorderMouseMove(170, 0);
    EXPECT_EQ(b.Height(), 5);
    EXPECT_EQ(b.Width(), 80);
    EXPECT_EQ(QPoint(b.X(), b.Y()), QPoint(150, 40));
    designer->BorderMouseUp();

    // A corner sets both flags; the width changes and the height does not.
    Select(QStringLiteral("A"));
    // After the first resize A spans only 20..25, so x 24 falls in its right-edge band, and y 88
    // falls in the band above its bottom at 90; both flags are set.
    Press(24, 88);
    EXPECT_TRUE(designer->Pointer().ResizeRight());
    EXPECT_TRUE(designer->Pointer().ResizeBottom());
    // The width follows the pointer, 60 - 20 = 40, while the height stays at 70.
    designer->BorderMouseMove(60, 30);
    EXPECT_EQ(a.Width(), 40);
    EXPECT_EQ(a.Height(), 70);
    designer->BorderMouseUp();
}

TEST_F(DesignerTest, EdgeBandsOfTheSelectedElementAndOfTheWindow) {
    Load(kThreeElements);
    Open();
    TThemeElement& b = Element(QStringLiteral("B")); // x 150..230, y 40..110
    struct Case {
        const char* what;
        int x, y;
        TPress press;
        bool resizeRight, resizeBottom;
    } const cases[] = {
        {"5 pixels left of the right edge", 225, 60, TPress::Select, true, false},
        {"on the right edge", 230, 60, TPress::Select, true, false},
        {"6 pixels left of the right edge", 224, 60, TPress::Select, false, false},
        {"1 pixel right of the right edge", 231, 60, TPress::MoveWindow, false, false},
        {"5 pixels above the bottom edge", 170, 105, TPress::Select, false, true},
        {"6 pixels above the bottom edge", 170, 104, TPress::Select, false, false},
        {"1 pixel below the bottom edge", 170, 111, TPress::MoveWindow, false, false},
        {"on the top-left corner", 150, 40, TPress::Select, false, false},
        {"1 pixel left of the left edge", 149, 60, TPress::MoveWindow, false, false},
    };
    // A press outside B clears the selection, so B is selected again before every case and the
    // button is released after it.
    for (const Case& c : cases) {
        Select(QStringLiteral("B"));
        EXPECT_EQ(Press(c.x, c.y), c.press) << c.what;
        EXPECT_EQ(designer->SelectedElement(), c.press == TPress::Select ? &b : nullptr) << c.what;
        EXPECT_EQ(designer->Pointer().ResizeRight(), c.resizeRight) << c.what;
        EXPECT_EQ(designer->Pointer().ResizeBottom(), c.resizeBottom) << c.what;
        designer->BorderMouseUp();
    }

    // The pressed band decides what a drag does.
    Select(QStringLiteral("B"));
    // 225 lies in B's right-edge band, so the move to 245 resizes the element: the width becomes
    // 245 - 150 = 95 and x stays at 150.
    Press(225, 60);
    designer->BorderMouseMove(245, 60);
    EXPECT_EQ(b.Width(), 95);
    EXPECT_EQ(b.X(), 150);
    designer->BorderMouseUp();
    // 239 is outside the new band (240..245), so the press grabs at 239 - 150 = 89 and moving to
    // 249 places B at 249 - 89 = 160 with its width unchanged.
    Press(239, 60); // 6 pixels left of the new right edge (245)
    designer->BorderMouseMove(249, 60);
    EXPECT_EQ(b.X(), 160);
    EXPECT_EQ(b.Width(), 95);
    designer->BorderMouseUp();

    // The last four columns and rows of the window size the window instead.
    const int w = designer->width();
    const int h = designer->AreaHeight();
    // Columns w - 4 .. w - 1 size the window from the right and rows h - 4 .. h - 1 from the
    // bottom, where h is the drawing area's height without the toolbar. One pixel further in, the
    // press moves the window.
    EXPECT_EQ(Press(w - 4, 10), TPress::SizeWindowRight);
    EXPECT_EQ(Press(10, h - 4), TPress::SizeWindowBottom);
    EXPECT_EQ(Press(w - 5, 10), TPress::MoveWindow);
    EXPECT_EQ(Press(10, h - 5), TPress::MoveWindow);
}

TEST_F(DesignerTest, CursorsFollowTheSelectedElementsEdges) {
    Load(kThreeElements);
    Open();
    Select(QStringLiteral("A")); // x 20..100, y 20..90
    struct Case {
        int x, y;
        Qt::CursorShape shape;
    } const cases[] = {
        {95, 50, Qt::SizeHorCursor}, {100, 50, Qt::SizeHorCursor}, {94, 50, Qt::ArrowCursor},
        {50, 85, Qt::SizeVerCursor}, {50, 84, Qt::ArrowCursor},    {101, 85, Qt::SizeVerCursor},
        {250, 150, Qt::ArrowCursor},
    };
    // Moves happen without a press; the cursor follows the same five-pixel bands as a press, so
    // 95..100 gives the horizontal cursor and row 85, five above A's bottom at 90, the vertical
    // one. The point 101,85, one column right of A, still gives the vertical cursor.
    for (const Case& c : cases) {
        designer->BorderMouseMove(c.x, c.y);
        EXPECT_EQ(designer->BorderCursor(), c.shape) << c.x << "," << c.y;
    }
    // Without a selection the window's own edges decide.
    Click(280, 150);
    ASSERT_EQ(designer->SelectedElement(), nullptr);
    // width - 2 and AreaHeight - 2 lie within the window's last four columns and rows.
    designer->BorderMouseMove(designer->width() - 2, 10);
    EXPECT_EQ(designer->BorderCursor(), Qt::SizeHorCursor);
    designer->BorderMouseMove(10, designer->AreaHeight() - 2);
    EXPECT_EQ(designer->BorderCursor(), Qt::SizeVerCursor);
}

TEST_F(DesignerTest, DoubleClickWithinOneSecondAtTheSamePixel) {
    Load(kThreeElements);
    Open();
    TThemeElement& a = Element(QStringLiteral("A"));
    struct Case {
        const char* what;
        int dx, dy;
        qint64 after;
        bool opens;
    } const cases[] = {
        {"1000 ms", 0, 0, 1000, true},
        {"1001 ms", 0, 0, 1001, false},
        {"next pixel", 1, 0, 10, false},
        {"pixel below", 0, 1, 10, false},
    };
    for (const Case& c : cases) {
        edited.clear();
        // Each case presses at 40,40 on A at tick 100000, then again `after` ticks later: up to
        // 1000 ticks at the same pixel counts as a double click, which calls the editor once with
        // A, while one tick more or a one-pixel shift does not.
        env.clock.SetTickCount(100000);
        designer->BorderMouseDown(Qt::LeftButton, 40, 40);
        designer->BorderMouseUp();
        ASSERT_EQ(designer->SelectedElement(), &a);
        env.clock.SetTickCount(100000 + c.after);
        const TPress press = designer->BorderMouseDown(Qt::LeftButton, 40 + c.dx, 40 + c.dy);
        designer->BorderMouseUp();
        EXPECT_EQ(press == TPress::DoubleClick, c.opens) << c.what;
        EXPECT_EQ(edited, c.opens ? std::vector<TThemeElement*>{&a} : std::vector<TThemeElement*>{})
            << c.what;
        designer->BorderMouseDown(Qt::LeftButton, 280, 190); // clears the last press
        designer->BorderMouseUp();
    }

    // The double click does not renew the time: a third press is timed from the first.
    tick = 1000000;
    Click(40, 40);
    const qint64 first = tick;
    env.clock.SetTickCount(first + 600);
    EXPECT_EQ(designer->BorderMouseDown(Qt::LeftButton, 40, 40), TPress::DoubleClick);
    env.clock.SetTickCount(first + 1200);
    EXPECT_EQ(designer->BorderMouseDown(Qt::LeftButton, 40, 40), TPress::Select);
}

TEST_F(DesignerTest, AddingAnElementAndCancellingTheEditorLeavesTheDocumentAsItWas) {
    Load(kThreeElements);
    Open();
    // Drawing reads the properties of "main" once; after that the document stays put.
    theme->Composition().Paint();
    // The document text taken here is the reference each cancelled addition must match exactly.
    const QString before = DocumentText();
    const struct {
        const char* entry;
        const char* kind;
    } kinds[] = {{"mImage", "IMAGE"},
                 {"mGraph", "GRAPH"},
                 {"mText", "TEXT"},
                 {"mShape", "SHAPE"},
                 {"mProgress", "PROGRESS"}};
    for (const auto& k : kinds) {
        edited.clear();
        QAction* entry = designer->findChild<QAction*>(QString::fromLatin1(k.entry));
        ASSERT_NE(entry, nullptr) << k.entry;
        // Each entry opens the editor once on a new element; with the editor's answer Rejected the
        // element count stays at 3 and the document text is unchanged.
        entry->trigger();
        ASSERT_EQ(edited.size(), 1u) << k.entry;
        EXPECT_EQ(theme->Elements().Count(), 3) << k.entry;
        EXPECT_EQ(DocumentText(), before) << k.entry;
        EXPECT_TRUE(env.messages.messages.empty()) << k.entry;
    }

    // With OK the new element stays, named after its kind.
    editorAnswer = QDialog::Accepted;
    edited.clear();
    designer->findChild<QAction*>(QStringLiteral("mText"))->trigger();
    ASSERT_EQ(edited.size(), 1u);
    ASSERT_EQ(theme->Elements().Count(), 4);
    EXPECT_EQ(edited[0], &theme->Elements().Item(3));
    EXPECT_EQ(edited[0]->Name(), QStringLiteral("TEXT1"));
    EXPECT_EQ(edited[0]->Kind(), QStringLiteral("TEXT"));
}

TEST_F(DesignerTest, DeleteAsksAndOnlyYesDeletes) {
    Load(kThreeElements);
    Open();
    Select(QStringLiteral("A"));
    auto* bDelete = designer->findChild<QToolButton*>(QStringLiteral("bDelete"));
    ASSERT_NE(bDelete, nullptr);

    // Answers are queued per question; false is No, after which A remains and stays selected.
    env.messages.answers = {false};
    bDelete->click();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    const auto& m = env.messages.messages[0];
    EXPECT_EQ(m.caption, QStringLiteral("Delete Element"));
    EXPECT_EQ(m.text, QStringLiteral("Are you sure you want to delete the element 'A' from the "
                                     "theme?"));
    EXPECT_EQ(m.icon, MessageIcon::Question);
    EXPECT_TRUE(m.question);
    EXPECT_TRUE(theme->Elements().Exists(QStringLiteral("A")));
    EXPECT_EQ(designer->SelectedElement(), &Element(QStringLiteral("A")));

    // Yes deletes A, clears the selection and leaves two elements.
    env.messages.answers = {true};
    bDelete->click();
    EXPECT_EQ(env.messages.messages.size(), 2u);
    EXPECT_FALSE(theme->Elements().Exists(QStringLiteral("A")));
    EXPECT_EQ(designer->SelectedElement(), nullptr);
    EXPECT_EQ(theme->Elements().Count(), 2);

    // Nothing selected: nothing asked.
    bDelete->click();
    EXPECT_EQ(env.messages.messages.size(), 2u);
}

TEST_F(DesignerTest, MenusToolbarAndReordering) {
    Load(kThreeElements);
    Open();
    // Separators are listed as "-" so the expected lists also show where the groups are divided.
    auto captions = [this](const char* menu) {
        QStringList list;
        for (const QAction* a : designer->findChild<QMenu*>(QString::fromLatin1(menu))->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    };
    EXPECT_EQ(captions("NewElementsPopup"),
              (QStringList{"Image", "Graph", "Text", "Shape", "Progress"}));
    EXPECT_EQ(captions("EditPopup"),
              (QStringList{"Edit Selected..", "Edit Background..", "-", "Bring Forwards",
                           "Send Backwards", "Duplicate"}));
    EXPECT_EQ(captions("PopupMenu"),
              (QStringList{"Bring Selected Forward", "Send Selected Backwards", "&Close"}));
    EXPECT_EQ(designer->findChild<QMenu*>(QStringLiteral("EditPopup"))->defaultAction()->text(),
              QStringLiteral("Edit Selected.."));
    const struct {
        const char* name;
        const char* hint;
        bool visible;
    } buttons[] = {{"bAdd", "Insert new Element", true},
                   {"bEdit", "Edit Elements", true},
                   {"bDelete", "Delete Element", true},
                   {"bDoPreviews", "Preview", false}};
    for (const auto& b : buttons) {
        auto* button = designer->findChild<QToolButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.hint)) << b.name;
        EXPECT_EQ(button->isVisible(), b.visible) << b.name;
        EXPECT_EQ(button->height(), 30) << b.name;
    }
    EXPECT_NE(designer->findChild<QToolBar*>(QStringLiteral("ToolBar")), nullptr);
    EXPECT_NE(designer->findChild<QWidget*>(QStringLiteral("Border")), nullptr);
    auto* bClose = designer->findChild<QToolButton*>(QStringLiteral("bClose"));
    ASSERT_NE(bClose, nullptr);
    // The close button is a 32 by 32 square in the top-right corner of the window.
    EXPECT_EQ(bClose->geometry(), QRect(designer->width() - 32, 0, 32, 32));

    // Lists the element names in list order; main stays first throughout.
    auto order = [this] {
        QStringList names;
        for (int i = 0; i < theme->Elements().Count(); ++i)
            names << theme->Elements().Item(i).Name();
        return names;
    };
    auto trigger = [this](const char* name) {
        designer->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    };
    Select(QStringLiteral("A"));
    // From main, A, B, bringing A forwards puts it after B, and sending it backwards puts it back.
    trigger("mBringForwards");
    EXPECT_EQ(order(), (QStringList{"main", "B", "A"}));
    trigger("mSendSelectedBackwards");
    EXPECT_EQ(order(), (QStringList{"main", "A", "B"}));
    trigger("mSendBackwards"); // nothing moves below main
    EXPECT_EQ(order(), (QStringList{"main", "A", "B"}));
    // The next command moves A after B again, and a duplicate is appended at the end, named after
    // A with " (Copy 1)".
    trigger("mBringSelectedForward");
    EXPECT_EQ(order(), (QStringList{"main", "B", "A"}));
    trigger("mDuplicate");
    EXPECT_EQ(order(), (QStringList{"main", "B", "A", "A (Copy 1)"}));

    edited.clear();
    // Edit Selected hands A to the editor and Edit Background hands it main, in that order.
    trigger("mEditSelected");
    trigger("mEditBackground");
    EXPECT_EQ(edited, (std::vector<TThemeElement*>{&Element("A"), &Element("main")}));

    // A right-click selects what it hits, for the menu.
    EXPECT_EQ(designer->BorderMouseDown(Qt::RightButton, 190, 60), TPress::Select);
    EXPECT_EQ(designer->SelectedElement(), &Element("B"));
    EXPECT_FALSE(designer->Pointer().ButtonHeld());

    // Close hides the window.
    trigger("mClose");
    EXPECT_FALSE(designer->isVisible());
}

TEST_F(DesignerTest, FollowsTheThemeAndLetsGoOfItWhenDestroyed) {
    Load(kThreeElements);
    Open();
    Select(QStringLiteral("B"));
    // Deleted from elsewhere: the selection goes, and the picture follows at once.
    const TSurfaceColour before = designer->Schematic().Pixel(190, 75);
    // B is deleted through the theme rather than the designer; the selection clears and B's centre
    // turns black at once.
    EXPECT_TRUE(theme->DeleteElement(QStringLiteral("B")));
    EXPECT_EQ(designer->SelectedElement(), nullptr);
    EXPECT_NE(designer->Schematic().Pixel(190, 75), before);
    EXPECT_EQ(designer->Schematic().Pixel(190, 75), 0xFF000000u);

    Select(QStringLiteral("A"));
    // Reloading replaces the element list, so the selection clears too.
    Load(kThreeElements); // a rebuilt element list
    EXPECT_EQ(designer->SelectedElement(), nullptr);

    delete designer.data();
    // No handler of the designer is left to call.
    Element(QStringLiteral("A")).SetX(5);
    theme->AddElement(QStringLiteral("TEXT"));
}

TEST_F(DesignerTest, ClosesWhenAnotherWindowOfTheProgramBecomesActive) {
    Load(kThreeElements);
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(designer));

    // A window the designer's own command opens (the editor) leaves it open.
    QWidget editor;
    // This hook opens and activates a second window during the designer's own edit command and
    // checks that the designer is still shown while that window is active.
    TDesigner::SetElementEditor([&](TThemeElement*) {
        editor.show();
        editor.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        QCoreApplication::processEvents();
        EXPECT_TRUE(designer && designer->isVisible());
        editor.hide();
        return int(QDialog::Accepted);
    });
    Select(QStringLiteral("A"));
    designer->EditSelected();
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());

    // Activating an unrelated window must hide or destroy the designer within 2000 ms.
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !designer || !designer->isVisible(); }, 2000));
}

TEST_F(DesignerTest, DesignActiveOfTheDisplayOpensItAndTheDisplayFollows) {
    {
        // The display is attached to the theme before the load, and the target goes back to
        // `target` when this block ends.
        DisplayOnTheme shown(env, *theme, target);
        TDisplay& display = shown.display;
        Load(kThreeElements);
        display.move(0, 0);
        QAction* designActive =
            display.PopupMenu()->findChild<QAction*>(QStringLiteral("mDesignActive"));
        ASSERT_NE(designActive, nullptr);
        EXPECT_EQ(designActive->shortcut(), QKeySequence(Qt::Key_F2));
        designActive->trigger();
        // The designer opened from the display's menu is found as a child of the display rather
        // than being returned.
        designer = display.findChild<TDesigner*>();
        ASSERT_NE(designer, nullptr);
        // The display sits at 0,0 and main is 300 wide, so the designer goes to its right at 300 +
        // 5 = 305.
        EXPECT_EQ(designer->pos(), QPoint(305, 0));
        // Resizing the designer's drawing area to 240 by 150 resizes the display, main's width and
        // the display's picture to match.
        designer->resize(240, 150 + designer->ToolBarHeight());
        EXPECT_EQ(display.size(), QSize(240, 150));
        EXPECT_EQ(Element(QStringLiteral("main")).Width(), 240);
        EXPECT_EQ(display.Picture().size(), QSize(240, 150));
        delete designer.data();
    }
}

TEST_F(DesignerTest, DesignActiveChosenInTheDisplaysMenuStaysOpen) {
    DisplayOnTheme shown(env, *theme, target);
    TDisplay& display = shown.display;
    Load(kThreeElements);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&display));

    // Through the real popup: the menu, its Themes submenu, then Enter on "Design Active..".
    QMenu* popup = display.PopupMenu();
    // The popup is opened at the display's top-left, and the Themes submenu is entered from the
    // keyboard, as a user would do it.
    popup->popup(display.mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    auto* themes = popup->findChild<QMenu*>(QStringLiteral("mThemes"));
    ASSERT_NE(themes, nullptr);
    popup->setActiveAction(themes->menuAction());
    QTest::keyClick(popup, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(themes));
    themes->setActiveAction(themes->findChild<QAction*>(QStringLiteral("mDesignActive")));
    QTest::keyClick(themes, Qt::Key_Return);
    // Enter closes the whole popup, yet the designer has not been activated at this point.
    EXPECT_FALSE(popup->isVisible());
    designer = display.findChild<TDesigner*>();
    ASSERT_NE(designer, nullptr);
    ASSERT_FALSE(designer->isActiveWindow());
    // The closed menu hands the activation back to the display before the designer's own
    // activation arrives (as X does when the menu's keyboard grab ends); the offscreen platform
    // does not, so the test reports it as the window system would.
    Q_EMIT qApp->focusWindowChanged(display.windowHandle());
    // The designer must reach the active state, or at least be gone, after the display has briefly
    // been reported active.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !designer || designer->isActiveWindow(); }));
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());

    // Turning to the display afterwards still closes it.
    display.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !designer || !designer->isVisible(); }));
    delete designer.data();
}

TEST_F(DesignerTest, EveryToolbarCommandIsReachableAtAnyWidth) {
    // Widths 100, 300 and 60 give each button room to fit or not; each pass loads a new theme with
    // a single element A of 20 by 20.
    for (const int width : {100, 300, 60}) {
        Load("<element name=\"main\" kind=\"DISPLAY\" width=\"" + QByteArray::number(width) +
             "\" height=\"80\"/><element name=\"A\" kind=\"SHAPE\" x=\"2\" y=\"2\" "
             "width=\"20\" height=\"20\"/>");
        Open();
        ASSERT_EQ(designer->width(), width);
        auto* toolBar = designer->findChild<QToolBar*>(QStringLiteral("ToolBar"));
        auto* more = designer->findChild<QToolButton*>(QStringLiteral("bMore"));
        ASSERT_NE(more, nullptr);
        // Qt's own overflow button does nothing outside a main window: it must never show.
        for (QToolButton* b : toolBar->findChildren<QToolButton*>()) {
            if (b->objectName() == QLatin1String("qt_toolbar_ext_button")) {
                EXPECT_FALSE(b->isVisible()) << width;
            }
        }
        const struct {
            const char* button;
            const char* menuEntry; // its entry in the "»" menu
        } commands[] = {
            {"bAdd", "NewElementsPopup"}, {"bEdit", "EditPopup"}, {"bDelete", "mMoreDelete"}};
        int shown = 0;
        for (const auto& c : commands) {
            auto* button = designer->findChild<QToolButton*>(QString::fromLatin1(c.button));
            QStringList entries;
            // A submenu entry is named by its menu's object name and a plain entry by its
            // action's, so "NewElementsPopup" and "mMoreDelete" can both be matched.
            for (QAction* a : more->menu()->actions())
                entries << (a->menu() ? a->menu()->objectName() : a->objectName());
            // A command counts as being in the "»" menu only while that button is visible.
            const bool inMenu = more->isVisible() && entries.contains(QLatin1String(c.menuEntry));
            if (button->isVisible()) {
                ++shown;
                // A visible button must end within the toolbar and before the "»" button where
                // that is shown, or else within the window width.
                EXPECT_LE(button->geometry().right(), toolBar->width()) << width << c.button;
                EXPECT_LE(button->geometry().right(), more->isVisible() ? more->x() : width)
                    << width << c.button;
            }
            // Each command is either a visible button or an entry in the "»" menu, never both and
            // never neither.
            EXPECT_NE(button->isVisible(), inMenu) << width << " " << c.button;
        }
        // The "»" button shows exactly when fewer than all three buttons fit; at a width of 300
        // all three do.
        EXPECT_EQ(more->isVisible(), shown < 3) << width;
        if (width == 300) {
            EXPECT_EQ(shown, 3);
        }

        // Delete works from wherever it is.
        Select(QStringLiteral("A"));
        // One Yes is queued, so the delete question is answered whichever path reaches it.
        env.messages.answers = {true};
        auto* bDelete = designer->findChild<QToolButton*>(QStringLiteral("bDelete"));
        if (bDelete->isVisible())
            bDelete->click();
        else
            designer->findChild<QAction*>(QStringLiteral("mMoreDelete"))->trigger();
        EXPECT_FALSE(theme->Elements().Exists(QStringLiteral("A"))) << width;
        // Deleted before the next width's load and open, so each pass starts with one designer.
        delete designer.data();
    }
}
