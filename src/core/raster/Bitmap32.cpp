/*
 * Holds the theme drawing surfaces. Theme colours have red in the low byte, and a negative value
 * names a system colour; they are turned into 0xAARRGGBB surface values. TCanvas draws through a
 * painter onto the image it points at, and TBitmap32 owns a QImage sized in logical pixels and
 * backed at a device scale. Coordinates are clamped to kFar before they reach the painter, and
 * logical rectangles become device rectangles through DeviceRect. Changing the size, scale or
 * alpha mode reallocates and zeroes the image, so earlier drawing is lost.
 */
#include "raster/Bitmap32.h"

#include "raster/Picture.h"

#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Far enough outside every surface that clamping cannot change what is visible, near enough
// that the painter's fixed-point arithmetic cannot overflow.
constexpr TCoord kFar = 1 << 20;

// Windows colour value from red, green and blue.
constexpr TThemeColour Rgb(int r, int g, int b) {
    // Red sits in the low byte: Rgb(255, 0, 0) is 0x0000FF.
    return r | (g << 8) | (b << 16);
}

struct SystemColourEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    TThemeColour fallback; // used while no GUI application exists
};

// Windows system colour indices 0 (COLOR_SCROLLBAR) to 30 (COLOR_MENUBAR), each mapped to the
// palette role closest in purpose.
const SystemColourEntry kSystemColours[] = {
    {QPalette::Active, QPalette::Midlight, Rgb(200, 200, 200)},        // scroll bar
    {QPalette::Active, QPalette::Dark, Rgb(0, 0, 0)},                  // desktop
    {QPalette::Active, QPalette::Highlight, Rgb(153, 180, 209)},       // active caption
    {QPalette::Inactive, QPalette::Mid, Rgb(191, 205, 219)},           // inactive caption
    {QPalette::Active, QPalette::Window, Rgb(240, 240, 240)},          // menu
    {QPalette::Active, QPalette::Base, Rgb(255, 255, 255)},            // window
    {QPalette::Active, QPalette::Shadow, Rgb(100, 100, 100)},          // window frame
    {QPalette::Active, QPalette::WindowText, Rgb(0, 0, 0)},            // menu text
    {QPalette::Active, QPalette::Text, Rgb(0, 0, 0)},                  // window text
    {QPalette::Active, QPalette::HighlightedText, Rgb(0, 0, 0)},       // caption text
    {QPalette::Active, QPalette::Button, Rgb(180, 180, 180)},          // active border
    {QPalette::Inactive, QPalette::Button, Rgb(244, 247, 252)},        // inactive border
    {QPalette::Active, QPalette::Dark, Rgb(171, 171, 171)},            // application workspace
    {QPalette::Active, QPalette::Highlight, Rgb(51, 153, 255)},        // highlight
    {QPalette::Active, QPalette::HighlightedText, Rgb(255, 255, 255)}, // highlight text
    {QPalette::Active, QPalette::Button, Rgb(240, 240, 240)},          // button face
    {QPalette::Active, QPalette::Mid, Rgb(160, 160, 160)},             // button shadow
    {QPalette::Disabled, QPalette::Text, Rgb(109, 109, 109)},          // grey text
    {QPalette::Active, QPalette::ButtonText, Rgb(0, 0, 0)},            // button text
    {QPalette::Inactive, QPalette::WindowText, Rgb(67, 78, 84)},       // inactive caption text
    {QPalette::Active, QPalette::Light, Rgb(255, 255, 255)},           // button highlight
    {QPalette::Active, QPalette::Shadow, Rgb(105, 105, 105)},          // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, Rgb(227, 227, 227)},        // 3D light
    {QPalette::Active, QPalette::ToolTipText, Rgb(0, 0, 0)},           // tooltip text
    {QPalette::Active, QPalette::ToolTipBase, Rgb(255, 255, 225)},     // tooltip background
    {QPalette::Active, QPalette::Button, Rgb(0, 0, 0)},                // (unused index 25)
    {QPalette::Active, QPalette::Link, Rgb(0, 102, 204)},              // hot-tracked item
    {QPalette::Active, QPalette::Highlight, Rgb(185, 209, 234)},       // active caption gradient
    {QPalette::Inactive, QPalette::Mid, Rgb(215, 228, 242)},           // inactive caption gradient
    {QPalette::Active, QPalette::Highlight, Rgb(51, 153, 255)},        // menu highlight
    {QPalette::Active, QPalette::Window, Rgb(240, 240, 240)},          // menu bar
};

