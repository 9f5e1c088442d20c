#pragma once

#include "document/ThemeProperty.h"

#include <QString>
#include <pugixml.hpp>

class TBitmap32;

// Turns a text with data items (%Category:Item%) into current figures.
class IDataExpander {
public:
    virtual ~IDataExpander() = default;
    virtual QString Expand(const QString& text) const = 0;
    // The expansion read as a number in the locale's notation, 0 when it is none. Graphs ask
    // for this once a second; an expander may answer without writing the number out first.
    virtual double ExpandNumber(const QString& text) const { return TextToNumber(Expand(text)); }
};

// Bounds of a theme as a whole, so that a small file cannot take gigabytes or a core.
inline constexpr qint64 kMaxThemeWeight = 250000;
inline constexpr int kMaxThemeElements = 50000;

// Base of the drawable components; position and size in pixels come from the element's
// attributes. A component is a cache of its element's node: built from it by Read, fed by
// UpdateData once a second, never edited except for position and size.
class TThemeComponent {
public:
    virtual ~TThemeComponent() = default;
    // Reads the kind's properties from the element node (conversion errors propagate).
    virtual void Read(pugi::xml_node element, const IDataExpander& expander) = 0;
    // Takes the figures of this second from the node's data items.
    virtual void UpdateData(pugi::xml_node element, const IDataExpander& expander) {
        (void)element;
        (void)expander;
    }
    virtual void Draw(TBitmap32& surface) { (void)surface; }
    // What the component holds and draws every second, in values kept (a graph) or characters
    // (a text); a theme's components together may hold at most kMaxThemeWeight.
    virtual qint64 Weight() const { return 0; }

    int Height = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
};
