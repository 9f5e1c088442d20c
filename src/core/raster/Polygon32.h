#pragma once

#include "raster/Bitmap32.h"

#include <QList>
#include <QPoint>

class QPainter;

// A closed polygon filled with the even-odd rule and blended into a surface:
// each covered pixel becomes src * a + dst * (1 - a), with a the colour's alpha times coverage.
class TPolygon32 {
public:
    bool Antialiased = false;

    void Clear() { points_.clear(); }
    void Reserve(qsizetype count) { points_.reserve(count); }
    // Whole-pixel vertices; points outside the surface are clipped when filling.
    void Add(TCoord x, TCoord y);
    qsizetype Count() const { return points_.size(); }
    const QList<QPoint>& Points() const { return points_; }

    void Fill(TBitmap32& surface, TSurfaceColour colour) const;
    // Several polygons in a row through one painter: BeginFill sets the painter up as Fill
    // does, and each Fill through it draws what Fill onto the surface draws.
    static void BeginFill(QPainter& painter, const TBitmap32& surface, bool antialiased);
    void Fill(QPainter& painter, TSurfaceColour colour) const;
    // The closed line through the points, one pixel wide; every pixel of it is blended once,
    // like the fill, also where the line runs over itself.
    void Outline(TBitmap32& surface, TSurfaceColour colour) const;

private:
    QList<QPoint> points_;
};
