#pragma once

#include <QString>
#include <pugixml.hpp>

// Conversions of document texts; each raises EConvertError for a text that is not of the type.
// Blanks around a value are ignored; integers may also be written in hexadecimal ("0x", "$").
int ToInteger(const QString& text);
double ToReal(const QString& text);  // the locale's notation, or the C notation
bool ToBoolean(const QString& text); // "true"/"false" in any case, or a number (0 is false)

// The number a data-item text stands for, read in the locale's notation; 0 when it is none.
double TextToNumber(const QString& text);

// Letters a to z upper-cased, nothing else touched: how element names and kinds are compared.
QString AsciiUpper(const QString& text);

// Properties are the texts of child elements; reading one that does not exist appends an empty
// node of that name (for a grouped property, the group too), so a saved document holds a node
// for every property that was read. An empty text gives the default. Peek reads without adding
// anything, for views that only show a document.
namespace ThemeProperty {
// A property's place below its element: a name, or a group and a name ("font" / "size").
struct Path {
    const char* First = nullptr;
    const char* Second = nullptr;
};

pugi::xml_node Node(pugi::xml_node element, Path path);
// The node's text: the text and CDATA pieces of its content joined, comments left out.
QString NodeText(pugi::xml_node node);
QString Text(pugi::xml_node element, Path path, const QString& def = {});
QString Peek(pugi::xml_node element, Path path, const QString& def = {});
int Integer(pugi::xml_node element, Path path, int def);
double Real(pugi::xml_node element, Path path, double def);
bool Boolean(pugi::xml_node element, Path path, bool def);
// A text that is not a boolean counts as false (the font style flags).
bool LenientBoolean(pugi::xml_node element, Path path, bool def);
// Replaces the property's content by a text (creating its nodes).
void SetText(pugi::xml_node element, Path path, const QString& value);

// An absent attribute gives the default; a present one is always converted, even when empty.
QString TextAttribute(pugi::xml_node node, const char* name, const QString& def = {});
int IntegerAttribute(pugi::xml_node node, const char* name, int def);
void SetAttribute(pugi::xml_node node, const char* name, const QString& value);
} // namespace ThemeProperty
