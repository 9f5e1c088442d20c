/*
 * Tests the drawable theme elements (text, graph, progress bar, shape and image) by drawing them
 * onto an opaque black surface and reading pixels back, plus the graph's plot buffer, scale and
 * label texts. The anonymous-namespace helpers treat any non-black pixel as ink, so every drawing
 * test first calls Fresh so that only the element's own drawing counts. Most graph tests build
 * plots from a pugi XML node and then feed values through TThemeGraph::AddValue. The last two
 * tests check that a graph redrawn by shifting its previous picture matches one drawn from
 * nothing, and that a graph too large to keep a second picture is always drawn whole.
 */
#include "components/ThemeGraph.h"
#include "components/ThemeImage.h"
#include "components/ThemeProgress.h"
#include "components/ThemeShape.h"
#include "components/ThemeText.h"
#include "document/ThemeProperty.h"
#include "raster/Bitmap32.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Rows of the surface holding any pixel other than black.
std::vector<int> InkRows(const TBitmap32& s) {
    std::vector<int> rows;
    // The 0xFFFFFF mask drops the alpha byte, so a pixel counts as ink only if its colour differs
    // from black.
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if ((s.Pixel(x, y) & 0xFFFFFF) != 0) {
                rows.push_back(y);
                // Stops at the first ink pixel, so each row is listed once and the rows come out
                // in ascending order.
                break;
            }
    return rows;
}

// Scans column by column, so the result is the leftmost column with ink, or -1 on a blank surface.
int FirstInkColumn(const TBitmap32& s) {
    for (int x = 0; x < s.Width(); ++x)
        for (int y = 0; y < s.Height(); ++y)
            if ((s.Pixel(x, y) & 0xFFFFFF) != 0)
                return x;
    return -1;
}

bool Blank(const TBitmap32& s) {
    return InkRows(s).empty();
}

// Opaque black is the colour the helpers read as "no ink"; each drawing test calls this before
// drawing so that leftovers from an earlier draw are never taken for new ink.
void Fresh(TBitmap32& s, int w, int h) {
    s.SetSize(w, h);
    s.Clear(0xFF000000u);
}
} // namespace

