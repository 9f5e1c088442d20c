#include "theme/DisplayCanvas.h"

#include "raster/Bitmap32.h"

#include <QPainter>
#include <cstring>

void ICanvas::CopyRegion(const TBitmap32& surface, const QRegion&) {
    CopyFrom(surface, QRect(0, 0, surface.Width(), surface.Height()));
}

void CopyPixels(const QImage& source, QImage& target, const QRegion& region) {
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
    if (image_.size() != QSize(surface.Width(), surface.Height()))
        image_ = QImage(surface.Width(), surface.Height(), QImage::Format_RGB32);
    if (image_.isNull() || surface.Image().isNull())
        return;
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // RGB32 shows colour only: the alpha byte of the surface is dropped here.
    painter.drawImage(rect.topLeft(), surface.Image(), rect);
}

void TImageCanvas::CopyRegion(const TBitmap32& surface, const QRegion& region) {
    if (image_.size() != QSize(surface.Width(), surface.Height()) || image_.isNull() ||
        surface.Image().isNull()) {
        CopyFrom(surface, QRect(0, 0, surface.Width(), surface.Height()));
        return;
    }
    ++paints_;
    // Colour only, as CopyFrom takes it: the alpha byte shown is always 255.
    CopyPixels(surface.Image(), image_, region);
    for (const QRect& piece : region& image_.rect())
        for (int y = piece.top(); y <= piece.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image_.scanLine(y));
            for (int x = piece.left(); x <= piece.right(); ++x)
                line[x] |= 0xFF000000u;
        }
}
