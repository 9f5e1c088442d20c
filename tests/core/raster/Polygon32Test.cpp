#include "raster/Polygon32.h"
#include "raster/Bitmap32.h"

#include <QString>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace {
int Red(TSurfaceColour c) {
    return int((c >> 16) & 0xFF);
}

TPolygon32 Rectangle(int x, int y, int width, int height) {
    TPolygon32 p;
    p.Add(x, y);
    p.Add(x + width, y);
    p.Add(x + width, y + height);
    p.Add(x, y + height);
    return p;
}

// The pixels of a rectangle's closed outline through its four corners, edges included.
std::set<std::pair<int, int>> RectangleLine(int x, int y, int width, int height) {
    std::set<std::pair<int, int>> line;
    for (int i = x; i <= x + width; ++i) {
        line.insert({i, y});
        line.insert({i, y + height});
    }
    for (int j = y; j <= y + height; ++j) {
        line.insert({x, j});
        line.insert({x + width, j});
    }
    return line;
}
} // namespace

// Every pixel of the line is blended exactly once with the colour's alpha, corners included,
// and nothing beside the line is touched.
TEST(Polygon32Outline, BlendsEachPixelOfTheLineOnce) {
    struct Case {
        const char* what;
        int x, y, width, height;
    } const cases[] = {
        {"rectangle", 3, 2, 9, 6},
        {"width 0: the line runs back over itself", 5, 2, 0, 7},
        {"height 0", 2, 4, 10, 0},
        {"a single point", 6, 6, 0, 0},
    };
    for (const Case& c : cases) {
        for (const int alpha : {128, 255}) {
            TBitmap32 s;
            s.SetSize(16, 12);
            s.Clear(0xFF000000u);
            Rectangle(c.x, c.y, c.width, c.height)
                .Outline(s, (TSurfaceColour(alpha) << 24) | 0x00FF0000u);
            const auto line = RectangleLine(c.x, c.y, c.width, c.height);
            for (int y = 0; y < s.Height(); ++y)
                for (int x = 0; x < s.Width(); ++x) {
                    const int expected = line.count({x, y}) ? alpha : 0;
                    EXPECT_NEAR(Red(s.Pixel(x, y)), expected, 1)
                        << c.what << " alpha " << alpha << " at " << x << "," << y;
                    EXPECT_EQ(s.Pixel(x, y) & 0xFFFFu, 0u) << c.what << " at " << x << "," << y;
                }
        }
    }
}

TEST(Polygon32Outline, BlendsOverWhatIsThere) {
    TBitmap32 s;
    s.SetSize(10, 10);
    s.Clear(0xFF0000FFu);
    Rectangle(1, 1, 6, 6).Outline(s, 0x40FF0000u); // alpha 64
    const TSurfaceColour pixel = s.Pixel(1, 4);
    EXPECT_NEAR(Red(pixel), 64, 1);
    EXPECT_NEAR(int(pixel & 0xFF), 191, 1); // blue 255 × (1 − 64/255)
    EXPECT_EQ(s.Pixel(4, 4), 0xFF0000FFu);  // inside: untouched
}

TEST(Polygon32Outline, AlphaZeroAndPointsOutsideTheSurface) {
    TBitmap32 s;
    s.SetSize(10, 10);
    s.Clear(0xFF000000u);
    Rectangle(2, 2, 5, 5).Outline(s, 0x00FFFFFFu);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(s.Pixel(x, y), 0xFF000000u);

    // Only the part of the line on the surface is drawn; far-away points do not fail.
    Rectangle(-4, 3, 8, 100000).Outline(s, 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(4, 3), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(4, 9), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(2, 6), 0xFF000000u);
    Rectangle(-2000000000, -2000000000, 2100000000, 2100000000).Outline(s, 0xFFFF0000u);

    TBitmap32 empty;
    Rectangle(0, 0, 5, 5).Outline(empty, 0xFFFFFFFFu); // nothing to draw on
    TPolygon32 one;
    one.Add(1, 1);
    one.Outline(s, 0xFFFF0000u); // fewer than two points: nothing
    EXPECT_EQ(s.Pixel(1, 1), 0xFF000000u);
}
