/*
 * Paints the designer's icons in code. Each Draw function paints one picture with the QPainter it
 * is given, on a 24-by-24 unit grid. DrawnIcon runs one of them on a transparent square pixmap of
 * the requested size, scaled so that the grid fills the pixmap. Line gives the rounded pens that
 * the stroked pictures share. DrawPencil and DrawArrow change the painter's transform without
 * restoring it, which does no harm inside DrawnIcon because the painter ends right after drawing.
 */
#include "ui/designer/DesignerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// Round caps and joins keep the ends of thick strokes, such as the 4-unit lines of the plus and
// the cross, from showing square corners.
QPen Line(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
} // namespace

namespace DesignerIcons {
// The scale maps the grid onto the pixmap. For size 16 the factor is 16/24, so the plus's line
// from 5 to 19 lands at about 3.3 to 12.7 pixels.
QIcon DrawnIcon(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    // The pixmap is filled transparent first, because a new QPixmap's contents are undefined;
    // everything outside the drawing stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    draw(painter);
    // The painter is ended before the pixmap goes into QIcon, so every stroke is already on it.
    painter.end();
    return QIcon(pixmap);
}
void DrawPlus(QPainter& p) {
    p.setPen(Line(QColor(0x2E, 0x9E, 0x3E), 4));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}
void DrawPencil(QPainter& p) {
    // The pencil is drawn along the x axis around the grid's centre and then turned by -45
    // degrees. Its tip, the triangle reaching x -11, ends up at about (-7.8, 7.8) from the centre,
    // toward the lower left. The body runs from -6 to 7 and the red end from 7 to 10.
    p.translate(12, 12);
    p.rotate(-45);
    p.setPen(QPen(QColor(0x50, 0x40, 0x10), 1));
    p.setBrush(QColor(0xF2, 0xB6, 0x2C));
    p.drawRect(QRectF(-6, -3, 13, 6));
    QPainterPath tip;
    tip.moveTo(-6, -3);
    tip.lineTo(-11, 0);
    tip.lineTo(-6, 3);
    tip.closeSubpath();
    p.setBrush(QColor(0xE8, 0xD0, 0xA8));
    p.drawPath(tip);
    p.setBrush(QColor(0xD0, 0x50, 0x50));
    p.drawRect(QRectF(7, -3, 3, 6));
}
// The colour is the caller's, so one shape can serve in more than one colour.
void DrawCross(QPainter& p, const QColor& colour) {
    p.setPen(Line(colour, 4));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}
void DrawEye(QPainter& p) {
    p.setPen(Line(QColor(0x30, 0x60, 0xA0), 2));
    p.drawEllipse(QRectF(3, 7, 18, 10));
    p.setBrush(QColor(0x30, 0x60, 0xA0));
    p.drawEllipse(QRectF(9, 9, 6, 6));
}
void DrawCloseBox(QPainter& p) {
    // The disc is filled without an outline; the white pen is set only for the two strokes of the
    // x.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x50, 0x50, 200));
    p.drawEllipse(QRectF(4, 4, 16, 16));
    p.setPen(Line(Qt::white, 2));
    p.drawLine(QPointF(9, 9), QPointF(15, 15));
    p.drawLine(QPointF(15, 9), QPointF(9, 15));
}
void DrawImage(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0x9C, 0xD0, 0xF5));
    p.drawRect(QRectF(3, 4, 18, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xA6, 0x3C));
    // The hills are kept 0.8 units inside the frame rectangle, a little more than half of the
    // 1.5-unit border, so they stay within its inner edge.
    p.drawPolygon(QPolygonF({QPointF(3.8, 19.2), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13),
                             QPointF(20.2, 19.2)}));
    p.setBrush(QColor(0xF5, 0xC8, 0x20));
    p.drawEllipse(QRectF(14, 6, 4, 4));
}
void DrawGraph(QPainter& p) {
    p.setPen(Line(QColor(0x40, 0x40, 0x40), 1.5));
    p.drawLine(QPointF(4, 3), QPointF(4, 20));
    p.drawLine(QPointF(4, 20), QPointF(21, 20));
    p.setPen(Line(QColor(0x20, 0x90, 0x30), 2.5));
    p.drawPolyline(QPolygonF(
        {QPointF(5, 16), QPointF(9, 10), QPointF(13, 13), QPointF(17, 6), QPointF(21, 9)}));
}
void DrawText(QPainter& p) {
    p.setPen(Line(QColor(0x30, 0x30, 0x30), 3.5));
    p.drawLine(QPointF(5, 5), QPointF(19, 5));
    p.drawLine(QPointF(12, 5), QPointF(12, 20));
}
void DrawShape(QPainter& p) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x80), 1.5));
    p.setBrush(QColor(0x80, 0x90, 0xF0));
    p.drawRect(QRectF(3, 3, 12, 12));
    p.setBrush(QColor(0xF0, 0x90, 0x60));
    p.drawEllipse(QRectF(9, 9, 12, 12));
}
void DrawProgress(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 8, 20, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0xA0, 0x40));
    p.drawRect(QRectF(3, 9, 11, 6));
}
void DrawArrow(QPainter& p, bool up) {
    // For the down arrow the grid is mirrored about its middle row, so y becomes 24 - y. The tip
    // at (12, 3) therefore lands at (12, 21).
    if (!up) {
        p.translate(0, 24);
        p.scale(1, -1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x60, 0xA0));
    p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 12), QPointF(15, 12), QPointF(15, 21),
                             QPointF(9, 21), QPointF(9, 12), QPointF(4, 12)}));
}
void DrawCopies(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(3, 3, 12, 12));
    p.setBrush(QColor(0xB0, 0xC8, 0xF0));
    p.drawRect(QRectF(9, 9, 12, 12));
}
void DrawBackground(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(3, 4, 18, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x77, 0x11, 0xFF));
    p.drawRect(QRectF(6, 7, 8, 6));
}
} // namespace DesignerIcons
