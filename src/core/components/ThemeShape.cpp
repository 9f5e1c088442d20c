/*
 * Reads a shape's style, fill and border from the element, then draws it with the border as the
 * pen and the fill as the brush. A transparent background gives a clear brush, so only the outline
 * is drawn.
 */
#include "components/ThemeShape.h"

#include "document/PropertyTable.h"

void TThemeShape::Read(pugi::xml_node element, const IDataExpander&) {
    Style = ReadInteger(element, Props::ShapeStyle);
    BackgroundColour = ReadInteger(element, Props::ShapeBackgroundColour);
    BackgroundTransparent = ReadInteger(element, Props::ShapeBackgroundStyle) == 1;
    BorderColour = ReadInteger(element, Props::ShapeBorderColour);
    BorderThickness = ReadInteger(element, Props::ShapeBorderThickness);
    BorderStyle = PenStyleFromTheme(ReadInteger(element, Props::ShapeBorderStyle));
}

void TThemeShape::Draw(TBitmap32& surface) {
    TCanvas& canvas = surface.Canvas();
    canvas.Pen = {ThemeColourToSurface(BorderColour), BorderThickness, BorderStyle};
    canvas.Brush = {ThemeColourToSurface(BackgroundColour),
                    BackgroundTransparent ? TBrushStyle::Clear : TBrushStyle::Solid};
    // The right and bottom edges are summed in 64 bits, so an X or Width near the int limits does
    // not wrap before reaching the canvas.
    const qint64 right = qint64(X) + Width;
    const qint64 bottom = qint64(Y) + Height;
    if (Style == 0)
        canvas.Rectangle(X, Y, right, bottom);
    else if (Style == 1)
        canvas.Ellipse(X, Y, right, bottom);
}
