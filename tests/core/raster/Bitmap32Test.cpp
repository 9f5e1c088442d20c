/*
 * Tests the raster layer. It converts theme colours, which are Windows 0x00BBGGRR values or system
 * colour indices, into opaque 0xAARRGGBB surface colours. It sizes and clears TBitmap32, draws
 * rectangles, ellipses, copies and text through its TCanvas, fills and outlines TPolygon32 paths
 * with alpha blending, and loads TPicture files. Pixels are read back with TBitmap32::Pixel, which
 * gives 0 for a fresh bitmap and for points outside it, and the helpers split a surface colour
 * into its channels.
 */
#include "raster/Bitmap32.h"
#include "raster/Picture.h"
#include "raster/Polygon32.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Surface colours keep red in bits 16..23, green in bits 8..15 and blue in bits 0..7, as the
// conversion cases show: 255 becomes 0xFFFF0000.
int Red(TSurfaceColour c) {
    return int((c >> 16) & 0xFF);
}
int Green(TSurfaceColour c) {
    return int((c >> 8) & 0xFF);
}
int Blue(TSurfaceColour c) {
    return int(c & 0xFF);
}
} // namespace

// Red sits in the low byte of a theme colour and moves to bits 16..23, with alpha set to 0xFF; for
// example, 0x00332211 gives 0xFF112233.
TEST(ThemeColour, ConvertsWindowsColoursToSurfaceColours) {
    struct Case {
        TThemeColour theme;
        TSurfaceColour surface;
    } const cases[] = {
        {16777215, 0xFFFFFFFFu}, {255, 0xFFFF0000u},        {16711680, 0xFF0000FFu},
        {0, 0xFF000000u},        {0x00332211, 0xFF112233u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemeColourToSurface(c.theme), c.surface) << c.theme;
}

TEST(ThemeColour, SystemColourFallbackTable) {
    // Windows' default values as 0x00BBGGRR; an index outside Windows' range gives black.
    struct Case {
        int index;
        TThemeColour colour;
    } const cases[] = {
        {0, 0x00C8C8C8},  // scroll bar 200,200,200
        {1, 0x00000000},  // desktop
        {2, 0x00D1B499},  // active caption 153,180,209
        {5, 0x00FFFFFF},  // window
        {8, 0x00000000},  // window text
        {13, 0x00FF9933}, // highlight 51,153,255
        {14, 0x00FFFFFF}, // highlight text
        {15, 0x00F0F0F0}, // button face
        {17, 0x006D6D6D}, // grey text
        {24, 0x00E1FFFF}, // tooltip background 255,255,225
        {26, 0x00CC6600}, // hot-tracked item 0,102,204
        {30, 0x00F0F0F0}, // menu bar, the last one
        {31, 0},          {200, 0}, {255, 0}, {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemColourFallback(c.index), c.colour) << c.index;
    // Window (index 5) becomes opaque white, and highlight 0x00FF9933 swaps its red and blue bytes
    // to give 0xFF3399FF.
    EXPECT_EQ(ThemeColourToSurface(SystemColourFallback(5)), 0xFFFFFFFFu);
    EXPECT_EQ(ThemeColourToSurface(SystemColourFallback(13)), 0xFF3399FFu);
}

TEST(ThemeColour, SystemColoursWithoutAPaletteRoleUseTheFallback) {
    // Stops unless the running application is a QGuiApplication, since the palette look-ups below
    // rely on one.
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    // These indices have no palette role, so SystemColour returns the fallback value, which is
    // black for each of them.
    for (int index : {31, 100, 200, 255})
        EXPECT_EQ(SystemColour(index), SystemColourFallback(index)) << index;
    // A theme colour with the top bit set names a system colour by index: -2147483648 + 200 is
    // 0x800000C8, index 200, which has no fallback and so gives opaque black.
    EXPECT_EQ(ThemeColourToSurface(-2147483648 + 200), 0xFF000000u);
}

TEST(ThemeColour, SystemColoursFollowThePalette) {
    const QColor highlight =
        QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // The expected value is the palette's highlight with alpha forced to 0xFF.
    const TSurfaceColour expected = 0xFF000000u | highlight.rgb();
    EXPECT_EQ(ThemeColourToSurface(-2147483648 + 13), expected);
    // -1 also has the top bit set and resolves as index 255.
    EXPECT_EQ(ThemeColourToSurface(-1), ThemeColourToSurface(SystemColour(255)));
}

TEST(Bitmap32, SizeChangesClearAndSameSizeKeeps) {
    TBitmap32 s;
    EXPECT_EQ(s.Width(), 0);
    EXPECT_EQ(s.Height(), 0);
    s.SetSize(4, 3);
    // A new size is filled with 0, transparent black.
    EXPECT_EQ(s.Pixel(0, 0), 0u);
    s.Clear(0xFF123456u);
    EXPECT_EQ(s.Pixel(3, 2), 0xFF123456u);
    // Setting the same size again keeps the pixels.
    s.SetSize(4, 3);
    EXPECT_EQ(s.Pixel(3, 2), 0xFF123456u);
    // Changing only the width still clears every pixel.
    s.SetWidth(5);
    EXPECT_EQ(s.Width(), 5);
    EXPECT_EQ(s.Pixel(3, 2), 0u);
    // A negative height is clamped to 0, after which every point is outside and reads as 0.
    s.SetHeight(-7);
    EXPECT_EQ(s.Height(), 0);
    EXPECT_EQ(s.Pixel(0, 0), 0u); // outside
}

TEST(Bitmap32, HugeSizesAreLimited) {
    TBitmap32 s;
    // 100000 by 100000 would be 10^10 pixels; the bitmap ends up within both kMaxSide and
    // kMaxPixels.
    s.SetSize(100000, 100000);
    EXPECT_LE(s.Width(), TBitmap32::kMaxSide);
    EXPECT_LE(qint64(s.Width()) * s.Height(), TBitmap32::kMaxPixels);
    s.SetSize(0, 0);
    // A 0 by 0 bitmap holds a null QImage.
    EXPECT_TRUE(s.Image().isNull());
}

TEST(Canvas, RectangleFillsUpToButNotIncludingTheSecondCorner) {
    TBitmap32 s;
    s.SetSize(10, 10);
    TCanvas& c = s.Canvas();
    c.Brush.Colour = 0xFF00FF00u;
    c.Pen.Colour = 0xFFFF0000u;
    // Rectangle(2, 2, 6, 5) covers columns 2..5 and rows 2..4: the pen draws the border and the
    // brush fills the inside.
    c.Rectangle(2, 2, 6, 5);
    EXPECT_EQ(s.Pixel(2, 2), 0xFFFF0000u); // outline
    EXPECT_EQ(s.Pixel(5, 4), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(3, 3), 0xFF00FF00u); // inside
    EXPECT_EQ(s.Pixel(6, 4), 0u);
    EXPECT_EQ(s.Pixel(5, 5), 0u);

    // Clear pen and clear brush draw nothing.
    TBitmap32 t;
    t.SetSize(10, 10);
    // With both styles clear, neither shape touches the bitmap.
    t.Canvas().Pen.Style = TPenStyle::Clear;
    t.Canvas().Brush.Style = TBrushStyle::Clear;
    t.Canvas().Rectangle(0, 0, 10, 10);
    t.Canvas().Ellipse(0, 0, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(t.Pixel(x, y), 0u);
    // Coordinates far outside do not fail.
    t.Canvas().Pen.Style = TPenStyle::Solid;
    // Coordinates outside the 32-bit range are accepted; the bottom edge at row 2 is drawn in the
    // pen's default colour, black.
    t.Canvas().Rectangle(-4000000000LL, -5, 4000000000LL, 3);
    EXPECT_EQ(t.Pixel(5, 2), 0xFF000000u);
}

TEST(Canvas, EllipseTouchesTheFourSidesOfItsBox) {
    TBitmap32 s;
    s.SetSize(60, 30);
    s.Canvas().Brush.Style = TBrushStyle::Clear;
    s.Canvas().Pen.Colour = 0xFFFFFFFFu;
    // Ellipse(5, 5, 55, 25) spans columns 5..54 and rows 5..24, so as with Rectangle the second
    // corner is excluded.
    s.Canvas().Ellipse(5, 5, 55, 25);
    auto rowHas = [&](int y) {
        for (int x = 0; x < 60; ++x)
            if (s.Pixel(x, y) != 0)
                return true;
        return false;
    };
    auto columnHas = [&](int x) {
        for (int y = 0; y < 30; ++y)
            if (s.Pixel(x, y) != 0)
                return true;
        return false;
    };
    EXPECT_TRUE(rowHas(5));
    EXPECT_TRUE(rowHas(24));
    EXPECT_FALSE(rowHas(4));
    EXPECT_FALSE(rowHas(25));
    EXPECT_TRUE(columnHas(5));
    EXPECT_TRUE(columnHas(54));
    EXPECT_FALSE(columnHas(4));
    EXPECT_FALSE(columnHas(55));
    EXPECT_EQ(s.Pixel(30, 15), 0u); // not filled
}

TEST(Canvas, CopyRectCopiesPixelsUnchanged) {
    TBitmap32 a, b;
    a.SetSize(4, 4);
    b.SetSize(4, 4);
    a.Clear(0xFF102030u);
    // Copies the 2 by 2 block at (3, 3) of a onto (1, 1) of b; only source pixel (3, 3) lies
    // inside the 4 by 4 bitmap.
    b.Canvas().CopyRect(QRect(1, 1, 2, 2), a.Canvas(), QRect(3, 3, 2, 2));
    EXPECT_EQ(b.Pixel(1, 1), 0xFF102030u);
    // The mask drops the alpha byte, so only the colour of a pixel copied from outside the source
    // is checked.
    EXPECT_EQ(b.Pixel(2, 2) & 0xFFFFFFu, 0u); // outside the source reads as black
    EXPECT_EQ(b.Pixel(0, 0), 0u);
}

TEST(Polygon32, FillBlendsWithTheColoursAlpha) {
    TBitmap32 s;
    s.SetSize(10, 10);
    s.Clear(0xFF000000u);
    TPolygon32 p;
    // A square larger than the bitmap, so every pixel is inside the path.
    for (auto [x, y] : {std::pair{-5, -5}, {20, -5}, {20, 20}, {-5, 20}})
        p.Add(x, y);
    p.Fill(s, 0x00FFFFFFu);
    EXPECT_EQ(s.Pixel(5, 5), 0xFF000000u); // alpha 0: unchanged
    p.Fill(s, 0xFF336699u);
    EXPECT_EQ(s.Pixel(5, 5), 0xFF336699u); // alpha 255, not antialiased: exact
    s.Clear(0xFF000000u);
    // Alpha 0x80 blends white about half way over black, so red lands near 128.
    p.Fill(s, 0x80FFFFFFu);
    EXPECT_NEAR(Red(s.Pixel(0, 9)), 128, 2);
}

TEST(Polygon32, EvenOddRuleAndAntialiasedEdges) {
    TBitmap32 s;
    s.SetSize(20, 20);
    s.Clear(0xFF000000u);
    TPolygon32 p;
    // An outer square and an inner one in the same path: the inner part has even crossings.
    for (auto [x, y] : {std::pair{0, 0},
                        {20, 0},
                        {20, 20},
                        {0, 20},
                        {0, 0},
                        {5, 5},
                        {15, 5},
                        {15, 15},
                        {5, 15},
                        {5, 5}})
        p.Add(x, y);
    // A point inside the inner square crosses both squares' edges, an even count, so the even-odd
    // rule leaves it unfilled while the ring between the squares is filled.
    p.Fill(s, 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(10, 10), 0xFF000000u);

    TBitmap32 t;
    t.SetSize(10, 10);
    t.Clear(0xFF000000u);
    TPolygon32 tri;
    // Antialiasing makes pixels on the diagonal edge from (0, 0) to (10, 10) partly covered.
    tri.Antialiased = true;
    for (auto [x, y] : {std::pair{0, 0}, {10, 10}, {0, 10}})
        tri.Add(x, y);
    tri.Fill(t, 0xFFFFFFFFu);
    const int diagonal = Green(t.Pixel(5, 5));
    EXPECT_GT(diagonal, 40); // partly covered
    EXPECT_LT(diagonal, 215);
    // (2, 8) lies below the diagonal, fully inside; (8, 2) lies above it, outside.
    EXPECT_EQ(t.Pixel(2, 8), 0xFFFFFFFFu);
    EXPECT_EQ(t.Pixel(8, 2), 0xFF000000u);

    t.Clear(0xFF000000u);
    tri.Clear();
    for (auto [x, y] : {std::pair{1, 1}, {8, 1}, {8, 8}})
        tri.Add(x, y);
    tri.Antialiased = false;
    // Outline draws only the edges: (4, 1) lies on the top edge from (1, 1) to (8, 1).
    tri.Outline(t, 0xFFFF0000u);
    EXPECT_EQ(t.Pixel(4, 1), 0xFFFF0000u);
    EXPECT_EQ(Blue(t.Pixel(6, 2)), 0);
}

TEST(Bitmap32, RendersTextWithAlpha) {
    TBitmap32 s;
    s.SetSize(60, 20);
    s.Clear(0xFF000000u);
    s.Font.Size = 14;
    s.Font.Bold = true;
    const int width = s.TextWidth(QStringLiteral("MMM"));
    EXPECT_GT(width, 10);
    // White at alpha 0x80 over black should make the brightest pixel about half, 128 give or take
    // 6.
    s.RenderText(0, 0, QStringLiteral("MMM"), 0x80FFFFFFu);
    int brightest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            brightest = std::max(brightest, Red(s.Pixel(x, y)));
    EXPECT_NEAR(brightest, 128, 6);
    // Copying the bitmap's font to the canvas must give the same text width.
    s.Canvas().Font = s.Font;
    EXPECT_EQ(s.Canvas().TextWidth(QStringLiteral("MMM")), width);
    s.Clear(0xFF000000u);
    // Canvas text is drawn opaque, so its brightest pixel reaches 255.
    s.Canvas().TextOut(0, 0, QStringLiteral("MMM"));
    brightest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            brightest = std::max(brightest, Red(s.Pixel(x, y)));
    EXPECT_EQ(brightest, 255);
}

TEST(Picture, LoadsByExtensionAndFindsFilesIgnoringCase) {
    QTemporaryDir dir;
    QImage red(3, 2, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Saved as Pic.PNG while the first case asks for pic.png, so loading must find the file
    // ignoring case.
    ASSERT_TRUE(red.save(dir.path() + QStringLiteral("/Pic.PNG"), "png"));
    ASSERT_TRUE(red.save(dir.path() + QStringLiteral("/pic.bmp"), "bmp"));
    ASSERT_TRUE(red.save(dir.path() + QStringLiteral("/pic.jpg"), "jpeg"));
    QDir(dir.path()).mkdir(QStringLiteral("Sub"));
    ASSERT_TRUE(red.save(dir.path() + QStringLiteral("/Sub/x.ico"), "ico"));
    // Writes raw bytes that no image writer would produce.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // A valid PNG signature followed by text, which must fail to decode.
    write(QStringLiteral("corrupt.png"), QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
    write(QStringLiteral("text.bmp"), QByteArray("hello"));
    // A file of four bytes and nothing more, which must not load.
    write(QStringLiteral("meta.wmf"), QByteArray("\xd7\xcd\xc6\x9a", 4));
    // A PNG header claiming 100000 by 100000 pixels.
    QByteArray huge =
        QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000");
    huge += QByteArray(64, '\0');
    write(QStringLiteral("huge.png"), huge);

    struct Case {
        QString path;
        bool loads;
    } const cases[] = {
        {dir.path() + QStringLiteral("/pic.png"), true}, // case differs on disk
        {dir.path() + QStringLiteral("\\PIC.bmp"), true},
        {dir.path() + QStringLiteral("//pic.jpg"), true},
        {dir.path() + QStringLiteral("\\sub\\X.ICO"), true},
        {dir.path() + QStringLiteral("/missing.png"), false},
        {dir.path() + QStringLiteral("/corrupt.png"), false},
        {dir.path() + QStringLiteral("/text.bmp"), false},
        {dir.path() + QStringLiteral("/meta.wmf"), false},
        {dir.path() + QStringLiteral("/huge.png"), false},
        {dir.path(), false},
        {QString(), false},
    };
    // Each case uses a new TPicture, so Empty reflects only that load.
    for (const Case& c : cases) {
        TPicture picture;
        EXPECT_EQ(picture.LoadFromFile(c.path), c.loads) << c.path.toStdString();
        EXPECT_EQ(picture.Empty(), !c.loads);
        if (c.loads) {
            EXPECT_EQ(picture.Width(), 3);
            EXPECT_EQ(picture.Height(), 2);
        }
    }
    TPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(dir.path() + QStringLiteral("/pic.png")));
    TBitmap32 s;
    s.SetSize(10, 10);
    // Drawing the 3 by 2 picture at (8, 9) on a 10 by 10 bitmap clips it to the two pixels (8, 9)
    // and (9, 9).
    s.Canvas().Draw(8, 9, picture);
    EXPECT_EQ(s.Pixel(8, 9), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(s.Pixel(7, 9), 0u);
}
