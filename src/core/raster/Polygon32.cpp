#include "raster/Polygon32.h"

#include <QPainter>
#include <QPolygon>

void TPolygon32::Add(TCoord x, TCoord y) {
    points_.append(QPoint(ClampCoord(x), ClampCoord(y)));
}

void TPolygon32::Fill(TBitmap32& surface, TSurfaceColour colour) const {
    if (points_.size() < 3 || surface.Image().isNull() || (colour >> 24) == 0)
        return;
    QPainter painter(&surface.Image());
    BeginFill(painter, surface, Antialiased);
    Fill(painter, colour);
}

void TPolygon32::BeginFill(QPainter& painter, const TBitmap32& surface, bool antialiased) {
    surface.ApplyClip(painter);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setPen(Qt::NoPen);
}

void TPolygon32::Fill(QPainter& painter, TSurfaceColour colour) const {
    if (points_.size() < 3 || (colour >> 24) == 0)
        return;
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawPolygon(QPolygon(points_), Qt::OddEvenFill);
}

void TPolygon32::Outline(TBitmap32& surface, TSurfaceColour colour) const {
    const int alpha = int(colour >> 24);
    if (points_.size() < 2 || surface.Image().isNull() || alpha == 0)
        return;
    // The line is drawn opaque onto a layer first and the layer blended once: where the outline
    // runs over itself (a rectangle of width 0, a corner of a self-touching polygon) a pixel
    // must not be blended twice, or it would come out brighter than the rest of the line.
    const QPolygon polygon(points_);
    const QRect area = polygon.boundingRect().adjusted(-1, -1, 1, 1) & surface.Image().rect();
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing, Antialiased);
        painter.translate(-area.topLeft());
        QPen pen(QColor::fromRgb(colour | 0xFF000000u));
        pen.setWidth(1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A line of length 0 is still the one pixel it passes through.
        const QRect bounds = polygon.boundingRect();
        if (bounds.width() == 1 && bounds.height() == 1)
            painter.drawPoint(bounds.topLeft());
        else
            painter.drawPolygon(polygon);
    }
    QPainter painter(&surface.Image());
    surface.ApplyClip(painter);
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(area.topLeft(), layer);
}