// The table expects the size plus a part that scales with line space: at size 8, a line space of
// 1.0 adds 5, 2.0 adds 10 and 0.0 adds nothing; a negative size comes back unchanged.
TEST(ThemeText, LineAdvance) {
    struct Case {
        int size;
        double lineSpace;
        qint64 advance;
    } const cases[] = {
        {8, 1.0, 13}, {8, 1.2, 13}, // floor(5 * 1.2) is 5: 1.2 is stored just below 1.2
        {8, 2.0, 18}, {8, 0.0, 8},  {10, 1.5, 19}, {9, 1.0, 14}, {-3, 1.0, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TThemeText::LineAdvance(c.size, c.lineSpace), c.advance)
            << c.size << " " << c.lineSpace;
}

TEST(ThemeText, LinesAreDrawnAdvanceApart) {
    TBitmap32 s;
    Fresh(s, 40, 60);
    TThemeText text;
    text.Width = 40;
    text.Font.Name = QStringLiteral("DejaVu Sans");
    text.Text = QStringLiteral("I\nI");
    text.Draw(s);
    std::vector<int> rows = InkRows(s);
    ASSERT_FALSE(rows.empty());
    // Rows at or past top + 12 lie beyond the first "I", so the first such row is the top of the
    // second line; 13 is the table's advance for size 8 with line space 1.0.
    const int top = rows.front();
    // The second line's first ink row lies one advance below the first line's.
    auto second = std::find_if(rows.begin(), rows.end(), [&](int y) { return y >= top + 12; });
    ASSERT_NE(second, rows.end());
    EXPECT_EQ(*second - top, 13);

    // A trailing line feed changes nothing; an empty text and justify 3 draw nothing.
    TBitmap32 t;
    Fresh(t, 40, 60);
    text.Text = QStringLiteral("I\nI\n");
    text.Draw(t);
    // The two images are compared whole, so even one pixel of difference made by the trailing line
    // feed fails.
    EXPECT_EQ(s.Image(), t.Image());
    // Two cases share one loop: an empty text with justify 0, and "I" with justify 3, and each
    // must leave the surface blank.
    for (auto [value, justify] : {std::pair{QString(), 0}, {QStringLiteral("I"), 3}}) {
        Fresh(t, 40, 60);
        text.Text = value;
        text.Justify = justify;
        text.Draw(t);
        EXPECT_TRUE(Blank(t));
    }
}

TEST(ThemeText, JustificationWithinTheWidth) {
    TThemeText text;
    text.X = 20;
    text.Width = 10;
    text.Text = QStringLiteral("WWWWWW");
    TBitmap32 s;
    Fresh(s, 100, 20);
    const int w = s.Canvas().TextWidth(text.Text);
    // With justify 2 the text ends at X + Width = 30 and starts at 30 - w; "WWWWWW" is wider than
    // 10, so it starts left of X, with one column of slack allowed below 30 - w.
    text.Justify = 2; // wider than the element: starts left of X
    text.Draw(s);
    EXPECT_LT(FirstInkColumn(s), 20);
    EXPECT_GE(FirstInkColumn(s), 30 - w - 1);
    Fresh(s, 100, 20);
    text.Justify = 0;
    text.Draw(s);
    // With justify 0 the text starts at X = 20, allowing up to two columns of slack before the
    // first ink.
    EXPECT_GE(FirstInkColumn(s), 20);
    EXPECT_LE(FirstInkColumn(s), 22);
}

TEST(GraphPlot, CapacityAndValues) {
    // A null node: the plot has no colour attribute to read.
    TGraphPlot plot{pugi::xml_node()};
    plot.SetCapacity(3);
    EXPECT_EQ(plot.SlotCount(), 3);
    EXPECT_EQ(plot.MaxValue(), 0);
    // With three slots, adding -4, 7, 2 and 1 pushes -4 out; slot 0 holds the newest value (1) and
    // slot 2 the oldest kept (7).
    plot.AddValue(-4);
    EXPECT_EQ(plot.MaxValue(), 0); // never below 0
    plot.AddValue(7);
    plot.AddValue(2);
    plot.AddValue(1);
    EXPECT_EQ(plot.SlotCount(), 3);
    EXPECT_EQ(plot.ValueAt(0), 1);
    EXPECT_EQ(plot.ValueAt(2), 7);
    // An index past the last slot reads as 0 rather than failing.
    EXPECT_EQ(plot.ValueAt(3), 0);
    // A negative capacity reads back as 0, yet the three slots stay and a later AddValue keeps
    // three.
    plot.SetCapacity(-1);
    EXPECT_EQ(plot.Capacity(), 0);
    EXPECT_EQ(plot.SlotCount(), 3); // never shrunk here
    plot.AddValue(9);
    EXPECT_EQ(plot.SlotCount(), 3);
    // 16777215 is 0xFFFFFF, the white a plot takes when no colour can be read.
    EXPECT_EQ(plot.Colour(), 16777215);
}

// The colour is read from the plot's node at each draw, so an edit shows at once and a bad
// value is white.
TEST(GraphPlot, ColourFollowsItsAttribute) {
    pugi::xml_document doc;
    pugi::xml_node node = doc.append_child("plot");
    const TGraphPlot plot(node);
    EXPECT_EQ(plot.Colour(), 16777215);
    const struct {
        const char* text;
        TThemeColour colour;
    } steps[] = {{"255", 255}, {"255", 255}, {"65280", 65280}, {"green", 16777215}, {"7", 7}};
    for (const auto& step : steps) {
        node.remove_attribute("colour");
        node.append_attribute("colour").set_value(step.text);
        EXPECT_EQ(plot.Colour(), step.colour) << step.text;
    }
    node.remove_attribute("colour");
    EXPECT_EQ(plot.Colour(), 16777215);
}

TEST(ThemeGraph, RescaleInExtendedPrecision) {
    pugi::xml_document doc;
    pugi::xml_node plots = doc.append_child("plots");
    plots.append_child("plot");
    TThemeGraph graph;
    graph.BuildPlots(plots);
    ASSERT_EQ(graph.PlotCount(), 1);
    // No buffer size was set, and the plot gets 60 slots.
    EXPECT_EQ(graph.Plot(0).SlotCount(), 60);
    // Each expected scale is 1.1 times the largest value so far, brought up to a whole number: 5
    // gives 5.5 and the test expects 6, 20 gives 22.
    for (auto [value, scale] : {std::pair{5.0, 6.0}, {10.0, 11.0}, {20.0, 22.0}}) {
        graph.AddValue(graph.Plot(0), value);
        EXPECT_EQ(graph.ScaleSize, scale) << value;
    }
    graph.AutoScale = false;
    graph.AddValue(graph.Plot(0), 100);
    EXPECT_EQ(graph.ScaleSize, 22);
    // With auto-scaling off, AddValue left the scale at 22; Rescale recomputes it from the largest
    // value, 100, so 110.
    graph.ScaleSize = 0;
    graph.Rescale();
    EXPECT_EQ(graph.ScaleSize, 110);
}

TEST(ThemeGraph, PlotPoints) {
    pugi::xml_document doc;
    pugi::xml_node plots = doc.append_child("plots");
    plots.append_child("plot");
    TThemeGraph graph;
    graph.Width = 100;
    graph.Height = 50;
    graph.ScaleSize = 10;
    graph.BuildPlots(plots);
    graph.AutoScale = false;
    graph.AddValue(graph.Plot(0), 10); // newest: on the top edge
    graph.AddValue(graph.Plot(0), 5);
    // 62 points are the 60 slots plus two points on the bottom edge, one at each end, which close
    // the filled shape.
    const std::vector<QPoint> points = graph.PlotPoints(graph.Plot(0), 0);
    ASSERT_EQ(points.size(), 62u);
    EXPECT_EQ(points[0], QPoint(100, 50));
    // The newest value 5 of scale 10 stands halfway up: 50 - 5 × 50 / 10 = 25.
    EXPECT_EQ(points[1], QPoint(100, 25));
    EXPECT_EQ(points[2], QPoint(99, 0));
    EXPECT_EQ(points[3], QPoint(97, 50)); // empty slot: bottom
    EXPECT_EQ(points[60], QPoint(1, 50)); // the oldest of 60 at x = 1, not 0
    EXPECT_EQ(points[61], QPoint(1, 50));

    // ScaleSize 0 without auto-scaling plots one pixel per unit.
    graph.ScaleSize = 0;
    // Value 5 at one pixel per unit is 5 rows above the bottom: 50 - 5 = 45.
    EXPECT_EQ(graph.PlotPoints(graph.Plot(0), 0)[1], QPoint(100, 45));
}

TEST(ThemeGraph, DrawsOverWhatLiesBeneath) {
    pugi::xml_document doc;
    pugi::xml_node plots = doc.append_child("plots");
    // Colour 255 reads back as pixel 0xFFFF0000, and background 65280 as 0xFF00FF00: a theme
    // colour keeps red in its low byte.
    plots.append_child("plot").append_attribute("colour").set_value(255);
    TThemeGraph graph;
    graph.X = 10;
    graph.Y = 10;
    graph.Width = 40;
    graph.Height = 20;
    graph.BufferSize = 5;
    graph.Antialias = false;
    graph.BackgroundColour = 65280;
    graph.BorderStyle = TPenStyle::Clear;
    graph.BuildPlots(plots);
    graph.AutoScale = false;
    graph.ScaleSize = 10;
    // Five values of 5 on a scale of 10 fill the lower half of the 20-row area, rows 20 to 29,
    // while rows 10 to 19 show the background.
    for (int i = 0; i < 5; ++i)
        graph.AddValue(graph.Plot(0), 5);
    TBitmap32 s;
    Fresh(s, 60, 40);
    graph.Draw(s);
    EXPECT_EQ(s.Pixel(20, 12), 0xFF00FF00u); // background above the values
    EXPECT_EQ(s.Pixel(20, 27), 0xFFFF0000u); // plot area
    EXPECT_EQ(s.Pixel(5, 5), 0xFF000000u);   // outside untouched

    // Opacity 0 leaves only what was beneath; the border is not faded.
    graph.Opacity = 0;
    graph.BorderStyle = TPenStyle::Solid;
    graph.BorderColour = 16777215;
    Fresh(s, 60, 40);
    graph.Draw(s);
    EXPECT_EQ(s.Pixel(20, 27), 0xFF000000u);
    EXPECT_EQ(s.Pixel(10, 20), 0xFFFFFFFFu);

    // Buffer sizes without a step and a scale still draw without failing.
    for (int size : {1, 0, -5}) {
        graph.SetBufferSize(size);
        graph.ShowScale = true;
        Fresh(s, 60, 40);
        graph.Draw(s);
    }
}

TEST(ThemeGraph, ScaleTexts) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {{10, "10.00"}, {1234.5678, "1235.00"}, {0.125, "0.13"}};
    for (const Case& c : cases)
        EXPECT_EQ(TThemeGraph::ScaleText(c.value), QString::fromUtf8(c.text)) << c.value;
    EXPECT_TRUE(TThemeGraph::ScaleText(12000).contains(QLatin1Char('E')));
    // The long double quotient need not be exactly 36; with two decimals it still prints 36.00.
    EXPECT_EQ(TThemeGraph::LabelText(54.0L / 3 * 2), QStringLiteral("36.00"));
}

