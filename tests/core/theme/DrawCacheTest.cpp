// The text component lays a line out again only when its text or font changed, and the
// composition redraws only what changed, drawing the picture a full redraw draws.
#include "components/ThemeShape.h"
#include "components/ThemeText.h"
#include "raster/Bitmap32.h"
#include "support/TestSupport.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "theme/ThemeExpander.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

namespace {
// Converting to one fixed format lets QImage equality compare pictures whatever format the bitmap
// keeps.
QImage Picture(TBitmap32& surface) {
    return surface.Image().convertToFormat(QImage::Format_RGB32);
}

// Each call draws onto a fresh 120x60 surface cleared to opaque black, so the picture shows only
// this draw and two draws can be compared.
QImage Drawn(TThemeText& text) {
    TBitmap32 surface;
    surface.SetSize(120, 60);
    surface.Clear(0xFF000000u);
    text.Draw(surface);
    return Picture(surface);
}
} // namespace

TEST(TextCache, AnUnchangedLineIsNotLaidOutAgainAndAChangedOneIsDrawnAnew) {
    TThemeText text;
    text.X = 4;
    text.Y = 2;
    text.Width = 100;
    text.Text = QStringLiteral("12.50 KB/s\nToday");
    const QImage first = Drawn(text);
    // Two lines give two shapings; Shapings counts line layouts since the component was made.
    EXPECT_EQ(text.Shapings(), 2);
    EXPECT_EQ(Drawn(text), first);
    EXPECT_EQ(text.Shapings(), 2); // drawn again from the kept glyphs

    // "Today" keeps its layout, so the change costs one more shaping, making 3.
    text.Text = QStringLiteral("13.75 KB/s\nToday");
    const QImage second = Drawn(text);
    EXPECT_EQ(text.Shapings(), 3); // only the first line
    EXPECT_NE(second, first);

    // The same as a component that never saw the first text.
    TThemeText fresh;
    fresh.X = 4;
    fresh.Y = 2;
    fresh.Width = 100;
    fresh.Text = text.Text;
    // A component laid out from scratch must give the same pixels, so reusing the kept second line
    // changes nothing visible.
    EXPECT_EQ(Drawn(fresh), second);

    text.Font.Bold = true; // a new font lays every line out again
    EXPECT_NE(Drawn(text), second);
    // Bold reshapes both lines: 3 + 2 = 5.
    EXPECT_EQ(text.Shapings(), 5);
    text.Justify = 2; // moving a line does not
    // Justify only places the lines, so the count stays at 5.
    Drawn(text);
    EXPECT_EQ(text.Shapings(), 5);
}

TEST(TextCache, LinesThatCannotReachTheSurfaceAreNotLaidOut) {
    TThemeText text;
    // Y = -100 puts both lines above a 60-pixel surface, so Bounds is empty and Draw shapes
    // nothing.
    text.Y = -100;
    text.Width = 100;
    text.Text = QStringLiteral("first\nsecond");
    EXPECT_TRUE(text.Bounds(60).isEmpty());
    Drawn(text);
    EXPECT_EQ(text.Shapings(), 0);
    // Below the surface as well, Bounds alone must decide without shaping a line.
    text.Y = 200;
    EXPECT_TRUE(text.Bounds(60).isEmpty());
    EXPECT_EQ(text.Shapings(), 0);
}