TCoord Clamp(TCoord value) {
    return std::clamp(value, -kFar, kFar);
}

QColor Opaque(TSurfaceColour colour) {
    // The surface colour's own alpha byte is replaced by 0xFF, so 0x00123456 draws as 0xFF123456.
    return QColor::fromRgb(colour | 0xFF000000u);
}

// Solid, and any value outside the listed cases, gives a solid line.
Qt::PenStyle QtStyle(TPenStyle style) {
    switch (style) {
    case TPenStyle::Dash:
        return Qt::DashLine;
    case TPenStyle::Dot:
        return Qt::DotLine;
    case TPenStyle::Clear:
        return Qt::NoPen;
    case TPenStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

// Normalised box from two corners, clamped; false when it is empty.
bool Box(TCoord x1, TCoord y1, TCoord x2, TCoord y2, QRect& box) {
    // The corners may come in any order, and the right and bottom edges are excluded. (10, 5, 2,
    // 8) gives QRect(2, 5, 8, 3); equal x or y coordinates give no box.
    const TCoord left = Clamp(std::min(x1, x2));
    const TCoord right = Clamp(std::max(x1, x2));
    const TCoord top = Clamp(std::min(y1, y2));
    const TCoord bottom = Clamp(std::max(y1, y2));
    if (right <= left || bottom <= top)
        return false;
    box = QRect(int(left), int(top), int(right - left), int(bottom - top));
    return true;
}
} // namespace

int ClampCoord(TCoord value) {
    return int(Clamp(value));
}

// Scales the edges rather than the width, so touching rectangles still touch. At 1.5, x 1 width 1
// gives 2..3 and x 2 width 1 gives 3..5.
QRect DeviceRect(const QRect& rect, qreal scale) {
    if (scale == 1 || rect.isEmpty())
        return rect;
    const int left = qRound(rect.x() * scale);
    const int top = qRound(rect.y() * scale);
    const int right = qRound((qreal(rect.x()) + rect.width()) * scale);
    const int bottom = qRound((qreal(rect.y()) + rect.height()) * scale);
    return QRect(left, top, right - left, bottom - top);
}

// Each rectangle is scaled on its own and the results are joined.
QRegion DeviceRegion(const QRegion& region, qreal scale) {
    if (scale == 1)
        return region;
    QRegion device;
    for (const QRect& rect : region)
        device += DeviceRect(rect, scale);
    return device;
}

// An index outside the table gives 0, black.
TThemeColour SystemColourFallback(int index) {
    if (index < 0 || index >= int(std::size(kSystemColours)))
        return 0;
    return kSystemColours[index].fallback;
}

// Without a QGuiApplication there is no palette to read, so the table's fallback is used. The
// palette colour is repacked with red in the low byte.
TThemeColour SystemColour(int index) {
    if (index < 0 || index >= int(std::size(kSystemColours)) ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return SystemColourFallback(index);
    const SystemColourEntry& entry = kSystemColours[index];
    const QColor c = QGuiApplication::palette().color(entry.group, entry.role);
    return Rgb(c.red(), c.green(), c.blue());
}

TSurfaceColour ThemeColourToSurface(TThemeColour colour) {
    // A negative value takes its system colour index from the low byte: 0x8000000F reads entry 15,
    // the button face.
    if (colour < 0)
        colour = SystemColour(colour & 0xFF);
    const auto value = static_cast<quint32>(colour);
    const quint32 red = value & 0xFF;
    const quint32 green = (value >> 8) & 0xFF;
    const quint32 blue = (value >> 16) & 0xFF;
    // Swaps red and blue into 0xAARRGGBB and makes the colour opaque: theme 0x0000FF gives
    // 0xFFFF0000.
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// The theme numbers 1 to 3 give dash, dot and clear; every other number gives solid.
TPenStyle PenStyleFromTheme(int style) {
    switch (style) {
    case 1:
        return TPenStyle::Dash;
    case 2:
        return TPenStyle::Dot;
    case 3:
        return TPenStyle::Clear;
    default:
        return TPenStyle::Solid;
    }
}

QFont TFontDesc::ToQFont() const {
    QFont font(Name);
    // A size of 0 or less means the default; huge sizes are cut so that one glyph cannot take
    // seconds and megabytes to rasterise.
    const int points = Size > 0 ? std::min(Size, 1000) : 8;
    // Points become pixels at 96 per inch, rounded by adding half of 72. 8 points gives (768 + 36)
    // / 72 = 11 pixels, and the result is never below 1.
    font.setPixelSize(std::max(1, (points * 96 + 36) / 72));
    font.setBold(Bold);
    font.setItalic(Italic);
    font.setUnderline(Underline);
    return font;
}

void TCanvas::Clip(QPainter& painter) const {
    // Unless clip_ is set and its target holds a region, the painter draws over the whole image.
    if (clip_ && *clip_)
        painter.setClipRegion(**clip_);
}

void TCanvas::TextOut(TCoord x, TCoord y, const QString& text) {
    if (!Ready() || text.isEmpty())
        return;
    const QFont font = Font.ToQFont();
    QPainter painter(image_);
    Clip(painter);
    painter.setFont(font);
    painter.setPen(Opaque(ThemeColourToSurface(Font.Colour)));
    // y is the top of the text, while drawText takes the baseline, so the ascent is added.
    painter.drawText(QPoint(ClampCoord(x), ClampCoord(y + QFontMetrics(font).ascent())), text);
}

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(text);
}

// The font's line height, the same for every text.
int TCanvas::TextHeight(const QString& text) const {
    Q_UNUSED(text);
    return QFontMetrics(Font.ToQFont()).height();
}

void TCanvas::Rectangle(TCoord x1, TCoord y1, TCoord x2, TCoord y2) {
    QRect box;
    if (!Ready() || !Box(x1, y1, x2, y2, box))
        return;
    QPainter painter(image_);
    Clip(painter);
    // The brush fills first, so the border is painted over it.
    if (Brush.Style == TBrushStyle::Solid)
        painter.fillRect(box, Opaque(Brush.Colour));
    if (Pen.Style == TPenStyle::Clear)
        return;
    const int w = std::max(1, Pen.Width);
    if (Pen.Style == TPenStyle::Solid) {
        // Four bands inside the box give exact pixels for any width.
        const QColor colour = Opaque(Pen.Colour);
        // The band never exceeds the box. With a 10 by 3 box and width 5 the band is 3, and the
        // top and bottom bands each cover the whole box. bottom() is top + height - 1, which is
        // why the lower band starts at bottom() - band + 1.
        const int band = std::min({w, box.width(), box.height()});
        painter.fillRect(QRect(box.left(), box.top(), box.width(), band), colour);
        painter.fillRect(QRect(box.left(), box.bottom() - band + 1, box.width(), band), colour);
        painter.fillRect(QRect(box.left(), box.top(), band, box.height()), colour);
        painter.fillRect(QRect(box.right() - band + 1, box.top(), band, box.height()), colour);
        return;
    }
    // A dashed or dotted stroke is centred on its path, so the rectangle is inset by half the
    // width to keep it inside the box. Width 2 on 0..10 gives QRectF(1, 1, 8, 8).
    QPen pen(Opaque(Pen.Colour), w, QtStyle(Pen.Style), Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(box.left() + w / 2.0, box.top() + w / 2.0, box.width() - w, box.height() - w));
}

void TCanvas::Ellipse(TCoord x1, TCoord y1, TCoord x2, TCoord y2) {
    QRect box;
    if (!Ready() || !Box(x1, y1, x2, y2, box))
        return;
    QPainter painter(image_);
    Clip(painter);
    // With a clear pen there is no inset, so the fill covers the whole box.
    int w = 0;
    if (Pen.Style == TPenStyle::Clear) {
        painter.setPen(Qt::NoPen);
    } else {
        w = std::max(1, Pen.Width);
        painter.setPen(QPen(Opaque(Pen.Colour), w, QtStyle(Pen.Style), Qt::FlatCap));
    }
    if (Brush.Style == TBrushStyle::Solid)
        painter.setBrush(Opaque(Brush.Colour));
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(
        QRectF(box.left() + w / 2.0, box.top() + w / 2.0, box.width() - w, box.height() - w));
}

void TCanvas::Draw(TCoord x, TCoord y, const TPicture& picture) {
    if (!Ready() || picture.Empty())
        return;
    QPainter painter(image_);
    Clip(painter);
    // At a scale other than 1 the picture is enlarged; smoothly, not in blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, image_->devicePixelRatio() != 1);
    const QImage& image = picture.Image();
    // Drawn at the picture's own size in logical pixels; only the corner is clamped.
    painter.drawImage(QRect(ClampCoord(x), ClampCoord(y), image.width(), image.height()), image);
}

void TCanvas::CopyRect(const QRect& dest, const TCanvas& source, const QRect& sourceRect) {
    // Nothing happens without a source image or with an empty destination.
    if (!Ready() || !source.image_ || dest.isEmpty())
        return;
    // Surfaces of this program are all 32-bit: a rectangle that lies inside the source is
    // copied row by row, which is what the painter does with it. The rows are device pixels.
    const QImage& from = *source.image_;
    const qreal scale = image_->devicePixelRatio();
    const QRect deviceDest = DeviceRect(dest, scale);
    // The source corner is scaled with the source's ratio and the size is taken from the device
    // destination, so pixels map one to one.
    const QRect deviceSource(DeviceRect(sourceRect, from.devicePixelRatio()).topLeft(),
                             deviceDest.size());
    // The raw copy needs equal logical sizes, format and ratio, 32-bit pixels, and a source
    // rectangle wholly inside the source image. Every target row kept below then has its shifted
    // source row inside the source.
    if (dest.size() == sourceRect.size() && from.format() == image_->format() &&
        from.devicePixelRatio() == scale && from.depth() == 32 &&
        from.rect().contains(deviceSource)) {
        // The destination is cut to the target image, and the canvas clip is converted to device
        // pixels before it is intersected.
        const QRect inside = deviceDest & image_->rect();
        const QRegion region =
            clip_ && *clip_ ? DeviceRegion(**clip_, scale) & inside : QRegion(inside);
        // Added to a target pixel, the shift gives its source pixel.
        const QPoint shift = deviceSource.topLeft() - deviceDest.topLeft();
        uchar* to = image_->bits();
        const uchar* bits = from.constBits();
        const qsizetype toStride = image_->bytesPerLine();
        const qsizetype fromStride = from.bytesPerLine();
        for (const QRect& rect : region)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                std::memcpy(to + y * toStride + rect.left() * 4,
                            bits + (y + shift.y()) * fromStride + (rect.left() + shift.x()) * 4,
                            size_t(rect.width()) * 4);
        return;
    }
    // copy() gives 0 for the parts of the rectangle outside the source image.
    const QImage pixels = source.image_->isNull()
                              ? QImage()
                              : source.image_->copy(DeviceRect(sourceRect, from.devicePixelRatio()))
                                    .convertToFormat(image_->format());
    QPainter painter(image_);
    Clip(painter);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (pixels.isNull())
        painter.fillRect(dest, Qt::black);
    else
        painter.drawImage(dest.topLeft(), pixels);
}

void TBitmap32::SetSize(int width, int height) {
    // Negative sides become 0 and each side is capped at kMaxSide. The height is then cut to
    // kMaxPixels / width so the area stays within kMaxPixels.
    const int askedWidth = std::max(width, 0);
    const int askedHeight = std::max(height, 0);
    width = std::min(askedWidth, kMaxSide);
    height = std::min(askedHeight, kMaxSide);
    if (width > 0 && qint64(width) * height > kMaxPixels)
        height = int(kMaxPixels / width);
    // Only the first limited surface in the process is reported.
    static bool warned = false;
    if (!warned && (width != askedWidth || height != askedHeight)) {
        warned = true;
        qWarning("A theme surface of %d by %d pixels was limited to %d by %d", askedWidth,
                 askedHeight, width, height);
    }
    // The same size keeps the image and what was drawn on it.
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    Allocate();
}

void TBitmap32::Allocate() {
    if (width_ > 0 && height_ > 0) {
        // A large theme on a dense screen is drawn finer only as far as memory allows.
        qreal scale = scale_;
        const double pixels = double(width_) * height_;
        if (pixels * scale * scale > double(kMaxDevicePixels))
            scale = std::max(1.0, std::floor(std::sqrt(double(kMaxDevicePixels) / pixels)));
        const int w = scale == 1 ? width_ : qRound(width_ * scale);
        const int h = scale == 1 ? height_ : qRound(height_ * scale);
        // At least 1 by 1 pixels. The alpha is kept only in the premultiplied format.
        image_ = QImage(std::max(w, 1), std::max(h, 1),
                        keepsAlpha_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // QImage::fill would force the alpha byte of RGB32 to 255.
        if (!image_.isNull()) {
            // Zero bytes give transparent black in either format. A null image, when allocation
            // fails, is left as it is and later drawing skips it.
            std::memset(image_.bits(), 0, size_t(image_.sizeInBytes()));
            image_.setDevicePixelRatio(scale);
        }
    } else {
        image_ = QImage();
    }
}

void TBitmap32::SetScale(qreal scale) {
    // The scale is kept between 1 and 8, and an unchanged value keeps the image.
    scale = std::clamp(scale, qreal(1), qreal(8));
    if (scale == scale_)
        return;
    scale_ = scale;
    Allocate();
}

void TBitmap32::SetKeepsAlpha(bool keepsAlpha) {
    if (keepsAlpha == keepsAlpha_)
        return;
    keepsAlpha_ = keepsAlpha;
    Allocate();
}

// Takes the scale and the alpha mode of other, but not its size, and reallocates once.
void TBitmap32::SetLayoutOf(const TBitmap32& other) {
    if (other.scale_ == scale_ && other.keepsAlpha_ == keepsAlpha_)
        return;
    scale_ = other.scale_;
    keepsAlpha_ = other.keepsAlpha_;
    Allocate();
}

void TBitmap32::Clear(TSurfaceColour colour) {
    if (image_.isNull())
        return;
    const QRect all(0, 0, image_.width(), image_.height());
    // The clip is converted to device pixels and cut to the image. Without a clip the whole image
    // is filled.
    const QRegion region = clip_ ? DeviceRegion(*clip_, DeviceScale()) & all : QRegion(all);
    // One row is filled, the others are copies of it.
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (const QRect& rect : region) {
        uchar* first = bits + rect.top() * stride + rect.left() * 4;
        // The colour goes into memory unchanged, alpha byte included, with no painter involved.
        std::fill_n(reinterpret_cast<quint32*>(first), rect.width(), colour);
        for (int y = rect.top() + 1; y <= rect.bottom(); ++y)
            std::memcpy(bits + y * stride + rect.left() * 4, first, size_t(rect.width()) * 4);
    }
}

void TBitmap32::ApplyClip(QPainter& painter) const {
    if (clip_)
        painter.setClipRegion(*clip_);
}

int TBitmap32::TextWidth(const QString& text) const {
    return QFontMetrics(Font.ToQFont()).horizontalAdvance(text);
}

void TBitmap32::RenderText(TCoord x, TCoord y, const QString& text, TSurfaceColour colour) {
    // A colour whose alpha byte is 0 draws nothing.
    if (image_.isNull() || text.isEmpty() || (colour >> 24) == 0)
        return;
    const QFont font = Font.ToQFont();
    QPainter painter(&image_);
    ApplyClip(painter);
    painter.setFont(font);
    // Unlike Opaque, fromRgba keeps the colour's alpha.
    painter.setPen(QColor::fromRgba(colour));
    painter.drawText(QPoint(ClampCoord(x), ClampCoord(y + QFontMetrics(font).ascent())), text);
}

TSurfaceColour TBitmap32::Pixel(int x, int y) const {
    if (image_.isNull() || x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return 0;
    // x and y count image pixels, which are device pixels when the scale is above 1. Outside the
    // image the result is 0.
    return reinterpret_cast<const quint32*>(image_.constScanLine(y))[x];
}