// Fill is Width × Value / Maximum rounded, 200 × 333 / 1000 = 66.6 giving 67; nothing is clamped,
// so 150% fills 300 and -10% gives -20. A zero maximum gives no fill and no label; a zero width
// still labels 50%.
TEST(ThemeProgress, FillAndLabel) {
    struct Case {
        int width;
        double maximum;
        double value;
        qint64 fill;
        const char* label;
    } const cases[] = {
        {200, 1000, 333, 67, "33%"}, {200, 1000, 1000, 200, "100%"}, {200, 1000, 1500, 300, "150%"},
        {200, 0, 500, 0, ""},        {0, 1000, 500, 0, "50%"},       {200, 1000, -100, -20, "-10%"},
    };
    for (const Case& c : cases) {
        TThemeProgress bar;
        bar.Width = c.width;
        bar.Maximum = c.maximum;
        bar.Value = c.value;
        EXPECT_EQ(bar.FillLength(), c.fill) << c.value;
        EXPECT_EQ(bar.Label(), QString::fromUtf8(c.label)) << c.value;
    }
}

TEST(ThemeProgress, VerticalFrameAndFill) {
    TThemeProgress bar;
    bar.X = 10;
    bar.Y = 200;
    bar.Width = 100;
    bar.Height = 20;
    // Upright, Height becomes the bar's thickness and Width its length: the frame spans x 10 to 29
    // and rows 120 to 219, rising from Y + Height = 220.
    bar.Vertical = true;
    bar.BorderThickness = 1;
    bar.BorderColour = 16777215;
    bar.BackgroundColour = 0;
    bar.ProgressColour = 255;
    bar.Maximum = 100;
    bar.Value = 50;
    bar.ShowPercentage = true; // vertical bars show no label
    TBitmap32 s;
    Fresh(s, 60, 240);
    bar.Draw(s);
    EXPECT_EQ(s.Pixel(10, 120), 0xFFFFFFFFu); // frame from (10, 120) ...
    EXPECT_EQ(s.Pixel(29, 120), 0xFFFFFFFFu); // ... to (30, 220)
    EXPECT_EQ(s.Pixel(30, 120), 0xFF000000u);
    EXPECT_EQ(s.Pixel(29, 219), 0xFFFF0000u); // the fill covers the frame where it lies
    EXPECT_EQ(s.Pixel(20, 220), 0xFF000000u);
    EXPECT_EQ(s.Pixel(10, 119), 0xFF000000u);
    // Half of the 100-row length fills rows 170 to 219, so row 200 is filled and row 160 is not.
    EXPECT_EQ(s.Pixel(20, 200), 0xFFFF0000u); // filled upwards from the bottom
    EXPECT_EQ(s.Pixel(20, 160), 0xFF000000u);
}