TEST(TextCache, TheBoundsHoldEveryPixelDrawn) {
    // Descenders, stacked accents, a tab and a letter carrying several combining marks all reach
    // past an ordinary line box.
    const QString texts[] = {QStringLiteral("jgpqy ÅÉÎ"), QStringLiteral("ẤẦẨẪẬ ỹ"),
                             QStringLiteral("tab\there"),
                             QStringLiteral("Z\u0336\u0337\u0300\u0301")};
    // Every text in every justification, upright and italic: 2 x 3 x 4 = 24 cases.
    for (const bool italic : {false, true})
        for (const int justify : {0, 1, 2})
            for (const QString& value : texts) {
                TThemeText text;
                text.X = 30;
                text.Y = 20;
                text.Width = 50;
                text.Justify = justify;
                text.Font.Size = 12;
                text.Font.Italic = italic;
                // Tying underline to italic makes the underline's pixels part of the check.
                text.Font.Underline = italic;
                text.Text = value + QStringLiteral("\n") + value;
                TBitmap32 surface;
                surface.SetSize(200, 120);
                surface.Clear(0xFF000000u);
                text.Draw(surface);
                // Every pixel Draw leaves non-black must lie inside Bounds; the ASSERT stops at
                // the first one outside.
                const QRect bounds = text.Bounds(surface.Height());
                for (int y = 0; y < surface.Height(); ++y)
                    for (int x = 0; x < surface.Width(); ++x)
                        if (surface.Pixel(x, y) != 0xFF000000u) {
                            ASSERT_TRUE(bounds.contains(x, y))
                                << qPrintable(value) << " at " << x << "," << y;
                        }
            }
}

namespace {
// Writes a small theme into the data folder: a shape covering the whole 200x100 surface, text A at
// the top, text B at y 60 and graph G on the right. It attaches one image canvas that shows what
// the partial paints leave. Full draws the whole picture afresh for comparison.
class PartialPaintTest : public ::testing::Test {
protected:
    PartialPaintTest() {
        QDir().mkpath(env.DataPath() + QStringLiteral("Themes/P"));
        env.WriteFile(QStringLiteral("Themes/P/repositary.xml"), R"(<?xml version="1.0"?>
<theme>
<element name="main" kind="DISPLAY" width="200" height="100"><colour>1315860</colour></element>
<element name="Back" kind="SHAPE" x="0" y="0" width="200" height="100"><style>0</style>
<background><style>1</style></background><border><colour>5523520</colour></border></element>
<element name="A" kind="TEXT" x="8" y="6" width="100"><value>first</value></element>
<element name="B" kind="TEXT" x="8" y="60" width="100"><value>second</value></element>
<element name="G" kind="GRAPH" x="110" y="10" width="80" height="40">
<background><style>1</style></background><plots><plot value="7" colour="65280"/></plots>
</element>
</theme>
)");
        theme.LoadTheme(ThemeFile(QStringLiteral("P")));
        // From here the canvas already holds the whole picture: the first Paint in the tests finds
        // nothing changed.
        theme.Composition().AddCanvas(&canvas);
    }

    // The picture a full redraw gives now.
    QImage Full() {
        TBitmap32 surface;
        // DrawInto draws every element into a bitmap of its own, the reference each partial paint
        // is held to.
        theme.Composition().DrawInto(surface);
        return Picture(surface);
    }
    QImage Shown() const { return canvas.Image().convertToFormat(QImage::Format_RGB32); }
    TThemeText& Text(const char* name) {
        return *dynamic_cast<TThemeText*>(theme.Elements().Find(QLatin1String(name))->Component());
    }

    TestEnvironment env;
    TTheme theme;
    TImageCanvas canvas;
};
} // namespace

TEST_F(PartialPaintTest, OnlyWhatChangedIsRedrawnAndThePictureIsTheFullOne) {
    TThemeComposition& composition = theme.Composition();
    composition.Paint();
    EXPECT_TRUE(composition.LastRedrawn().isEmpty()); // nothing changed
    EXPECT_EQ(composition.LastDrawings(), 0);
    EXPECT_EQ(Shown(), Full());

    Text("A").Text = QStringLiteral("changed text");
    composition.Paint();
    // These are the redrawn rectangles joined together. A lies at y 6, so they must end above B at
    // y 60.
    const QRect redrawn = composition.LastRedrawn().boundingRect();
    EXPECT_FALSE(redrawn.isEmpty());
    EXPECT_LT(redrawn.bottom(), 60);          // the second text is not touched
    EXPECT_EQ(composition.LastDrawings(), 2); // main and the text, inside the frame's border
    EXPECT_EQ(Shown(), Full());

    composition.Refresh(); // the graph takes a value: its box is redrawn
    EXPECT_TRUE(composition.LastRedrawn().intersects(QRect(110, 10, 80, 40)));
    EXPECT_EQ(Shown(), Full());
}

