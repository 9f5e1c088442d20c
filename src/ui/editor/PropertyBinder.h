#pragma once

#include "document/PropertyTable.h"
#include "raster/Bitmap32.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>

class QWidget;
class TThemeElement;

// Blanks and control characters off both ends, as typed names and texts are stored.
QString TrimControl(const QString& text);
// The text as an integer, else `fallback` as one, else 0.
int IntegerOr(const QString& text, const char* fallback);
// A stored boolean; a text that is none reads as the editor's default (false when lenient).
bool BooleanOf(const TProperty& property, const QString& text);
QString BooleanText(bool value);

// Carries the properties of one element between its node and the editor's controls, each
// control found by the name the property table gives it. Most controls load and store by their
// type alone; a control that shows more than its property, or shares one, has a binding.
class TPropertyBinder {
public:
    struct TBinding {
        std::function<void(const TProperty&, const QString&)> Load;
        std::function<QString(const TProperty&)> Store;
    };

    // Controls are looked up among the children of `root`.
    explicit TPropertyBinder(QWidget& root) : root_(root) {}

    void Bind(const QString& control, TBinding binding);
    // Every property of the kind kept in a child of the node, or the editor's default for one
    // the node lacks.
    void Load(const TThemeElement& element, const QString& kind);
    // Writes every property of the kind that a control edits back into the node.
    void Store(TThemeElement& element, const QString& kind) const;

private:
    void LoadProperty(const TThemeElement& element, const TProperty& property);
    // The value for the node; none where no control edits the property.
    std::optional<QString> StoredText(const TThemeElement& element,
                                      const TProperty& property) const;

    QWidget& root_;
    std::map<QString, TBinding> bindings_;
};
