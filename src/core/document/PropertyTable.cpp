/*
 * Keeps every element property once in a fixed array and answers lookups over it. AllProperties
 * hands out the whole array, PropertiesOf a slice for one kind, and the Read functions turn a
 * table entry into a typed read through ThemeProperty.
 */
#include "document/PropertyTable.h"

#include <algorithm>
#include <iterator>

namespace {
using namespace Props;

// Entries of one kind must stay next to each other, because PropertiesOf takes the run from the
// first match to the first mismatch. An entry placed away from its kind would be left out of that
// kind's slice.
constexpr const TProperty* kAll[] = {
    &TextValue,
    &TextLineSpace,
    &TextFontName,
    &TextFontSize,
    &TextFontColour,
    &TextBold,
    &TextItalic,
    &TextUnderline,
    &TextJustify,
    &ImagePath,
    &GraphAutoScale,
    &GraphScaleSize,
    &GraphBufferSize,
    &GraphAntialias,
    &GraphOpacity,
    &GraphShowScale,
    &GraphBackgroundColour,
    &GraphBackgroundStyle,
    &GraphBorderColour,
    &GraphBorderThickness,
    &GraphBorderStyle,
    &GraphFontName,
    &GraphFontSize,
    &GraphFontColour,
    &PlotValue,
    &PlotColour,
    &ShapeStyle,
    &ShapeBackgroundColour,
    &ShapeBackgroundStyle,
    &ShapeBorderColour,
    &ShapeBorderThickness,
    &ShapeBorderStyle,
    &ProgressValue,
    &ProgressMaximum,
    &ProgressColour,
    &ProgressVertical,
    &ProgressShowPercentage,
    &ProgressAlignment,
    &ProgressBackgroundColour,
    &ProgressBackgroundStyle,
    &ProgressBorderColour,
    &ProgressBorderThickness,
    &ProgressBorderStyle,
    &ProgressFontName,
    &ProgressFontSize,
    &ProgressFontColour,
    &ProgressBold,
    &DisplayColour,
    &DisplayOpacity,
    &DisplayUseVistaGlass,
    &DisplayDoTransparency,
    &DisplayTransparentColour,
    &DisplayStyle,
    &DisplayHintData,
};
} // namespace

std::span<const TProperty* const> AllProperties() {
    return kAll;
}

// Compares the Latin-1 bytes of kind with each Kind text, with case as given. "GRAPH" yields the
// 16 entries from GraphAutoScale to PlotColour. For "graph" or an unknown kind no start is found,
// so both searches stop at the array's end and the span is empty.
std::span<const TProperty* const> PropertiesOf(const QString& kind) {
    const QByteArray wanted = kind.toLatin1();
    const auto* begin = std::find_if(std::begin(kAll), std::end(kAll),
                                     [&](const TProperty* p) { return wanted == p->Kind; });
    const auto* end =
        std::find_if(begin, std::end(kAll), [&](const TProperty* p) { return wanted != p->Kind; });
    return {begin, end};
}

// The default text is converted on every call, before the node is read, so a default that is not a
// number throws even when the document holds a value.
int ReadInteger(pugi::xml_node element, const TProperty& property) {
    return ThemeProperty::Integer(element, property.Path,
                                  ToInteger(QString::fromLatin1(property.Default)));
}

double ReadReal(pugi::xml_node element, const TProperty& property) {
    return ThemeProperty::Real(element, property.Path,
                               ToReal(QString::fromLatin1(property.Default)));
}

bool ReadBoolean(pugi::xml_node element, const TProperty& property) {
    const bool def = ToBoolean(QString::fromLatin1(property.Default));
    if (property.Type == TPropertyType::LenientBoolean)
        return ThemeProperty::LenientBoolean(element, property.Path, def);
    return ThemeProperty::Boolean(element, property.Path, def);
}

QString ReadText(pugi::xml_node element, const TProperty& property) {
    return ThemeProperty::Text(element, property.Path, QString::fromLatin1(property.Default));
}