// A frame without background is drawn again only where a change reaches its border.
TEST_F(PartialPaintTest, AFrameIsDrawnAgainOnlyWhereAChangeReachesItsBorder) {
    TThemeComposition& composition = theme.Composition();
    // B stays well inside the frame's border, so the frame is not counted among the drawings.
    Text("B").Text = QStringLiteral("well inside");
    composition.Paint();
    EXPECT_EQ(composition.LastDrawings(), 2); // main and the text
    EXPECT_EQ(Shown(), Full());

    Text("B").X = -6; // now across the frame's left edge
    // This paint covers the move; the paint after the next text change is the one counted.
    composition.Paint();
    Text("B").Text = QStringLiteral("over the edge");
    composition.Paint();
    // The change now reaches the frame's left border, so the frame joins main and the text: 3.
    EXPECT_EQ(composition.LastDrawings(), 3);
    EXPECT_EQ(Shown(), Full());

    // A thin and a very thick border must both give the full picture, whether or not A's box
    // reaches the border.
    for (const int thickness : {4, 40}) {
        theme.Elements().Find(QStringLiteral("Back"))->Component()->X = 0;
        dynamic_cast<TThemeShape*>(theme.Elements().Find(QStringLiteral("Back"))->Component())
            ->BorderThickness = thickness;
        composition.Paint();
        Text("A").Text = QStringLiteral("thick %1").arg(thickness);
        composition.Paint();
        EXPECT_EQ(Shown(), Full()) << thickness;
    }
}

TEST_F(PartialPaintTest, EditsMovesAndReorderingShowAsAFullRedrawWould) {
    TThemeComposition& composition = theme.Composition();
    // SetY repaints by itself: the canvas matches without a call to Paint.
    theme.Elements().Find(QStringLiteral("B"))->SetY(20);
    EXPECT_EQ(Shown(), Full());
    Text("B").X = 60; // a field changed behind the element's back is seen too
    composition.Paint();
    EXPECT_EQ(Shown(), Full());
    // Reordering G through the theme also shows at once.
    theme.MoveElement(QStringLiteral("G"), -3);
    EXPECT_EQ(Shown(), Full());
    // The text change, and the refreshes made while painting is off, must still show once Paint
    // runs again.
    composition.PaintEnabled = false;
    Text("A").Text = QStringLiteral("while minimised");
    composition.Refresh();
    composition.Refresh();
    composition.PaintEnabled = true;
    composition.Paint();
    EXPECT_EQ(Shown(), Full());
    // Narrowing main resizes the surface; the canvas must hold the full picture at 150 wide.
    theme.Elements().Find(QStringLiteral("main"))->SetWidth(150);
    EXPECT_EQ(Shown(), Full());
}

TEST_F(PartialPaintTest, ACanvasPaintedAloneLeavesTheOthersToCatchUp) {
    TImageCanvas other;
    theme.Composition().AddCanvas(&other);
    Text("A").Text = QStringLiteral("only for one");
    // Paint with one canvas paints only that canvas; the other keeps its older picture.
    theme.Composition().Paint(&canvas);
    EXPECT_EQ(Shown(), Full());
    theme.Composition().Paint();
    // The plain Paint brings the other canvas up to date, though it is one change behind.
    EXPECT_EQ(other.Image().convertToFormat(QImage::Format_RGB32), Full());
    theme.Composition().RemoveCanvas(&other);
}