TEST(ThemeShapeAndImage, Drawing) {
    TThemeShape shape;
    shape.Width = 50;
    shape.Height = 20;
    shape.BorderStyle = TPenStyle::Clear;
    shape.BackgroundTransparent = true;
    TBitmap32 s;
    // With a clear border and a transparent background, none of styles 0, 1 and 2 leaves any ink.
    for (int style : {0, 1, 2}) {
        shape.Style = style;
        Fresh(s, 60, 30);
        shape.Draw(s);
        EXPECT_TRUE(Blank(s));
    }
    shape.BackgroundTransparent = false;
    shape.BackgroundColour = 16777215;
    shape.Style = 1;
    Fresh(s, 60, 30);
    shape.Draw(s);
    EXPECT_EQ(s.Pixel(25, 10), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(0, 0), 0xFF000000u);
    shape.Style = 2;
    Fresh(s, 60, 30);
    shape.Draw(s);
    // Style 2 leaves the surface blank even with an opaque white background.
    EXPECT_TRUE(Blank(s));

    QTemporaryDir dir;
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(dir.path() + QStringLiteral("/Logo.bmp")));
    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("element");
    // The file was saved as "Logo.bmp", but the path asks for "logo.BMP" after a backslash; the
    // picture must still load, so the lookup forgives both.
    element.append_child("path").text().set("%THEME:Path%\\logo.BMP");
    TThemeImage image;
    image.Width = 10;
    image.Height = 10;
    image.Read(element, FolderExpander(dir.path() + QLatin1Char('/')));
    ASSERT_FALSE(image.Picture.Empty());
    Fresh(s, 80, 80);
    image.Draw(s);
    // The 64-by-64 picture covers pixels 0 to 63 in each direction whatever the element's 10-by-10
    // size.
    EXPECT_EQ(s.Pixel(63, 63), 0xFFFFFFFFu); // drawn whole, not in its 10 by 10 box
    EXPECT_EQ(s.Pixel(64, 64), 0xFF000000u);

    // Reading a missing file must empty the picture that the earlier read loaded.
    element.child("path").text().set("%THEME:Path%\\missing.bmp");
    image.Read(element, FolderExpander(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(image.Picture.Empty());
    Fresh(s, 80, 80);
    image.Draw(s);
    EXPECT_TRUE(Blank(s));
}

TEST(ThemeGraph, ScaleLabelsStandOnEqualSteps) {
    TThemeGraph graph;
    graph.Width = 60;
    graph.Height = 54;
    graph.ShowScale = true;
    graph.BackgroundTransparent = true;
    graph.BorderStyle = TPenStyle::Clear;
    graph.Font.Name = QStringLiteral("DejaVu Sans");
    graph.ScaleSize = 90;
    TBitmap32 s;
    Fresh(s, 60, 54);
    graph.Draw(s);
    // Size 8: n = floor(54 / 18) = 3, labels with their tops at 54 (outside), 36, 18 and 0.
    const std::vector<int> rows = InkRows(s);
    ASSERT_FALSE(rows.empty());
    auto inkIn = [&](int from, int to) {
        return std::any_of(rows.begin(), rows.end(), [&](int y) { return y >= from && y < to; });
    };
    // Each label's ink stays within 13 rows of its top, and the four rows before the next top stay
    // empty.
    EXPECT_TRUE(inkIn(0, 13));
    EXPECT_TRUE(inkIn(18, 31));
    EXPECT_TRUE(inkIn(36, 49));
    EXPECT_FALSE(inkIn(14, 18));
    EXPECT_FALSE(inkIn(32, 36));
    EXPECT_FALSE(inkIn(50, 54));
}

// A graph that moves on by one value is drawn by shifting its last picture; each picture must
// still be the one a graph with the same values draws from nothing. Values rise and fall (the
// scale changes with them), some steps add nothing, and a value now and then goes to one plot
// only.
TEST(ThemeGraph, AShiftedPictureIsTheWholeDrawing) {
    struct Case {
        int width;
        int bufferSize;
        bool antialias;
        bool autoScale;
        // Cases without shifts must come out the same; the test then expects no shifts at all.
        bool shifts; // the step between values is a whole number of pixels
    };
    const Case cases[] = {
        {204, 103, true, true, true}, {204, 103, false, true, true}, {90, 31, true, false, true},
        {90, 31, false, false, true}, {100, 40, true, true, false},  {60, 61, true, true, true},
    };
    pugi::xml_document doc;
    pugi::xml_node plots = doc.append_child("plots");
    plots.append_child("plot").append_attribute("colour").set_value(9227360);
    plots.append_child("plot").append_attribute("colour").set_value(5547248);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", buffer " << c.bufferSize
                                        << ", antialias " << c.antialias);
        const auto makeGraph = [&] {
            auto graph = std::make_unique<TThemeGraph>();
            graph->X = 3;
            graph->Y = 2;
            graph->Width = c.width;
            graph->Height = 54;
            graph->BufferSize = c.bufferSize;
            graph->Antialias = c.antialias;
            graph->AutoScale = c.autoScale;
            graph->ScaleSize = 37;
            graph->BackgroundColour = 1972502;
            graph->BorderColour = 5523520;
            graph->BuildPlots(plots);
            return graph;
        };
        const auto shifting = makeGraph();
        std::vector<std::pair<double, double>> history;
        // A fixed seed makes every run the same; values range from 0 to 3999 / 97, about 41.2, so
        // some go past the fixed scale of 37.
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 8) % 4000) / 97.0;
        };
        TBitmap32 shifted;
        TBitmap32 whole;
        for (int step = 0; step < 150; ++step) {
            // Every eleventh step (kind 4) adds nothing, and kind 7 sends a value to plot 0 only,
            // with -1 marking the missing second value.
            const int kind = step % 11;
            if (kind != 4) {
                history.emplace_back(next(), kind == 7 ? -1.0 : next());
                shifting->AddValue(shifting->Plot(0), history.back().first);
                if (history.back().second >= 0)
                    shifting->AddValue(shifting->Plot(1), history.back().second);
            }
            Fresh(shifted, c.width + 6, 58);
            shifting->Draw(shifted);
            // A new graph is built and fed the whole history at every step, so it can only draw
            // from nothing.
            const auto fresh = makeGraph();
            for (const auto& [first, second] : history) {
                fresh->AddValue(fresh->Plot(0), first);
                if (second >= 0)
                    fresh->AddValue(fresh->Plot(1), second);
            }
            Fresh(whole, c.width + 6, 58);
            fresh->Draw(whole);
            // ASSERT_EQ leaves the whole test at the first mismatch, so later cases are not run.
            ASSERT_EQ(shifted.Image(), whole.Image()) << "at step " << step;
        }
        if (c.shifts)
            EXPECT_GT(shifting->Shifts(), 100);
        else
            EXPECT_EQ(shifting->Shifts(), 0);
    }
}

