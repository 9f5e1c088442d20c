/*
 * Checks the property table against what the theme code reads. Element nodes of a built and
 * painted theme are compared with the table's paths, and each entry's defaults must convert by its
 * type. The typed readers and ThemeProperty helpers are tested on hand-made pugixml nodes. The
 * fixture is the shared ThemeTest, whose LoadElements and theme member build a theme from element
 * XML.
 */
#include "document/PropertyTable.h"

#include "core/theme/ThemeFixture.h"
#include "document/ThemeProperty.h"

#include <QSet>

namespace {
using PropertyTableTest = ThemeTest;

// Path text as property nodes are named: first, or first/second for a property in a group.
QString PathText(const TProperty& p) {
    return QString::fromLatin1(p.Path.First) +
           (p.Path.Second ? QLatin1Char('/') + QString::fromLatin1(p.Path.Second) : QString());
}

// Every property path below an element node ("font/size"), plots left out.
QSet<QString> PropertyNodes(pugi::xml_node element) {
    QSet<QString> paths;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Comments and text nodes are not properties, and plots is left out as a whole.
        if (child.type() != pugi::node_element || QLatin1String(child.name()) == "plots")
            continue;
        // A child with element children is a group and gives one path per leaf instead of its own
        // name; a child without any is a property itself.
        bool group = false;
        for (pugi::xml_node leaf = child.first_child(); leaf; leaf = leaf.next_sibling())
            if (leaf.type() == pugi::node_element) {
                group = true;
                paths << QString::fromUtf8(child.name()) + QLatin1Char('/') +
                             QString::fromUtf8(leaf.name());
            }
        if (!group)
            paths << QString::fromUtf8(child.name());
    }
    return paths;
}
} // namespace

// An element that names only its kind is built, refreshed and drawn: the document then holds a
// node for every property of the kind's table, and for nothing else. So the table lists exactly
// what the program reads.
TEST_F(PropertyTableTest, TheTableListsExactlyThePropertiesEachKindReads) {
    // For each kind, an element with no properties sits beside a display element; painting makes
    // the theme read, and so append, every property it uses, and those node paths must equal the
    // kind's table entries placed as child nodes.
    for (const char* kind : {"TEXT", "IMAGE", "GRAPH", "SHAPE", "PROGRESS"}) {
        LoadElements("<element name=\"main\" kind=\"DISPLAY\"/><element name=\"E\" kind=\"" +
                         QByteArray(kind) + "\"/>",
                     QString::fromLatin1(kind));
        TImageCanvas canvas;
        theme->Composition().Paint(&canvas);
        QSet<QString> expected;
        // Entries with another place are not child nodes, so they are not expected here.
        for (const TProperty* p : PropertiesOf(QString::fromLatin1(kind)))
            if (p->Place == TPropertyPlace::Child)
                expected << PathText(*p);
        // Item(1) is the element under test, after the display element at Item(0).
        EXPECT_EQ(PropertyNodes(theme->Elements().Item(1).Node()), expected) << kind;
    }
    // The display element: read by the window (with a colour key, so its colour is read too),
    // by the refresh (the tray hint) and by the paint (the background).
    LoadElements("<element name=\"main\" kind=\"DISPLAY\"><dotransparency>1</dotransparency>"
                 "</element>",
                 QStringLiteral("DISPLAY"));
    // Reading the display settings together with the paint covers every display property, so the
    // whole display table is expected, whatever the place.
    ReadDisplaySettings(theme->Elements().Item(0));
    TImageCanvas canvas;
    theme->Composition().Paint(&canvas);
    QSet<QString> expected;
    for (const TProperty* p : PropertiesOf(QStringLiteral("DISPLAY")))
        expected << PathText(*p);
    EXPECT_EQ(PropertyNodes(theme->Elements().Item(0).Node()), expected);
}

