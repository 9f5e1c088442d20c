#pragma once

#include "document/ThemeComponent.h"
#include "document/ThemeDocument.h"
#include "document/ThemeErrors.h"
#include "document/ThemeProperty.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TBitmap32;
class TTheme;

// The message of a theme refused for one element's size.
QString TooLargeMessage(const QString& element, const QString& why);

// One "element" node of the loaded document and the component built from it. Every change of
// position, size or name goes into the node at once and is reported to the theme's listeners.
class TThemeElement {
public:
    // Builds at once (without saving); a conversion error propagates and no element results.
    TThemeElement(TTheme& theme, pugi::xml_node node);
    TThemeElement(const TThemeElement&) = delete;
    TThemeElement& operator=(const TThemeElement&) = delete;

    // Re-reads the node into a new component; with `save` the document is written to its file
    // first (a failure to write is ignored). "DISPLAY" elements go to the display window.
    void Build(bool save);

    QString Name() const;
    QString Kind() const; // upper case, read from the node
    // The attributes with defaults 0, 0, 100, 100 (not the window's defaults for "DISPLAY").
    int X() const;
    int Y() const;
    int Width() const;
    int Height() const;
    void SetX(int value);
    void SetY(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    // False, with nothing changed, when another element bears the name ignoring letter case;
    // so a change of letter case alone is refused.
    bool SetName(const QString& name);

    void Draw(TBitmap32& surface);
    // Expands the data items of the node into the component, once per refresh.
    void UpdateData();

    // Built as a "DISPLAY" element: the display window's settings, no component.
    bool IsDisplay() const { return display_; }
    TThemeComponent* Component() const { return component_.get(); }
    pugi::xml_node Node() const { return node_; }
    const TThemeDocumentPtr& Document() const { return document_; }
    // A property by the reading rule: an absent one is appended empty.
    QString Property(ThemeProperty::Path path, const QString& def = {}) const;
    // A property read without touching the document.
    QString PeekProperty(ThemeProperty::Path path, const QString& def = {}) const;

private:
    void Changed();

    TTheme& theme_;
    TThemeDocumentPtr document_; // keeps the node alive
    pugi::xml_node node_;
    std::unique_ptr<TThemeComponent> component_;
    bool display_ = false; // built as a "DISPLAY" element
};

// The elements of the active theme in drawing order (index 0 first). Names are compared with
// letters a to z upper-cased.
class TThemeElements {
public:
    // Appends; the list owns the element from now on.
    void Add(std::unique_ptr<TThemeElement> element);
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    bool Exists(const QString& name) const { return IndexOfName(name) >= 0; }
    TThemeElement* Find(const QString& name) const;
    int IndexOfName(const QString& name) const;
    int IndexOf(const TThemeElement* element) const;
    // Raises EIndexOutOfBounds past the end.
    TThemeElement& Item(int index) const;
    bool Remove(const QString& name);
    // To index + offset when that lies in the list; otherwise nothing.
    void Move(const QString& name, int offset);

private:
    std::vector<std::unique_ptr<TThemeElement>> items_;
};
