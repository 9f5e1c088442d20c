/*
 * Hands the composed theme surface to drawing targets and lays a picture over a glass colour.
 * ICanvas's default CopyRegion ignores the region and copies the whole surface through CopyFrom.
 * TImageCanvas keeps its own image at the surface's size. Its CopyFrom remakes that image when the
 * size or format no longer fits, and its CopyRegion patches only the given region, falling back to
 * a full copy whenever the kept image cannot be patched. Both end in TakeColour, which copies
 * colour bytes and forces every copied pixel opaque. ComposeOverGlass is separate: it fills a
 * premultiplied image with the glass and lays each non-black pixel over it.
 */
#include "theme/DisplayCanvas.h"

#include "raster/Bitmap32.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

// The region is ignored: a canvas with no picture of its own can only be given everything, in
// theme pixels.
void ICanvas::CopyRegion(const TBitmap32& surface, const QRegion&) {
    CopyFrom(surface, QRect(0, 0, surface.Width(), surface.Height()));
}

void CopyPixels(const QImage& source, QImage& target, const QRegion& region) {
    // Each rectangle is clipped to the area both images share, so a region reaching past either
    // image is cut short instead of overrunning a scan line; 4 is the bytes per pixel of the
    // 32-bit formats.
    const QRect bounds = source.rect() & target.rect();
    for (const QRect& piece : region) {
        const QRect rect = piece & bounds;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(target.scanLine(y) + rect.left() * 4,
                        source.constScanLine(y) + rect.left() * 4, size_t(rect.width()) * 4);
    }
}

void TImageCanvas::CopyFrom(const TBitmap32& surface, const QRect& rect) {
    ++paints_;
    const QImage& source = surface.Image();
    // A new image is filled with black so that pixels outside the copied rectangle are defined;
    // for a null source it stays null, and the paint is still counted before the early return
    // below.
    if (image_.size() != source.size() || image_.format() != QImage::Format_RGB32) {
        image_ = source.isNull() ? QImage() : QImage(source.size(), QImage::Format_RGB32);
        image_.fill(Qt::black);
    }
    if (image_.isNull() || source.isNull())
        return;
    image_.setDevicePixelRatio(source.devicePixelRatio());
    TakeColour(source, DeviceRect(rect, source.devicePixelRatio()));
}

void TImageCanvas::CopyRegion(const TBitmap32& surface, const QRegion& region) {
    const QImage& source = surface.Image();
    // A size, null or device-pixel-ratio mismatch means the kept picture no longer lines up with
    // the surface, so the whole surface is taken instead; the paint is counted once either way.
    if (image_.size() != source.size() || image_.isNull() || source.isNull() ||
        image_.devicePixelRatio() != source.devicePixelRatio()) {
        CopyFrom(surface, QRect(0, 0, surface.Width(), surface.Height()));
        return;
    }
    ++paints_;
    TakeColour(source, DeviceRegion(region, source.devicePixelRatio()));
}

void TImageCanvas::TakeColour(const QImage& source, const QRegion& deviceRegion) {
    // Colour only: the colour bytes as they are (a surface that keeps alpha holds the colour
    // over black there), and the alpha byte shown is always 255.
    CopyPixels(source, image_, deviceRegion);
    // The region is clipped to the image before forcing alpha, so the loop never leaves the image;
    // a surface pixel 0x00336699 ends up as 0xFF336699.
    for (const QRect& piece : deviceRegion& image_.rect())
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image_.scanLine(y));
            for (int x = piece.left(); x <= piece.right(); ++x)
                line[x] |= 0xFF000000u;
        }
}

QImage ComposeOverGlass(const QImage& picture, QRgb glass) {
    QImage shown(picture.size(), QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(picture.devicePixelRatio());
    // Every pixel the loop skips keeps this glass fill, stored premultiplied.
    shown.fill(QColor::fromRgba(glass));
    if (picture.isNull())
        return shown;
    // Formats other than these two become RGB32, which carries no coverage, so their pixels count
    // as fully covering.
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied ||
                                  picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const bool keepsAlpha = source.format() == QImage::Format_ARGB32_Premultiplied;
    const quint32 a = qAlpha(glass);
    for (int y = 0; y < shown.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* to = reinterpret_cast<quint32*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const quint32 pixel = from[x];
            // Black shows as glass, as it does on the system this theme format comes from.
            if ((pixel & 0xFFFFFFu) == 0)
                continue;
            // The top byte of RGB32 is not coverage, hence 255 there.
            const quint32 coverage = keepsAlpha ? pixel >> 24 : 255u;
            // Premultiplied "over": what the drawing covers, then the glass in the rest.
            const quint32 rest = 255u - coverage;
            const auto over = [&](int shiftBits) {
                const quint32 top = (pixel >> shiftBits) & 0xFF;
                const quint32 below = (to[x] >> shiftBits) & 0xFF;
                // Example with coverage 128 (rest 127), drawing red 100 and glass red 200:
                // (200*127+127)/255 = 100, so the result is 200; the +127 rounds to nearest and
                // the min keeps a channel within a byte.
                return std::min(255u, top + (below * rest + 127) / 255) << shiftBits;
            };
            // With an opaque glass (a = 255) and coverage 128 the result is 128 +
            // (255*127+127)/255 = 255, so the pixel stays opaque.
            const quint32 alpha = std::min(255u, coverage + (a * rest + 127) / 255);
            to[x] = (alpha << 24) | over(16) | over(8) | over(0);
        }
    }
    return shown;
}
