#pragma once

#include "document/ThemeProperty.h"

#include <QString>
#include <pugixml.hpp>
#include <span>

// How a property's text is read.
enum class TPropertyType {
    Integer,
    Colour,         // an integer theme colour 0x00BBGGRR; negative values name system colours
    Boolean,        // "true"/"false" or a number
    LenientBoolean, // like Boolean, but a text that is none counts as false
    Real,           // the locale's decimal notation
    Text,
    DataText, // a text with data items, expanded when it is used
};

// Where a property lives below its element node.
enum class TPropertyPlace {
    Child,         // the text of a child element (or of a group's child)
    PlotAttribute, // an attribute of each child of a graph's "plots"
};

// One property of an element kind: where the document keeps it, how it is read, the value read
// when it is missing, and the control of the element editor that edits it with the value that
// control shows when the property is missing. Every kind's properties are listed once, here.
struct TProperty {
    const char* Kind; // upper case: "TEXT", "IMAGE", "GRAPH", "SHAPE", "PROGRESS", "DISPLAY"
    ThemeProperty::Path Path;
    TPropertyType Type;
    const char* Default;
    const char* Control;
    const char* EditorDefault;
    TPropertyPlace Place = TPropertyPlace::Child;
};

namespace Props {
// TEXT
inline constexpr TProperty TextValue{"TEXT", {"value"},      TPropertyType::DataText,
                                     "",     "eTextContent", "Enter your own text here"};
inline constexpr TProperty TextLineSpace{"TEXT", {"linespace"},      TPropertyType::Real,
                                         "1",    "eTextLineSpacing", "1"};
inline constexpr TProperty TextFontName{"TEXT",   {"font", "name"}, TPropertyType::Text,
                                        "Tahoma", "eTextFontName",  "Tahoma"};
inline constexpr TProperty TextFontSize{"TEXT", {"font", "size"}, TPropertyType::Integer,
                                        "8",    "udTextSize",     "8"};
inline constexpr TProperty TextFontColour{"TEXT",     {"font", "colour"}, TPropertyType::Colour,
                                          "16777215", "cbTextColour",     "0"};
inline constexpr TProperty TextBold{"TEXT",  {"font", "isbold"}, TPropertyType::LenientBoolean,
                                    "false", "bTextBold",        "false"};
inline constexpr TProperty TextItalic{"TEXT",  {"font", "isitalic"}, TPropertyType::LenientBoolean,
                                      "false", "bTextItalic",        "false"};
inline constexpr TProperty TextUnderline{
    "TEXT",  {"font", "isunderline"}, TPropertyType::LenientBoolean,
    "false", "bTextUnderline",        "false"};
inline constexpr TProperty TextJustify{"TEXT", {"font", "justify"}, TPropertyType::Integer,
                                       "0",    "bJustLeft",         "0"};

// IMAGE
inline constexpr TProperty ImagePath{"IMAGE", {"path"},     TPropertyType::DataText,
                                     "",      "eImagePath", ""};

// GRAPH
inline constexpr TProperty GraphAutoScale{"GRAPH", {"autoscale"},      TPropertyType::Boolean,
                                          "true",  "cbGraphAutoScale", "true"};
inline constexpr TProperty GraphScaleSize{"GRAPH", {"scalesize"},     TPropertyType::Real,
                                          "10",    "eGraphScaleSize", "10"};
inline constexpr TProperty GraphBufferSize{"GRAPH", {"buffersize"},      TPropertyType::Integer,
                                           "60",    "udGraphBufferSize", "60"};
inline constexpr TProperty GraphAntialias{"GRAPH", {"antialias"},      TPropertyType::Boolean,
                                          "true",  "cbGraphAntialias", "true"};
inline constexpr TProperty GraphOpacity{"GRAPH", {"opacity"},         TPropertyType::Integer,
                                        "100",   "trackgraphOpacity", "100"};
inline constexpr TProperty GraphShowScale{"GRAPH", {"showscale"},      TPropertyType::Boolean,
                                          "false", "cGraphShowScales", "false"};
inline constexpr TProperty GraphBackgroundColour{
    "GRAPH",    {"background", "colour"}, TPropertyType::Colour,
    "16777215", "sGraphBackgroundColour", "16777215"};
inline constexpr TProperty GraphBackgroundStyle{
    "GRAPH", {"background", "style"}, TPropertyType::Integer, "0", "cbGraphBackgroundStyle", "0"};
inline constexpr TProperty GraphBorderColour{"GRAPH", {"border", "colour"}, TPropertyType::Colour,
                                             "0",     "sGraphBorderColour", "0"};
inline constexpr TProperty GraphBorderThickness{
    "GRAPH", {"border", "thickness"}, TPropertyType::Integer, "1", "udGraphBorderThickness", "1"};
inline constexpr TProperty GraphBorderStyle{"GRAPH", {"border", "style"},  TPropertyType::Integer,
                                            "0",     "cbGraphBorderStyle", "0"};
inline constexpr TProperty GraphFontName{"GRAPH",  {"font", "name"},  TPropertyType::Text,
                                         "Tahoma", "GraphFontDialog", "Tahoma"};
inline constexpr TProperty GraphFontSize{"GRAPH", {"font", "size"},  TPropertyType::Integer,
                                         "8",     "GraphFontDialog", "8"};
inline constexpr TProperty GraphFontColour{
    "GRAPH",    {"font", "colour"},       TPropertyType::Colour,
    "16777215", "sGraphScalesFontColour", "16777215"};
inline constexpr TProperty PlotValue{"GRAPH",           {"value"}, TPropertyType::DataText,      "",
                                     "eGraphPlotValue", "",        TPropertyPlace::PlotAttribute};
inline constexpr TProperty PlotColour{"GRAPH",
                                      {"colour"},
                                      TPropertyType::Colour,
                                      "16777215",
                                      "sGraphPlotColour",
                                      "255",
                                      TPropertyPlace::PlotAttribute};

// SHAPE
inline constexpr TProperty ShapeStyle{"SHAPE", {"style"},      TPropertyType::Integer,
                                      "0",     "cbShapeStyle", "0"};
inline constexpr TProperty ShapeBackgroundColour{
    "SHAPE",    {"background", "colour"}, TPropertyType::Colour,
    "16777215", "sShapeBackgroundColour", "16777215"};
inline constexpr TProperty ShapeBackgroundStyle{
    "SHAPE", {"background", "style"}, TPropertyType::Integer, "0", "cbShapeBackgroundStyle", "0"};
inline constexpr TProperty ShapeBorderColour{"SHAPE", {"border", "colour"}, TPropertyType::Colour,
                                             "0",     "sShapeBorderColour", "0"};
inline constexpr TProperty ShapeBorderThickness{
    "SHAPE", {"border", "thickness"}, TPropertyType::Integer, "1", "udShapeBorderThickness", "1"};
inline constexpr TProperty ShapeBorderStyle{"SHAPE", {"border", "style"},  TPropertyType::Integer,
                                            "0",     "cbShapeBorderStyle", "0"};

// PROGRESS
inline constexpr TProperty ProgressValue{"PROGRESS", {"value"},        TPropertyType::DataText,
                                         "",         "eProgressValue", "0"};
inline constexpr TProperty ProgressMaximum{"PROGRESS", {"maximum"},        TPropertyType::DataText,
                                           "",         "eProgressMaximum", "100"};
inline constexpr TProperty ProgressColour{
    "PROGRESS", {"progresscolour"},        TPropertyType::Colour,
    "16777215", "sProgressProgressColour", "16777215"};
inline constexpr TProperty ProgressVertical{"PROGRESS", {"vertical"},        TPropertyType::Boolean,
                                            "false",    "cProgressVertical", "false"};
inline constexpr TProperty ProgressShowPercentage{
    "PROGRESS", {"showpercentage"},        TPropertyType::Boolean,
    "false",    "cProgressShowPercentage", "false"};
inline constexpr TProperty ProgressAlignment{
    "PROGRESS", {"alignment"}, TPropertyType::Integer, "1", "cbProgressAlignment", "1"};
inline constexpr TProperty ProgressBackgroundColour{
    "PROGRESS", {"background", "colour"},    TPropertyType::Colour,
    "16777215", "sProgressBackgroundColour", "16777215"};
inline constexpr TProperty ProgressBackgroundStyle{
    "PROGRESS", {"background", "style"},     TPropertyType::Integer,
    "0",        "cbProgressBackgroundStyle", "0"};
inline constexpr TProperty ProgressBorderColour{
    "PROGRESS", {"border", "colour"}, TPropertyType::Colour, "0", "sProgressBorderColour", "0"};
inline constexpr TProperty ProgressBorderThickness{
    "PROGRESS", {"border", "thickness"},     TPropertyType::Integer,
    "1",        "udProgressBorderThickness", "1"};
inline constexpr TProperty ProgressBorderStyle{
    "PROGRESS", {"border", "style"}, TPropertyType::Integer, "0", "cbProgressBorderStyle", "0"};
inline constexpr TProperty ProgressFontName{"PROGRESS", {"font", "name"},  TPropertyType::Text,
                                            "Tahoma",   "GraphFontDialog", "Tahoma"};
inline constexpr TProperty ProgressFontSize{"PROGRESS", {"font", "size"},  TPropertyType::Integer,
                                            "8",        "GraphFontDialog", "8"};
inline constexpr TProperty ProgressFontColour{
    "PROGRESS", {"font", "colour"},    TPropertyType::Colour,
    "16777215", "sProgressFontColour", "16777215"};
inline constexpr TProperty ProgressBold{
    "PROGRESS", {"font", "isbold"}, TPropertyType::LenientBoolean,
    "false",    "cProgressBold",    "true"};

// DISPLAY. Its "colour" is white as the window's colour; the composition paints a missing
// colour black (DisplayFillDefault).
inline constexpr TProperty DisplayColour{"DISPLAY",  {"colour"},       TPropertyType::Colour,
                                         "16777215", "sDisplayColour", "0"};
inline constexpr TProperty DisplayOpacity{"DISPLAY", {"opacity"},           TPropertyType::Integer,
                                          "100",     "trackDisplayOpacity", "100"};
inline constexpr TProperty DisplayUseVistaGlass{
    "DISPLAY", {"usevistaglass"}, TPropertyType::Boolean, "false", "cUseGlass", "false"};
inline constexpr TProperty DisplayDoTransparency{
    "DISPLAY", {"dotransparency"},     TPropertyType::Boolean,
    "false",   "cDisplayTransparency", "false"};
inline constexpr TProperty DisplayTransparentColour{
    "DISPLAY",  {"transparentcolour"},  TPropertyType::Colour,
    "16711935", "sDisplayTransparency", "16711935"};
inline constexpr TProperty DisplayStyle{"DISPLAY", {"style"},        TPropertyType::Integer,
                                        "2",       "cbDisplayStyle", "2"};
inline constexpr TProperty DisplayHintData{"DISPLAY", {"hintdata"},       TPropertyType::Text,
                                           "",        "cbSystemTrayHint", ""};
inline constexpr int DisplayFillDefault = 0;
} // namespace Props

// Every property, kind by kind, each kind in the order of its table.
std::span<const TProperty* const> AllProperties();
// The properties of one kind (upper case), in table order; empty for an unknown kind.
std::span<const TProperty* const> PropertiesOf(const QString& kind);

// Reading by the table: a missing or empty property gives the table's default; conversion
// errors propagate as EConvertError (a lenient boolean excepted).
int ReadInteger(pugi::xml_node element, const TProperty& property);
double ReadReal(pugi::xml_node element, const TProperty& property);
bool ReadBoolean(pugi::xml_node element, const TProperty& property);
QString ReadText(pugi::xml_node element, const TProperty& property);
