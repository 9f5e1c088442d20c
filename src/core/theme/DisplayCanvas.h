#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>

class TBitmap32;

// A drawing target of the theme: each paint hands it the composed surface and the part to copy,
// at the same place. Only colour is taken over; the surface's alpha is never shown.
class ICanvas {
public:
    virtual ~ICanvas() = default;
    virtual void CopyFrom(const TBitmap32& surface, const QRect& rect) = 0;
    // Only the region changed since the picture last handed to this canvas (possibly none);
    // the rest of the surface is as it was then. A canvas that keeps no picture of its own
    // takes the whole surface.
    virtual void CopyRegion(const TBitmap32& surface, const QRegion& region);
};

// A canvas that keeps the latest picture, sized like the surface (snapshots, tests).
class TImageCanvas final : public ICanvas {
public:
    void CopyFrom(const TBitmap32& surface, const QRect& rect) override;
    void CopyRegion(const TBitmap32& surface, const QRegion& region) override;
    const QImage& Image() const { return image_; }
    int Paints() const { return paints_; }

private:
    void TakeColour(const QImage& source, const QRegion& deviceRegion);
    QImage image_;
    int paints_ = 0;
};

// Copies the region's pixels of `source` into `target` (both 32 bits a pixel, the same size);
// the region is in device pixels.
void CopyPixels(const QImage& source, QImage& target, const QRegion& region);

// A picture shown on a glass sheet of the given colour (its alpha the sheet's opacity): black
// pixels show the glass; a picture that keeps alpha lies over the glass with its coverage, so
// smoothed edges blend into the glass instead of into black. Premultiplied, at the picture's
// device pixel ratio.
QImage ComposeOverGlass(const QImage& picture, QRgb glass);
