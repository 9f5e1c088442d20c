/*
 * Converts property texts to integers, reals and booleans, and reads and writes them at a path of
 * one or two child elements below an element node. Text, and the Integer, Real and Boolean readers
 * built on it, go through Node, which appends any missing child on the way. Reading a property
 * therefore adds its empty nodes to the document, while Peek reads the same path without adding
 * anything. Failed conversions throw EConvertError with a shortened quote of the text;
 * TextToNumber gives 0 instead.
 */
#include "document/ThemeProperty.h"

#include "config/SettingsFile.h"
#include "document/ThemeErrors.h"

#include <QLocale>
#include <cmath>

namespace {
// The system locale is tried first and the C locale second, so a point decimal such as "1.5" is
// still read where the system locale rejects it. Infinities and NaN count as failures.
bool ParseReal(const QString& text, double& value) {
    bool ok = false;
    value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value);
}

// A value as an error message quotes it: a short beginning of it, so a value of megabytes is
// no message of megabytes.
QString Quoted(const QString& text) {
    // A 100-character value shows as its first 40 characters plus "...", in single quotes.
    constexpr qsizetype kShown = 40;
    const QString shown = text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text;
    return QLatin1Char('\'') + shown + QLatin1Char('\'');
}

// No number of the document is longer than this; a longer text is refused unread.
constexpr qsizetype kMaxNumberText = 64;
} // namespace

int ToInteger(const QString& text) {
    int value = 0;
    const QString trimmed = text.trimmed();
    if (trimmed.size() > kMaxNumberText || !ParseSettingInteger(trimmed, value))
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid integer value"));
    return value;
}

double ToReal(const QString& text) {
    double value = 0;
    const QString trimmed = text.trimmed();
    if (trimmed.size() > kMaxNumberText || !ParseReal(trimmed, value))
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid floating point value"));
    return value;
}

// Besides "true" and "false" in any case, any number is accepted, nonzero meaning true: "0.0" is
// false, "2" is true and "yes" throws.
bool ToBoolean(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() > kMaxNumberText)
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid boolean value"));
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double value = 0;
    if (!ParseReal(trimmed, value))
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid boolean value"));
    return value != 0;
}

// Never throws: a text that is too long or not a number gives 0.
double TextToNumber(const QString& text) {
    double value = 0;
    const QString trimmed = text.trimmed();
    return trimmed.size() <= kMaxNumberText && ParseReal(trimmed, value) ? value : 0.0;
}

// Only a to z change, so the result does not depend on the locale and letters beyond ASCII stay as
// they are.
QString AsciiUpper(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

namespace ThemeProperty {
namespace {
pugi::xml_node Child(pugi::xml_node node, const char* name, bool create) {
    pugi::xml_node child = node.child(name);
    if (!child && create)
        child = node.append_child(name);
    return child;
}

// A null First means the element itself. When create is off and the first step is missing, the
// null node is returned without looking for Second.
pugi::xml_node Find(pugi::xml_node element, Path path, bool create) {
    pugi::xml_node node = element;
    if (path.First)
        node = Child(node, path.First, create);
    if (node && path.Second)
        node = Child(node, path.Second, create);
    return node;
}

// The text of a property with blanks removed, or an empty text for "use the default".
QString Trimmed(pugi::xml_node element, Path path) {
    return Text(element, path).trimmed();
}
} // namespace

pugi::xml_node Node(pugi::xml_node element, Path path) {
    return Find(element, path, true);
}

// Only the direct text and CDATA children are joined: <value>a<!--x-->b</value> gives "ab", and
// text inside nested elements is skipped.
QString NodeText(pugi::xml_node node) {
    QString text;
    for (pugi::xml_node piece = node.first_child(); piece; piece = piece.next_sibling())
        if (piece.type() == pugi::node_pcdata || piece.type() == pugi::node_cdata)
            text += QString::fromUtf8(piece.value());
    return text;
}

// A text of blanks is not empty, so it is returned as is; only the numeric readers trim it down to
// their default.
QString Text(pugi::xml_node element, Path path, const QString& def) {
    const QString text = NodeText(Node(element, path));
    return text.isEmpty() ? def : text;
}

QString Peek(pugi::xml_node element, Path path, const QString& def) {
    const QString text = NodeText(Find(element, path, false));
    return text.isEmpty() ? def : text;
}

int Integer(pugi::xml_node element, Path path, int def) {
    const QString text = Trimmed(element, path);
    return text.isEmpty() ? def : ToInteger(text);
}

double Real(pugi::xml_node element, Path path, double def) {
    const QString text = Trimmed(element, path);
    return text.isEmpty() ? def : ToReal(text);
}

bool Boolean(pugi::xml_node element, Path path, bool def) {
    const QString text = Trimmed(element, path);
    return text.isEmpty() ? def : ToBoolean(text);
}

// A text that is not a boolean gives false rather than def, so "yes" reads as false even where the
// default is true.
bool LenientBoolean(pugi::xml_node element, Path path, bool def) {
    const QString text = Trimmed(element, path);
    if (text.isEmpty())
        return def;
    try {
        return ToBoolean(text);
    } catch (const EConvertError&) {
        return false;
    }
}

// Every child is removed before writing, elements and comments included. An empty value leaves an
// empty element, which the readers then answer with their default.
void SetText(pugi::xml_node element, Path path, const QString& value) {
    pugi::xml_node node = Node(element, path);
    while (node.first_child())
        node.remove_child(node.first_child());
    if (!value.isEmpty())
        node.append_child(pugi::node_pcdata).set_value(value.toUtf8().constData());
}

// A present but empty attribute gives an empty text, not def.
QString TextAttribute(pugi::xml_node node, const char* name, const QString& def) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? QString::fromUtf8(attribute.value()) : def;
}

// Only a missing attribute gives def; a present one is converted, and its conversion errors
// propagate.
int IntegerAttribute(pugi::xml_node node, const char* name, int def) {
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? ToInteger(QString::fromUtf8(attribute.value())) : def;
}

void SetAttribute(pugi::xml_node node, const char* name, const QString& value) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}
} // namespace ThemeProperty
