/*
 * Wraps each "element" XML node of the theme in a TThemeElement. Its getters read the attributes
 * afresh on each call. Its setters write the node, mirror the value into the component or the
 * window, and report the change to the theme. Build turns the node's kind into a component through
 * the factory; a "DISPLAY" element instead gets its settings applied to the display target and is
 * drawn as a fill. TThemeElements is an owning, ordered list with name lookup that ignores ASCII
 * case.
 */
#include "theme/ThemeElements.h"

#include "components/ComponentFactory.h"
#include "document/PropertyTable.h"
#include "raster/Bitmap32.h"
#include "theme/DisplayTarget.h"
#include "theme/Theme.h"

#include <QDebug>

namespace {
const QString kDisplay = QStringLiteral("DISPLAY");
} // namespace

QString TooLargeMessage(const QString& element, const QString& why) {
    // Names longer than 40 characters are cut to 40 with "..." added.
    constexpr qsizetype kShown = 40;
    const QString name =
        element.size() > kShown ? element.left(kShown) + QStringLiteral("...") : element;
    return QStringLiteral("Theme could not be built because the element '%1' is too large: %2")
        .arg(name, why);
}

TThemeElement::TThemeElement(TTheme& theme, pugi::xml_node node)
    : theme_(theme), document_(theme.Document()), node_(node) {
    Build(false);
}

void TThemeElement::Build(bool save) {
    if (!node_)
        return;
    // A failed save is only warned about; the build goes on.
    if (save && document_ && !SaveThemeDocument(*document_))
        qWarning().noquote() << "The theme could not be saved to" << document_->FileName;
    const QString kind = Kind();
    display_ = kind == kDisplay;
    if (display_) {
        // A display element holds no component, so Draw takes the fill path for it.
        component_.reset();
        if (IDisplayTarget* target = theme_.DisplayTarget())
            target->ApplyDisplaySettings(*this);
        return;
    }
    std::unique_ptr<TThemeComponent> component = CreateComponent(kind);
    // An unknown kind leaves no component, and Draw then draws nothing for it.
    if (!component) {
        component_.reset();
        return;
    }
    component->X = ThemeProperty::IntegerAttribute(node_, "x", 0);
    component->Y = ThemeProperty::IntegerAttribute(node_, "y", 0);
    component->Width = ThemeProperty::IntegerAttribute(node_, "width", 100);
    component->Height = ThemeProperty::IntegerAttribute(node_, "height", 100);
    // A failing Read leaves the previous component in place, since it is replaced only afterwards;
    // ETooLarge is rethrown with the element's name, and other exceptions pass through unchanged.
    try {
        component->Read(node_, theme_.Expander());
    } catch (const ETooLarge& error) {
        throw ETooLarge(TooLargeMessage(Name(), error.Message()));
    }
    component_ = std::move(component);
}

QString TThemeElement::Name() const {
    return ThemeProperty::TextAttribute(node_, "name");
}

QString TThemeElement::Kind() const {
    // Upper-cased, so a kind of "display" matches kDisplay.
    return AsciiUpper(ThemeProperty::TextAttribute(node_, "kind"));
}

int TThemeElement::X() const {
    return ThemeProperty::IntegerAttribute(node_, "x", 0);
}
int TThemeElement::Y() const {
    return ThemeProperty::IntegerAttribute(node_, "y", 0);
}
int TThemeElement::Width() const {
    return ThemeProperty::IntegerAttribute(node_, "width", 100);
}
int TThemeElement::Height() const {
    return ThemeProperty::IntegerAttribute(node_, "height", 100);
}

void TThemeElement::Changed() {
    theme_.Notify({TThemeChange::ElementChanged, this});
}

void TThemeElement::SetX(int value) {
    ThemeProperty::SetAttribute(node_, "x", QString::number(value));
    // Mirroring the value into the component moves it without a rebuild.
    if (component_)
        component_->X = value;
    Changed();
}

void TThemeElement::SetY(int value) {
    ThemeProperty::SetAttribute(node_, "y", QString::number(value));
    if (component_)
        component_->Y = value;
    Changed();
}