TEST(DecimalNumbers, ReadAsTextToNumberReadsThem) {
    // Plain decimals; forms with a leading or trailing dot, a sign, a comma, a space or an
    // exponent; digit counts around double precision; unreadable texts; and decimals with no exact
    // binary value.
    const char* const texts[] = {"0",
                                 "1.50",
                                 "007",
                                 "12345678901234.5",
                                 "1e5",
                                 ".5",
                                 "5.",
                                 "-1.5",
                                 "1,5",
                                 " 1.5",
                                 "0.000000000001",
                                 "999999999999999",
                                 "9999999999999999",
                                 "123.456789012345",
                                 "abc",
                                 "",
                                 "1.2.3",
                                 "nan",
                                 "inf",
                                 "0.1",
                                 "0.3",
                                 "2.675",
                                 "1024.00",
                                 "99999.99"};
    for (const char* text : texts) {
        const QString t = QString::fromLatin1(text);
        const double expected = TextToNumber(t);
        const double got = DecimalTextToNumber(t);
        // memcmp compares bits, so two NaN results count as equal and -0 differs from 0, where ==
        // would say otherwise.
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
            << text << " " << expected << " " << got;
    }
}

// New lines made of character pairs that earlier lines showed set plainly side by side are put
// together without the shaper, keeping what they share with the line's previous text; they
// must come out as a shaped line does. Pairs the shaper kerns or joins ("AV", "To", "fi") are
// never taken apart, even after each character was seen alone.
TEST(TextCache, ALinePutTogetherIsDrawnAsAShapedOne) {
    // Whether the lines can be put together: not where a kerned pair follows the figures.
    const std::pair<const char*, bool> formats[] = {
        {"%1.%2 KB/s", true},         {"%3:%1:%2", true},     {"Today  %1.%2 MB", true},
        {"AV To %2 fi %1 Wa", false}, {"%1 AV %2 To", false},
    };
    // Each format runs in regular and bold, since the kerning differs between the two weights.
    for (const bool bold : {false, true})
        for (const auto& [format, composed] : formats) {
            SCOPED_TRACE(testing::Message() << (bold ? "bold " : "regular ") << format);
            TThemeText text;
            text.X = 3;
            text.Y = 1;
            text.Width = 110;
            text.Font.Bold = bold;
            quint32 seed = 99;
            // A fixed seed gives the same 60 lines on every run. Each call returns a number below
            // n, zero-padded to at least two digits.
            const auto next = [&seed](int n) {
                seed = seed * 1103515245u + 12345u;
                return QStringLiteral("%1").arg(int((seed >> 8) % quint32(n)), 2, 10,
                                                QLatin1Char('0'));
            };
            // The first line shows the letters of every kerned pair spaced apart, so each
            // character has been seen alone before the pairs appear.
            std::vector<QString> lines = {QStringLiteral("A V T o f i W a"), QStringLiteral("AV"),
                                          QStringLiteral("To"), QStringLiteral("fi")};
            for (int i = 0; i < 60; ++i)
                lines.push_back(QString::fromLatin1(format).arg(next(1000), next(100), next(24)));
            // The pairs again after the figure lines, to check they are still shaped whole.
            lines.push_back(QStringLiteral("AV"));
            lines.push_back(QStringLiteral("fi"));
            for (const QString& line : lines) {
                text.Text = line;
                TThemeText fresh;
                fresh.X = text.X;
                fresh.Y = text.Y;
                fresh.Width = text.Width;
                fresh.Font = text.Font;
                fresh.Text = line;
                // A component that has seen the earlier lines must draw and bound each line
                // exactly as a fresh one does.
                ASSERT_EQ(Drawn(text), Drawn(fresh)) << line.toStdString();
                ASSERT_EQ(text.Bounds(60), fresh.Bounds(60)) << line.toStdString();
                // A fresh component has seen no earlier line, so it has nothing to put a line
                // together from.
                EXPECT_EQ(fresh.Compositions(), 0);
            }
            if (composed) {
                // For formats without a kerned pair, more than 50 of the 60 figure lines must be
                // put together.
                EXPECT_GT(text.Compositions(), 50);
            }
        }
}
