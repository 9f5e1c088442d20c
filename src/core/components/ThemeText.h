#pragma once

#include "document/ThemeComponent.h"
#include "raster/Bitmap32.h"

#include <QString>
#include <pugixml.hpp>

// Lines of text with data items, each justified within the element's width.
class TThemeText : public TThemeComponent {
public:
    int Justify = 0; // 0 left, 1 centred, 2 right; anything else is not drawn
    TFontDesc Font;
    double LineSpace = 1.0;
    QString Text; // raw after a build, expanded after each refresh

    // Reads "value", "linespace" and the "font" group.
    void Read(pugi::xml_node element, const IDataExpander& expander) override;
    // Text becomes the expansion of the current "value".
    void UpdateData(pugi::xml_node element, const IDataExpander& expander) override;
    void Draw(TBitmap32& surface) override;
    qint64 Weight() const override;
    // Far beyond any line a display shows, and drawn in a moment.
    static constexpr qsizetype kMaxTextLength = 65536;

    // Distance from one line's top to the next: floor((size div 2 + 1) * lineSpace) + size,
    // the product taken in extended precision from the exact 64-bit line space.
    static qint64 LineAdvance(int size, double lineSpace);
};
