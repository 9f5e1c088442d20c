// The theme drawn at a device pixel ratio other than 1, and the picture of a theme over a glass
// sheet.
#include "config/SettingsFile.h"
#include "raster/Bitmap32.h"
#include "support/TestSupport.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/DisplayTarget.h"
#include "theme/Theme.h"
#include "theme/ThemeLibrary.h"
#include "usage/DataMine.h"

#include <QImage>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// A one-pixel frame around a text, white on black.
const QByteArray kFramedText = R"(<?xml version="1.0"?>
<theme>
<element name="main" kind="DISPLAY" width="100" height="40"><colour>0</colour></element>
<element name="Frame" kind="SHAPE" x="10" y="10" width="80" height="24"><style>0</style>
<background><style>1</style></background>
<border><colour>16777215</colour><thickness>1</thickness><style>0</style></border></element>
<element name="Text" kind="TEXT" x="16" y="13" width="70">
<value>Hg 88 kW</value><font><size>12</size><colour>16777215</colour></font></element>
</theme>
)";

// A window with a glass sheet on or off.
class GlassTarget final : public IDisplayTarget {
public:
    explicit GlassTarget(bool glass) : glass_(glass) {}
    void ApplyDisplaySettings(TThemeElement&) override {}
    void SetDisplayWidth(int) override {}
    void SetDisplayHeight(int) override {}
    void SetHint(const QString&) override {}
    TSurfaceColour GlassColour() const override { return 0xFF000000u; }
    bool GlassSheetOn() const override { return glass_; }

private:
    bool glass_;
};

// Keeps the composed surface itself, alpha included.
class SurfaceCanvas final : public ICanvas {
public:
    void CopyFrom(const TBitmap32& surface, const QRect&) override { image = surface.Image(); }
    QImage image;
};

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        env.WriteFile(QStringLiteral("config.ini"), "[settings]\nautocheck=0\n");
        env.OpenSettingsFile();
    }
    // The picture a canvas gets of the theme at this scale.
    QImage Picture(const QByteArray& xml, qreal scale, IDisplayTarget* target = nullptr) {
        env.WriteFile(QStringLiteral("Themes/Case/repositary.xml"), xml);
        TTheme theme;
        theme.SetDisplayTarget(target);
        theme.LoadTheme(ThemeFile(QStringLiteral("Case")));
        theme.Composition().SetScale(scale);
        TImageCanvas canvas;
        theme.Composition().AddCanvas(&canvas);
        theme.Composition().RemoveCanvas(&canvas);
        return canvas.Image();
    }

    TestEnvironment env;
};

int Green(const QImage& image, int x, int y) {
    return qGreen(image.pixel(x, y));
}

// Rows of one column, from top to `bottom`, that are lit (a line crossing the column).
QList<int> LitRows(const QImage& image, int x, int bottom) {
    QList<int> rows;
    for (int y = 0; y < bottom; ++y)
        if (Green(image, x, y) > 128)
            rows << y;
    return rows;
}

// How soft glyph edges are: the pixels between dark and light per crossing of the middle
// level, along every row of the box. A picture blown up from a smaller one has about twice the
// soft pixels per crossing.
double SoftPixelsPerEdge(const QImage& image, const QRect& box) {
    int soft = 0;
    int crossings = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int v = Green(image, x, y);
            if (v > 40 && v < 215)
                ++soft;
            if (x > box.left() && (v >= 128) != (Green(image, x - 1, y) >= 128))
                ++crossings;
        }
    return crossings ? double(soft) / crossings : 0;
}
} // namespace

TEST_F(ScaleTest, AtScaleTwoLinesAreTwoPixelsAndTextIsAsSharpAsAtOne) {
    const QImage one = Picture(kFramedText, 1);
    const QImage two = Picture(kFramedText, 2);
    ASSERT_EQ(one.size(), QSize(100, 40));
    ASSERT_EQ(two.size(), QSize(200, 80));
    EXPECT_EQ(two.devicePixelRatio(), 2);

    // The frame's top edge crosses column 50 (theme pixels) once, above the text.
    EXPECT_EQ(LitRows(one, 50, 12), QList<int>({10}));
    EXPECT_EQ(LitRows(two, 100, 24), QList<int>({20, 21}));
    // Its left edge: one pixel at x 10, two device pixels at 20 and 21.
    EXPECT_GT(Green(one, 10, 20), 128);
    EXPECT_LT(Green(one, 11, 20), 128);
    EXPECT_GT(Green(two, 20, 40), 128);
    EXPECT_GT(Green(two, 21, 40), 128);
    EXPECT_LT(Green(two, 22, 40), 128);

    // The text is shaped at the device size, not enlarged: its edges are no softer in device
    // pixels than at scale 1, while the 1x picture blown up is clearly softer.
    const double sharpOne = SoftPixelsPerEdge(one, QRect(12, 12, 76, 20));
    const double sharpTwo = SoftPixelsPerEdge(two, QRect(24, 24, 152, 40));
    const QImage blownUp = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double soft = SoftPixelsPerEdge(blownUp, QRect(24, 24, 152, 40));
    ASSERT_GT(sharpOne, 0);
    EXPECT_LE(sharpTwo, sharpOne * 1.3) << sharpOne << " " << sharpTwo;
    EXPECT_GE(soft, sharpOne * 1.6) << sharpOne << " " << soft; // the measure tells them apart
}

