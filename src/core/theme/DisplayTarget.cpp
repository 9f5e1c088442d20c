/*
 * Reads a "DISPLAY" element's node into TDisplayElementSettings, with width 200 and height 300
 * when those attributes are absent.
 */
#include "theme/DisplayTarget.h"

#include "document/PropertyTable.h"
#include "theme/ThemeElements.h"

TDisplayElementSettings ReadDisplaySettings(const TThemeElement& element) {
    const pugi::xml_node node = element.Node();
    TDisplayElementSettings settings;
    settings.Width = ThemeProperty::IntegerAttribute(node, "width", 200);
    settings.Height = ThemeProperty::IntegerAttribute(node, "height", 300);
    settings.Colour = ReadInteger(node, Props::DisplayColour);
    settings.Opacity = ReadInteger(node, Props::DisplayOpacity);
    settings.UseVistaGlass = ReadBoolean(node, Props::DisplayUseVistaGlass);
    settings.DoTransparency = ReadBoolean(node, Props::DisplayDoTransparency);
    // When transparency is off, the colour key is not read at all and keeps the struct's default.
    if (settings.DoTransparency)
        settings.TransparentColour = ReadInteger(node, Props::DisplayTransparentColour);
    settings.Style = ReadInteger(node, Props::DisplayStyle);
    return settings;
}
