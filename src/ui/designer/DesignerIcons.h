#pragma once

#include <QColor>
#include <QIcon>
#include <functional>

class QPainter;

// The designer's pictures, drawn on a 24-unit grid when the designer is made: nothing is read
// from disk.
namespace DesignerIcons {
// A square icon of `size` pixels painted by `draw` on the 24-unit grid.
QIcon DrawnIcon(int size, const std::function<void(QPainter&)>& draw);

void DrawPlus(QPainter& p);
void DrawPencil(QPainter& p);
void DrawCross(QPainter& p, const QColor& colour);
void DrawEye(QPainter& p);
void DrawCloseBox(QPainter& p);
void DrawImage(QPainter& p);
void DrawGraph(QPainter& p);
void DrawText(QPainter& p);
void DrawShape(QPainter& p);
void DrawProgress(QPainter& p);
// An arrow pointing up, or down.
void DrawArrow(QPainter& p, bool up);
void DrawCopies(QPainter& p);
void DrawBackground(QPainter& p);
} // namespace DesignerIcons
