/*
 * Moves theme properties between an element's node and the editor's controls. Load and Store each
 * walk the property table for one kind and keep only properties placed in a child of the node. For
 * each one, a binding registered under the control's name wins; otherwise the control is found by
 * object name among the root's children and handled according to its widget type. Store writes
 * only the values StoredText returns, so a property with no control leaves the node untouched. The
 * free helpers turn texts into integers and booleans, falling back to the editor's default.
 */
#include "ui/editor/PropertyBinder.h"

#include "document/ThemeErrors.h"
#include "document/ThemeProperty.h"
#include "theme/ThemeElements.h"
#include "ui/editor/EditorControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QSpinBox>

// Every code unit at or below U+0020 is dropped from both ends, control characters included, so a
// text made only of them becomes empty.
QString TrimControl(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= ' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// The fallback goes through the same parser, so a bad default is caught too: text "abc" with
// fallback "7" gives 7, and with fallback "x" it gives 0.
int IntegerOr(const QString& text, const char* fallback) {
    try {
        return ToInteger(text);
    } catch (const EConvertError&) {
        try {
            return ToInteger(QString::fromLatin1(fallback));
        } catch (const EConvertError&) {
            return 0;
        }
    }
}

// A lenient property reads an unparsable text as false. Any other property reads its editor
// default, which counts as true only when it is exactly "true", since the comparison is
// case-sensitive and untrimmed.
bool BooleanOf(const TProperty& property, const QString& text) {
    try {
        return ToBoolean(text);
    } catch (const EConvertError&) {
        if (property.Type == TPropertyType::LenientBoolean)
            return false;
        return QString::fromLatin1(property.EditorDefault) == QLatin1String("true");
    }
}

QString BooleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

namespace {
// A real in the user's notation; a text that is no number stands for the editor's default.
QString RealText(const QString& text, const char* fallback) {
    double value = 0;
    try {
        // Characters around the number are trimmed first, so a typed value with a trailing newline
        // still parses.
        value = ToReal(TrimControl(text));
    } catch (const EConvertError&) {
        value = ToReal(QString::fromLatin1(fallback));
    }
    // Uses the system notation without group separators and the shortest form that round-trips:
    // 1234.5 stays "1234.5" where the decimal mark is a point, and becomes "1234,5" where it is a
    // comma.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}
} // namespace

// A later Bind for the same control name replaces the earlier binding.
void TPropertyBinder::Bind(const QString& control, TBinding binding) {
    bindings_[control] = std::move(binding);
}

// Only properties placed in a child are loaded; controls for the other properties keep whatever
// they already show.
void TPropertyBinder::Load(const TThemeElement& element, const QString& kind) {
    for (const TProperty* property : PropertiesOf(kind))
        if (property->Place == TPropertyPlace::Child)
            LoadProperty(element, *property);
}

void TPropertyBinder::LoadProperty(const TThemeElement& element, const TProperty& property) {
    // The editor default is passed as the fallback, so a node that lacks the property loads as if
    // it held the default.
    const QString text =
        element.PeekProperty(property.Path, QString::fromLatin1(property.EditorDefault));
    const QString name = QString::fromLatin1(property.Control);
    // A binding takes precedence over the type dispatch below, even when a control of that name
    // also exists.
    if (const auto binding = bindings_.find(name); binding != bindings_.end()) {
        binding->second.Load(property, text);
        return;
    }
    // findChild searches recursively. A name with no matching child yields null, which every
    // qobject_cast below rejects, so the property is then skipped.
    QWidget* control = root_.findChild<QWidget*>(name);
    if (auto* swatch = qobject_cast<TColourSwatch*>(control)) {
        swatch->SetColour(IntegerOr(text, property.EditorDefault));
    } else if (auto* colours = qobject_cast<TColourList*>(control)) {
        colours->SetColour(IntegerOr(text, property.EditorDefault));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(BooleanOf(property, text));
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // An editable list may hold a text that is not among its items. findText then gives -1,
        // which clears the selection, while setEditText still shows the text.
        if (list->isEditable()) {
            list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
            list->setEditText(text);
        } else {
            // A value that is no number selects the first entry; one outside the list selects
            // none, and OK then keeps it as it is.
            list->setCurrentIndex(IntegerOr(text, "0"));
        }
    } else if (auto* upDown = qobject_cast<QSpinBox*>(control)) {
        // setValue clamps to the box's range, so a stored 500 in a 0..100 box shows as 100, and
        // Store then writes 100.
        upDown->setValue(IntegerOr(text, property.EditorDefault));
    } else if (auto* track = qobject_cast<QSlider*>(control)) {
        track->setValue(IntegerOr(text, property.EditorDefault));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // Line edits take the text as stored; only Real properties are reformatted, and only on
        // Store.
        edit->setText(text);
    }
}

void TPropertyBinder::Store(TThemeElement& element, const QString& kind) const {
    // The node is fetched once; each property is written by its path under it, and a nullopt from
    // StoredText skips that write.
    const pugi::xml_node node = element.Node();
    for (const TProperty* property : PropertiesOf(kind)) {
        if (property->Place != TPropertyPlace::Child)
            continue;
        if (const std::optional<QString> value = StoredText(element, *property))
            ThemeProperty::SetText(node, property->Path, *value);
    }
}

std::optional<QString> TPropertyBinder::StoredText(const TThemeElement& element,
                                                   const TProperty& property) const {
    const QString name = QString::fromLatin1(property.Control);
    // Bindings win here as they do on Load, so both directions go through the same pair of
    // functions.
    if (const auto binding = bindings_.find(name); binding != bindings_.end())
        return binding->second.Store(property);
    QWidget* control = root_.findChild<QWidget*>(name);
    if (auto* swatch = qobject_cast<TColourSwatch*>(control))
        return QString::number(swatch->Colour());
    if (auto* colours = qobject_cast<TColourList*>(control))
        return QString::number(colours->Colour());
    // Booleans are always written as "true" or "false", whatever text the node held before.
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return BooleanText(check->isChecked());
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        if (list->isEditable())
            return list->currentText();
        if (list->currentIndex() >= 0)
            return QString::number(list->currentIndex());
        return element.PeekProperty(property.Path);
    }
    if (auto* upDown = qobject_cast<QSpinBox*>(control))
        return QString::number(upDown->value());
    if (auto* track = qobject_cast<QSlider*>(control))
        return QString::number(track->value());
    // Only Real properties are renormalised; every other text property is stored exactly as typed.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return property.Type == TPropertyType::Real ? RealText(edit->text(), property.EditorDefault)
                                                    : edit->text();
    return std::nullopt; // no control edits it: the document stays as it is
}