void TThemeElement::SetWidth(int value) {
    ThemeProperty::SetAttribute(node_, "width", QString::number(value));
    if (component_)
        component_->Width = value;
    else if (Kind() == kDisplay && theme_.DisplayTarget())
        theme_.DisplayTarget()->SetDisplayWidth(value);
    Changed();
}

void TThemeElement::SetHeight(int value) {
    ThemeProperty::SetAttribute(node_, "height", QString::number(value));
    if (component_)
        component_->Height = value;
    else if (Kind() == kDisplay && theme_.DisplayTarget())
        theme_.DisplayTarget()->SetDisplayHeight(value);
    Changed();
}

bool TThemeElement::SetName(const QString& name) {
    if (name == Name())
        return true;
    const QString wanted = AsciiUpper(name);
    // The check includes this element's own node, so renaming "Main" to "MAIN" is refused; only an
    // identical name is accepted early, without a notice.
    for (pugi::xml_node sibling = node_.parent().child("element"); sibling;
         sibling = sibling.next_sibling("element"))
        if (AsciiUpper(ThemeProperty::TextAttribute(sibling, "name")) == wanted)
            return false;
    ThemeProperty::SetAttribute(node_, "name", name);
    Changed();
    return true;
}

void TThemeElement::Draw(TBitmap32& surface) {
    if (component_) {
        component_->Draw(surface);
        return;
    }
    IDisplayTarget* target = theme_.DisplayTarget();
    // The fill happens only for a display element while no glass sheet is shown.
    if (!display_ || (target && target->GlassSheetOn()))
        return; // black under glass shows as glass
    const int colour =
        ThemeProperty::Integer(node_, Props::DisplayColour.Path, Props::DisplayFillDefault);
    // -1 takes the window's glass colour, or opaque black while there is no window.
    if (colour == -1)
        surface.Clear(target ? target->GlassColour() : 0xFF000000u);
    else
        surface.Clear(ThemeColourToSurface(colour));
}

void TThemeElement::UpdateData() {
    if (component_)
        component_->UpdateData(node_, theme_.Expander());
}

QString TThemeElement::Property(ThemeProperty::Path path, const QString& def) const {
    return ThemeProperty::Text(node_, path, def);
}

QString TThemeElement::PeekProperty(ThemeProperty::Path path, const QString& def) const {
    return ThemeProperty::Peek(node_, path, def);
}

void TThemeElements::Add(std::unique_ptr<TThemeElement> element) {
    // Ownership passes in, so the element cannot be in the list already; no search needed,
    // which keeps building a theme of many elements linear.
    if (element)
        items_.push_back(std::move(element));
}

TThemeElement* TThemeElements::Find(const QString& name) const {
    const int index = IndexOfName(name);
    return index >= 0 ? items_[size_t(index)].get() : nullptr;
}

int TThemeElements::IndexOfName(const QString& name) const {
    // A linear scan comparing upper-cased names; the first match wins, and -1 means none.
    const QString wanted = AsciiUpper(name);
    for (size_t i = 0; i < items_.size(); ++i)
        if (AsciiUpper(items_[i]->Name()) == wanted)
            return int(i);
    return -1;
}

int TThemeElements::IndexOf(const TThemeElement* element) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == element)
            return int(i);
    return -1;
}

TThemeElement& TThemeElements::Item(int index) const {
    // Out-of-range indexes throw EIndexOutOfBounds instead of returning null.
    if (index < 0 || index >= Count())
        throw EIndexOutOfBounds();
    return *items_[size_t(index)];
}

bool TThemeElements::Remove(const QString& name) {
    const int index = IndexOfName(name);
    if (index < 0)
        return false;
    items_.erase(items_.begin() + index);
    return true;
}

void TThemeElements::Move(const QString& name, int offset) {
    const int index = IndexOfName(name);
    if (index < 0)
        return;
    const qint64 target = qint64(index) + offset;
    // An out-of-range or zero move is ignored.
    if (target < 0 || target >= Count() || target == index)
        return;
    auto element = std::move(items_[size_t(index)]);
    // Erasing before inserting still lands the element at the target: with A, B, C, moving A by +2
    // gives B, C, A.
    items_.erase(items_.begin() + index);
    items_.insert(items_.begin() + target, std::move(element));
}
