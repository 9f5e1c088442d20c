#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QtGlobal>
#include <optional>

class QPainter;

class TPicture;

// A theme colour is a Windows colour 0x00BBGGRR; a negative one names a system colour by the
// index in its low byte. Surface colours are 0xAARRGGBB.
using TThemeColour = qint32;
using TSurfaceColour = quint32;

// The current value of a system colour (Windows colour index) as a theme colour 0x00BBGGRR.
// Taken from the application palette; SystemColourFallback answers when no GUI application
// runs and for indices the palette has no role for.
TThemeColour SystemColour(int index);
// The fixed value of a system colour (Windows' default scheme); 0 (black) for an index outside
// Windows' range.
TThemeColour SystemColourFallback(int index);
// Resolves a system colour, swaps red and blue and makes the result opaque.
TSurfaceColour ThemeColourToSurface(TThemeColour colour);

// Face, size in points, colour (a theme colour) and style flags.
struct TFontDesc {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    TThemeColour Colour = 16777215;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    // Points are taken at 96 pixels per inch, so 8 points are an 11-pixel em.
    QFont ToQFont() const;
};

enum class TPenStyle { Solid, Dash, Dot, Clear };
enum class TBrushStyle { Solid, Clear };

// Border style of a theme: 0 solid, 1 dashed, 2 dotted, 3 none, anything else solid.
TPenStyle PenStyleFromTheme(int style);

struct TPen {
    TSurfaceColour Colour = 0xFF000000;
    int Width = 1;
    TPenStyle Style = TPenStyle::Solid;
};

struct TBrush {
    TSurfaceColour Colour = 0xFFFFFFFF;
    TBrushStyle Style = TBrushStyle::Solid;
};

// Coordinates of canvas operations are 64-bit so that element positions plus sizes from a
// theme cannot overflow; everything far outside any surface is clamped before drawing.
using TCoord = qint64;

// GDI-like drawing onto an image: no antialiasing of shapes and no alpha blending of pens and
// brushes; text is smoothed by the platform's renderer.
class TCanvas {
public:
    explicit TCanvas(QImage* image, const std::optional<QRegion>* clip = nullptr)
        : image_(image), clip_(clip) {}

    TPen Pen;
    TBrush Brush;
    TFontDesc Font;

    // Top-left of the text cell at x, y, in the font's colour.
    void TextOut(TCoord x, TCoord y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Fills x1..x2-1 by y1..y2-1 with the brush and outlines that box with the pen (drawn
    // inside the box when the pen is wider than a pixel).
    void Rectangle(TCoord x1, TCoord y1, TCoord x2, TCoord y2);
    void Ellipse(TCoord x1, TCoord y1, TCoord x2, TCoord y2);
    // Natural size, honouring the picture's own transparency.
    void Draw(TCoord x, TCoord y, const TPicture& picture);
    // Copies pixels unchanged; parts of the source outside its image read as 0.
    void CopyRect(const QRect& dest, const TCanvas& source, const QRect& sourceRect);

private:
    bool Ready() const { return image_ && !image_->isNull(); }
    void Clip(QPainter& painter) const;
    QImage* image_;
    const std::optional<QRegion>* clip_;
};

// The 32-bit raster surface every theme is drawn into.
class TBitmap32 {
public:
    // Sides above this are cut down (a theme asking for 100000 by 100000 pixels would need 40
    // GB), and so is a side that would make the surface larger than kMaxPixels.
    static constexpr int kMaxSide = 8192;
    static constexpr qint64 kMaxPixels = qint64(4096) * 4096;

    TBitmap32() = default;
    TBitmap32(const TBitmap32&) = delete;
    TBitmap32& operator=(const TBitmap32&) = delete;

    // Width and height are in theme pixels; the image behind them has Scale() device pixels
    // for each, and every drawing takes theme coordinates.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // A change of size leaves every pixel 0; the same size again keeps the content.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);

    // Device pixels per theme pixel (a screen's device pixel ratio), 1 to 8. Texts, lines and
    // polygons are drawn at that resolution, pictures scaled smoothly. A change leaves every
    // pixel 0, as a change of size does.
    void SetScale(qreal scale);
    qreal Scale() const { return scale_; }
    // The scale the image has: Scale(), or less for a surface that would otherwise pass
    // kMaxDevicePixels.
    qreal DeviceScale() const { return image_.isNull() ? scale_ : image_.devicePixelRatio(); }
    static constexpr qint64 kMaxDevicePixels = 4 * kMaxPixels;
    // A surface that keeps alpha: what is drawn onto pixels nothing covers (0, transparent)
    // keeps its coverage in the alpha byte, so that a window with a glass sheet can compose it
    // without the dark edges of text smoothed against black. The colour bytes are those of a
    // surface without alpha. A change leaves every pixel 0.
    void SetKeepsAlpha(bool keepsAlpha);
    bool KeepsAlpha() const { return keepsAlpha_; }
    // Takes the scale and the alpha mode of another surface (a work surface of its target).
    void SetLayoutOf(const TBitmap32& other);

    // Writes the colour into every pixel, without blending.
    void Clear(TSurfaceColour colour);

    // While a clip is set, every drawing onto the surface (canvas, text, polygons, Clear)
    // changes only pixels inside it; inside, the pixels come out as without the clip. Used to
    // redraw the parts of a kept picture that changed.
    void SetClip(const QRegion& region) { clip_ = region; }
    void ClearClip() { clip_.reset(); }
    const std::optional<QRegion>& Clip() const { return clip_; }
    // Applies the clip, if any, to a painter on this surface's image.
    void ApplyClip(QPainter& painter) const;
    TCanvas& Canvas() { return canvas_; }

    TFontDesc Font;
    int TextWidth(const QString& text) const;
    // Draws in the font at x, y (top-left), blended with the colour's alpha as opacity.
    void RenderText(TCoord x, TCoord y, const QString& text, TSurfaceColour colour);

    // The pixel of the image at device coordinates (the theme coordinates at scale 1).
    TSurfaceColour Pixel(int x, int y) const;
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }

private:
    void Allocate();
    int width_ = 0;
    int height_ = 0;
    qreal scale_ = 1;
    bool keepsAlpha_ = false;
    QImage image_;
    std::optional<QRegion> clip_;
    TCanvas canvas_{&image_, &clip_};
};

// Keeps a coordinate far outside any surface from overflowing the painter.
int ClampCoord(TCoord value);

// The device pixels of a rectangle or region in theme pixels at a scale: each edge at the
// nearest device pixel edge, as a painter at that scale fills it.
QRect DeviceRect(const QRect& rect, qreal scale);
QRegion DeviceRegion(const QRegion& region, qreal scale);
