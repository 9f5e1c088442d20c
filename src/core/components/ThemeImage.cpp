/*
 * Loads the picture named by the expanded "path" when read, clearing the old one first, and draws
 * it at X, Y on each draw.
 */
#include "components/ThemeImage.h"

#include "document/PropertyTable.h"
#include "raster/Bitmap32.h"

void TThemeImage::Read(pugi::xml_node element, const IDataExpander& expander) {
    const QString path = expander.Expand(ReadText(element, Props::ImagePath));
    Picture.Clear();
    if (!path.isEmpty())
        Picture.LoadFromFile(path);
}

void TThemeImage::Draw(TBitmap32& surface) {
    surface.Canvas().Draw(X, Y, Picture);
}