TEST_F(ScaleTest, FractionalScalesPlaceEveryEdgeWithinAPixel) {
    for (const qreal scale : {1.25, 1.5, 1.75, 3.0}) {
        SCOPED_TRACE(scale);
        const QImage picture = Picture(kFramedText, scale);
        ASSERT_EQ(picture.size(), QSize(qRound(100 * scale), qRound(40 * scale)));
        // Top edge of the frame, theme row 10: lit from its device row on, about one theme
        // pixel thick, nothing lit above.
        const int column = qRound(50 * scale);
        const QList<int> rows = LitRows(picture, column, qRound(12 * scale));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_LE(std::abs(rows.front() - 10 * scale), 1.0);
        EXPECT_LE(rows.size(), int(std::ceil(scale)) + 1);
        EXPECT_GE(rows.size(), int(std::floor(scale)));
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], rows[i - 1] + 1);
        // No soft band around the line: it is drawn at full resolution, not smoothed.
        EXPECT_LT(Green(picture, column, rows.front() - 1), 40);
        EXPECT_LT(Green(picture, column, rows.back() + 1), 40);
    }
}

TEST_F(ScaleTest, RedrawnPartsAtScaleTwoMatchAWholeDrawing) {
    QByteArray xml = kFramedText;
    xml.replace("Hg 88 kW", "%Times:Time%");
    env.WriteFile(QStringLiteral("Themes/Case/repositary.xml"), xml);
    TTheme theme(&env.CreateDataMine());
    theme.LoadTheme(ThemeFile(QStringLiteral("Case")));
    theme.Composition().SetScale(2);
    TImageCanvas canvas;
    theme.Composition().AddCanvas(&canvas);
    for (int second = 0; second < 3; ++second) {
        env.clock.Advance(1.0 / 86400.0);
        theme.Composition().Refresh();
        EXPECT_FALSE(theme.Composition().LastRedrawn().isEmpty());
        EXPECT_NE(theme.Composition().LastRedrawn(), QRegion(0, 0, 100, 40)); // a part only
        TBitmap32 whole;
        whole.SetScale(2);
        theme.Composition().DrawInto(whole);
        ASSERT_EQ(canvas.Image().convertToFormat(QImage::Format_RGB32),
                  whole.Image().convertToFormat(QImage::Format_RGB32))
            << "at second " << second;
    }
    theme.Composition().RemoveCanvas(&canvas);
}

TEST_F(ScaleTest, LightTextOnGlassHasNoDarkEdges) {
    // A light glass colour shows a dark edge plainly.
    const QRgb glass = qRgb(120, 160, 220);
    const QByteArray onGlass = R"(<?xml version="1.0"?>
<theme>
<element name="main" kind="DISPLAY" width="120" height="30"><usevistaglass>true</usevistaglass>
</element>
<element name="Text" kind="TEXT" x="4" y="6" width="110">
<value>In 2015.69 KB/s</value><font><size>9</size><isbold>true</isbold>
<colour>16777215</colour></font></element>
</theme>
)";
    // The same text drawn opaque onto the glass colour.
    QByteArray opaque = onGlass;
    opaque.replace("<usevistaglass>true</usevistaglass>",
                   "<colour>" + QByteArray::number(120 | (160 << 8) | (220 << 16)) + "</colour>");

    const auto glassPicture = [&](bool glassOn) {
        env.WriteFile(QStringLiteral("Themes/Case/repositary.xml"), onGlass);
        GlassTarget target(glassOn);
        TTheme theme;
        theme.SetDisplayTarget(&target);
        theme.LoadTheme(ThemeFile(QStringLiteral("Case")));
        SurfaceCanvas canvas;
        theme.Composition().AddCanvas(&canvas);
        theme.Composition().RemoveCanvas(&canvas);
        return ComposeOverGlass(canvas.image, glass).convertToFormat(QImage::Format_RGB32);
    };
    const QImage composed = glassPicture(true);
    const QImage reference = Picture(opaque, 1).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(composed.size(), reference.size());

    const auto luma = [](QRgb c) {
        return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
    };
    const int floor = luma(glass);
    const auto darkest = [&](const QImage& image) {
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                least = std::min(least, luma(image.pixel(x, y)));
        return least;
    };
    int worst = 0;
    for (int y = 0; y < composed.height(); ++y)
        for (int x = 0; x < composed.width(); ++x)
            worst =
                std::max(worst, std::abs(luma(composed.pixel(x, y)) - luma(reference.pixel(x, y))));
    // Every pixel lies between the glass and the text colour, as the opaque drawing's do.
    EXPECT_GE(darkest(composed), floor - 2);
    EXPECT_GE(darkest(reference), floor - 2);
    EXPECT_LE(worst, 48);
    // The same composition of a picture smoothed against black shows the fringes this guards
    // against.
    EXPECT_LT(darkest(glassPicture(false)), floor - 40);
}