// Every table entry needs an editor control name longer than one character, a default and an
// editor default that convert by its type, and a kind whose table lists it. The entries cover
// exactly six kinds, and an unknown kind gets an empty table.
TEST(PropertyTable, EveryPropertyHasItsEditorControlAndReadableDefaults) {
    QSet<QString> kinds;
    for (const TProperty* p : AllProperties()) {
        const QString where = QString::fromLatin1(p->Kind) + QLatin1Char(' ') + PathText(*p);
        kinds << QString::fromLatin1(p->Kind);
        ASSERT_NE(p->Control, nullptr) << where.toStdString();
        EXPECT_GT(qstrlen(p->Control), 1u) << where.toStdString();
        // Only typed properties are converted; other types accept any text.
        for (const char* value : {p->Default, p->EditorDefault}) {
            const QString text = QString::fromLatin1(value);
            switch (p->Type) {
            case TPropertyType::Integer:
            case TPropertyType::Colour:
                EXPECT_NO_THROW(ToInteger(text)) << where.toStdString();
                break;
            case TPropertyType::Real:
                EXPECT_NO_THROW(ToReal(text)) << where.toStdString();
                break;
            case TPropertyType::Boolean:
            case TPropertyType::LenientBoolean:
                EXPECT_NO_THROW(ToBoolean(text)) << where.toStdString();
                break;
            default:
                break;
            }
        }
        // The table for the entry's kind must hold entries of that kind, checked through its first
        // entry.
        EXPECT_STREQ(PropertiesOf(QString::fromLatin1(p->Kind)).front()->Kind, p->Kind);
    }
    EXPECT_EQ(kinds, (QSet<QString>{"TEXT", "IMAGE", "GRAPH", "SHAPE", "PROGRESS", "DISPLAY"}));
    EXPECT_TRUE(PropertiesOf(QStringLiteral("NONE")).empty());
}

// The typed readers return the table default when the node is missing, and they add the missing
// node, empty.
TEST(PropertyTable, ReadingByTheTableFollowsTheReadingRule) {
    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("element");
    EXPECT_EQ(ReadInteger(element, Props::TextFontSize), 8);
    EXPECT_EQ(ReadText(element, Props::TextFontName), QStringLiteral("Tahoma"));
    EXPECT_TRUE(ReadBoolean(element, Props::GraphAutoScale));
    EXPECT_DOUBLE_EQ(ReadReal(element, Props::GraphScaleSize), 10.0);
    // Reading appended the nodes, empty.
    EXPECT_TRUE(element.child("font").child("size"));
    EXPECT_TRUE(element.child("autoscale"));

    ThemeProperty::SetText(element, Props::TextBold.Path, QStringLiteral("maybe"));
    // TextBold is lenient, so unreadable text reads false; GraphAutoScale is strict and throws
    // EConvertError on the same text.
    EXPECT_FALSE(ReadBoolean(element, Props::TextBold)); // lenient
    ThemeProperty::SetText(element, Props::GraphAutoScale.Path, QStringLiteral("maybe"));
    EXPECT_THROW(ReadBoolean(element, Props::GraphAutoScale), EConvertError);
}

// Peek returns the node text, or the given default (empty when none is given), and never adds
// nodes, unlike the typed readers.
TEST(ThemeProperty, PeekReadsWithoutAddingNodes) {
    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("element");
    element.append_child("font").append_child("size").text().set("12");
    EXPECT_EQ(ThemeProperty::Peek(element, {"font", "size"}), QStringLiteral("12"));
    EXPECT_EQ(ThemeProperty::Peek(element, {"font", "name"}, QStringLiteral("Tahoma")),
              QStringLiteral("Tahoma"));
    EXPECT_EQ(ThemeProperty::Peek(element, {"value"}), QString());
    EXPECT_FALSE(element.child("value"));
    EXPECT_FALSE(element.child("font").child("name"));
}

// Text joins all text and CDATA of a node and skips comments; a node holding only a comment counts
// as empty and gives the default.
TEST(ThemeProperty, APropertyIsAllTheTextOfItsNode) {
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string("<element><value>a<!--c-->b</value><path><![CDATA[x]]> y</path>"
                        "<empty><!--only a comment--></empty></element>",
                        pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata));
    const pugi::xml_node element = doc.child("element");
    EXPECT_EQ(ThemeProperty::Text(element, {"value"}), QStringLiteral("ab"));
    EXPECT_EQ(ThemeProperty::Text(element, {"path"}), QStringLiteral("x y"));
    EXPECT_EQ(ThemeProperty::Text(element, {"empty"}, QStringLiteral("def")),
              QStringLiteral("def"));
}
