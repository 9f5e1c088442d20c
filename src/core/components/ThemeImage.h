#pragma once

#include "document/ThemeComponent.h"
#include "raster/Picture.h"

#include <QString>
#include <pugixml.hpp>

// A picture file drawn at its natural size; the element's size is not used.
class TThemeImage : public TThemeComponent {
public:
    TPicture Picture;

    // Expands "path" once and loads the picture; a failure leaves it empty, unreported.
    void Read(pugi::xml_node element, const IDataExpander& expander) override;
    void Draw(TBitmap32& surface) override;
};