// A graph too large to keep a second picture of is drawn whole each time, as before.
TEST(ThemeGraph, AVeryLargeGraphIsDrawnWhole) {
    pugi::xml_document doc;
    pugi::xml_node plots = doc.append_child("plots");
    plots.append_child("plot").append_attribute("colour").set_value(9227360);
    const auto makeGraph = [&] {
        auto graph = std::make_unique<TThemeGraph>();
        graph->Width = 2048;
        graph->Height = 600;
        graph->BufferSize = 1025; // a step of two pixels
        graph->BackgroundColour = 1972502;
        graph->BuildPlots(plots);
        return graph;
    };
    // 2048 × 600 = 1,228,800 pixels, which must exceed kMaxKeptPixels for this test to mean
    // anything.
    ASSERT_GT(qint64(2048) * 600, TThemeGraph::kMaxKeptPixels);
    const auto graph = makeGraph();
    const auto fresh = makeGraph();
    TBitmap32 drawn;
    TBitmap32 whole;
    // The surface is cleared before each draw, so only the third drawing remains to be compared.
    for (int step = 1; step <= 3; ++step) {
        graph->AddValue(graph->Plot(0), step * 7.0);
        fresh->AddValue(fresh->Plot(0), step * 7.0);
        Fresh(drawn, 2048, 600);
        graph->Draw(drawn);
    }
    Fresh(whole, 2048, 600);
    fresh->Draw(whole);
    EXPECT_EQ(drawn.Image(), whole.Image());
    EXPECT_EQ(graph->Shifts(), 0);
}
