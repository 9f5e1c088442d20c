/*
 * Checks how a theme document turns into an element list with components, and how editing keeps
 * that list and the XML nodes in step. Loading is checked for the defaults it fills in, for how it
 * reads odd text values, and for stopping at the first value it cannot convert. Add, duplicate,
 * delete, move, rename and resize are then checked against both orders: Names() reads the list and
 * DocumentNames() reads the element nodes in document order. The same fixture theme gets change
 * handlers and canvases, so edits can be counted as reports and repaints.
 */
#include "components/ComponentFactory.h"
#include "components/ThemeGraph.h"
#include "components/ThemeProgress.h"
#include "components/ThemeShape.h"
#include "components/ThemeText.h"
#include "core/theme/ThemeFixture.h"
#include "support/ScriptedInterfaceTable.h"
#include "usage/DataMine.h"

#include <functional>
#include <vector>

using DocumentTest = ThemeTest;

// A bare TEXT element must come out with every default below, because the element carries no
// attributes or children to read.
TEST_F(DocumentTest, TextElementGetsDefaultsAndItsPropertyNodesOnSave) {
    LoadElements("<element name=\"T\" kind=\"TEXT\"/>\n");
    ASSERT_EQ(theme->Elements().Count(), 1);
    auto* text = dynamic_cast<TThemeText*>(theme->Elements().Item(0).Component());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->X, 0);
    EXPECT_EQ(text->Y, 0);
    EXPECT_EQ(text->Width, 100);
    EXPECT_EQ(text->Height, 100);
    EXPECT_EQ(text->Font.Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(text->Font.Size, 8);
    EXPECT_EQ(text->Font.Colour, 16777215);
    EXPECT_FALSE(text->Font.Bold || text->Font.Italic || text->Font.Underline);
    EXPECT_EQ(text->Justify, 0);
    EXPECT_EQ(text->LineSpace, 1.0);

    // LoadElements used the default name "T", so the save writes back into the same file that
    // Saved("T") then reads.
    theme->SaveTheme();
    const auto doc = ParseThemeDocument(Saved(QStringLiteral("T")).toUtf8());
    ASSERT_TRUE(doc);
    const pugi::xml_node element = doc->Xml.child("theme").child("element");
    for (const char* name : {"value", "linespace", "font"})
        EXPECT_TRUE(element.child(name)) << name;
    for (const char* name :
         {"name", "size", "colour", "isbold", "isitalic", "isunderline", "justify"})
        EXPECT_TRUE(element.child("font").child(name)) << name;
    // The component reports the font name "Tahoma", yet the saved node is empty, so that default
    // lives only in the component and is not written into the document.
    EXPECT_STREQ(element.child("font").child_value("name"), ""); // appended empty
}

// These kinds are written in lower and mixed case and still get components, although
// CreateComponent rejects "text" at the end of this file.
TEST_F(DocumentTest, GraphProgressAndShapeDefaults) {
    LoadElements("<element name=\"G\" kind=\"graph\"/><element name=\"P\" kind=\"Progress\"/>"
                 "<element name=\"S\" kind=\"SHAPE\"/>");
    auto* graph = dynamic_cast<TThemeGraph*>(theme->Elements().Item(0).Component());
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->AutoScale);
    EXPECT_EQ(graph->ScaleSize, 10);
    EXPECT_EQ(graph->BufferSize, 60);
    EXPECT_TRUE(graph->Antialias);
    EXPECT_EQ(graph->Opacity, 100);
    EXPECT_FALSE(graph->ShowScale);
    EXPECT_EQ(graph->BackgroundColour, 16777215);
    EXPECT_FALSE(graph->BackgroundTransparent);
    EXPECT_EQ(graph->BorderColour, 0);
    EXPECT_EQ(graph->BorderThickness, 1);
    EXPECT_EQ(graph->BorderStyle, TPenStyle::Solid);
    EXPECT_EQ(graph->PlotCount(), 0);

    auto* progress = dynamic_cast<TThemeProgress*>(theme->Elements().Item(1).Component());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->ProgressColour, 16777215);
    EXPECT_FALSE(progress->Vertical);
    EXPECT_FALSE(progress->ShowPercentage);
    EXPECT_EQ(progress->Alignment, TThemeProgress::TAlignment::Centre);
    EXPECT_EQ(progress->BorderThickness, 1);

    auto* shape = dynamic_cast<TThemeShape*>(theme->Elements().Item(2).Component());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Style, 0);
    EXPECT_EQ(shape->BackgroundColour, 16777215);
    EXPECT_EQ(shape->BorderThickness, 1);
}

// Each value here is spelt in a way the reader must tolerate: upper-case FALSE, 0 and 2 used as
// booleans, an out-of-byte opacity, a number padded with spaces and unusual style codes.
TEST_F(DocumentTest, ValueEncodings) {
    LoadElements("<element name=\"A\" kind=\"SHAPE\"><border><style>7</style></border>"
                 "<background><style>2</style></background></element>"
                 "<element name=\"B\" kind=\"GRAPH\"><autoscale>FALSE</autoscale>"
                 "<antialias>0</antialias><showscale>2</showscale><opacity>300</opacity>"
                 "<scalesize> 12.5 </scalesize><border><style>1</style></border></element>"
                 "<element name=\"C\" kind=\"TEXT\"><font><isbold>yes</isbold>"
                 "<isitalic>True</isitalic></font></element>"
                 "<element/><element name=\"D\" kind=\"CLOCK\"/>");
    auto* shape = dynamic_cast<TThemeShape*>(theme->Elements().Item(0).Component());
    EXPECT_EQ(shape->BorderStyle, TPenStyle::Solid); // 7 is solid
    EXPECT_FALSE(shape->BackgroundTransparent);      // 2 fills
    auto* graph = dynamic_cast<TThemeGraph*>(theme->Elements().Item(1).Component());
    EXPECT_FALSE(graph->AutoScale);
    EXPECT_FALSE(graph->Antialias);
    EXPECT_TRUE(graph->ShowScale);
    // Only the low byte is kept: 300 is 0x12C, so the opacity becomes 0x2C, which is 44.
    EXPECT_EQ(graph->Opacity, 300 & 0xFF);
    EXPECT_EQ(graph->ScaleSize, 12.5);
    EXPECT_EQ(graph->BorderStyle, TPenStyle::Dash);
    auto* text = dynamic_cast<TThemeText*>(theme->Elements().Item(2).Component());
    // "yes" reads as false and raises nothing for a font flag, while "maybe" for autoscale raises
    // a conversion error in the next test, so the two fields are read differently.
    EXPECT_FALSE(text->Font.Bold); // lenient
    EXPECT_TRUE(text->Font.Italic);
    // No attributes at all, and an unknown kind: kept, without a component.
    ASSERT_EQ(theme->Elements().Count(), 5);
    // An element with no attributes has an empty kind and no component, and the CLOCK element
    // after it has a kind but no component; both still count in the list.
    EXPECT_EQ(theme->Elements().Item(3).Component(), nullptr);
    EXPECT_EQ(theme->Elements().Item(3).Kind(), QString());
    EXPECT_EQ(theme->Elements().Item(4).Component(), nullptr);
}

// Every case puts one bad element between First and Last, so the test can see where loading
// stopped.
TEST_F(DocumentTest, ConversionErrorKeepsTheElementsBeforeIt) {
    struct Case {
        const char* element;
        const char* message;
    } const cases[] = {
        {"<element name=\"Bad\" kind=\"TEXT\" x=\"\"/>", "'' is not a valid integer value"},
        {"<element name=\"Bad\" kind=\"TEXT\" width=\"wide\"/>", "'wide' is not a valid integer"},
        {"<element name=\"Bad\" kind=\"TEXT\"><font><size>big</size></font></element>",
         "'big' is not a valid integer"},
        {"<element name=\"Bad\" kind=\"GRAPH\"><autoscale>maybe</autoscale></element>",
         "'maybe' is not a valid boolean"},
        {"<element name=\"Bad\" kind=\"TEXT\"><linespace>wide</linespace></element>",
         "'wide' is not a valid floating point"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes its own theme folder (C0, C1, …) instead of overwriting the previous
        // file.
        const QString name = QStringLiteral("C%1").arg(n++);
        const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><theme>"
                                          "<element name=\"First\" kind=\"SHAPE\"/>") +
                               c.element + "<element name=\"Last\" kind=\"SHAPE\"/></theme>";
        try {
            // LoadTheme must throw here, so reaching the next line means the bad value was
            // accepted.
            theme->LoadTheme(WriteTheme(name, xml));
            ADD_FAILURE() << "no conversion error for " << c.element;
        } catch (const EConvertError& error) {
            // Only the start of the message is compared, so text that follows the quoted value and
            // type may vary.
            EXPECT_TRUE(error.Message().startsWith(QString::fromUtf8(c.message)))
                << error.Message().toStdString();
        }
        // After the throw the list holds First only: the elements read before the error remain,
        // and Last is never reached.
        EXPECT_EQ(Names(), QStringList{QStringLiteral("First")}) << c.element;
    }
}

// New elements are named by kind plus the lowest free number, as the re-add after the delete
// shows.
TEST_F(DocumentTest, AddElementNamesByKindAndNumber) {
    LoadElements("");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(theme->AddElement(QStringLiteral("GRAPH")), nullptr);
    EXPECT_EQ(Names(), (QStringList{"GRAPH1", "GRAPH2", "GRAPH3"}));
    // The name is matched ignoring case, so "graph2" deletes GRAPH2, and the second call returns
    // false because nothing is left to delete.
    EXPECT_TRUE(theme->DeleteElement(QStringLiteral("graph2")));
    EXPECT_FALSE(theme->DeleteElement(QStringLiteral("GRAPH2")));
    EXPECT_EQ(DocumentNames(), (QStringList{"GRAPH1", "GRAPH3"}));
    TThemeElement* added = theme->AddElement(QStringLiteral("GRAPH"));
    // The freed number 2 is reused even though GRAPH3 already exists.
    EXPECT_EQ(added->Name(), QStringLiteral("GRAPH2"));
    EXPECT_EQ(added->X(), 0);
    // The component defaults to x 0, but no width attribute is written, so an added node stays
    // bare until it is edited.
    EXPECT_FALSE(added->Node().attribute("width"));
    // The node goes after the elements the list already holds.
    EXPECT_EQ(DocumentNames(), (QStringList{"GRAPH1", "GRAPH3", "GRAPH2"}));
}

// Each copy is numbered after the copies already made, and an unknown name adds nothing, leaving
// four elements.
TEST_F(DocumentTest, DuplicateElementNamesCopiesAndPlacesTheNodeBeforeTheLast) {
    LoadElements("<element name=\"CPU\" kind=\"SHAPE\" x=\"5\" width=\"30\"/>"
                 "<element name=\"Last\" kind=\"SHAPE\"/>");
    theme->DuplicateElement(QStringLiteral("CPU"));
    theme->DuplicateElement(QStringLiteral("CPU"));
    theme->DuplicateElement(QStringLiteral("Nobody"));
    // In the list the copies are appended after Last, while their nodes go in just before the last
    // element node.
    EXPECT_EQ(Names(), (QStringList{"CPU", "Last", "CPU (Copy 1)", "CPU (Copy 2)"}));
    EXPECT_EQ(DocumentNames(), (QStringList{"CPU", "CPU (Copy 1)", "CPU (Copy 2)", "Last"}));
    TThemeElement& copy = theme->Elements().Item(2);
    EXPECT_EQ(copy.X(), 5);
    EXPECT_EQ(copy.Width(), 30);
    // The copy holds its own node, cloned with x and width, so editing it leaves the original's
    // node alone.
    EXPECT_NE(copy.Node(), theme->Elements().Item(0).Node());
}

// The file puts A before main and has a comment and an unknown <other/> node between the elements.
TEST_F(DocumentTest, MoveElementKeepsMainFirstAndRewritesTheOrder) {
    LoadElements("<element name=\"A\" kind=\"SHAPE\"/>\n<!-- note -->\n"
                 "<element name=\"main\" kind=\"DISPLAY\"/>\n<other/>\n"
                 "<element name=\"B\" kind=\"SHAPE\"/>\n");
    // Offset -1 on the element at index 1 (after main moved to the front): nothing but a repaint.
    theme->MoveElement(QStringLiteral("A"), -1);
    // Loading already moved main to the front, so A sits at index 1, and moving it up would put it
    // ahead of main.
    EXPECT_EQ(Names(), (QStringList{"main", "A", "B"}));
    theme->MoveElement(QStringLiteral("B"), -1);
    EXPECT_EQ(Names(), (QStringList{"main", "B", "A"}));
    // The document order follows the list after a real move.
    EXPECT_EQ(DocumentNames(), (QStringList{"main", "B", "A"}));
    const pugi::xml_node root = theme->Document()->Xml.child("theme");
    // The move rebuilt the root from the list: the comment and <other/> are gone, and only the
    // three element nodes are left.
    EXPECT_FALSE(root.child("other"));
    int children = 0;
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        ++children;
    EXPECT_EQ(children, 3);
    // A is already last, and an offset that reaches past the end leaves the order as it is.
    theme->MoveElement(QStringLiteral("A"), 5);
    EXPECT_EQ(Names(), (QStringList{"main", "B", "A"}));
    // Elements keep their nodes across the move.
    EXPECT_EQ(theme->Elements().Find(QStringLiteral("A"))->Node().attribute("kind").value(),
              std::string("SHAPE"));
}

// Renaming to the exact current name is accepted as a no-op. A name that matches any element
// ignoring case is refused, including the element's own name in another case.
TEST_F(DocumentTest, SetNameRefusesNamesInUseIgnoringCase) {
    LoadElements("<element name=\"Clock\" kind=\"TEXT\"/><element name=\"Date\" kind=\"TEXT\"/>");
    TThemeElement& clock = theme->Elements().Item(0);
    EXPECT_TRUE(clock.SetName(QStringLiteral("Clock")));
    EXPECT_FALSE(clock.SetName(QStringLiteral("clock")));
    EXPECT_FALSE(clock.SetName(QStringLiteral("DATE")));
    EXPECT_EQ(clock.Name(), QStringLiteral("Clock"));
    EXPECT_TRUE(clock.SetName(QStringLiteral("Time")));
    EXPECT_EQ(clock.Name(), QStringLiteral("Time"));
    // Exists also ignores case, so "TIME" finds the renamed element.
    EXPECT_TRUE(theme->Elements().Exists(QStringLiteral("TIME")));
}

// Both ends are checked, index 1 past a one-element list and -1, and each throws the same
// exception type.
TEST_F(DocumentTest, ItemPastTheEndRaises) {
    LoadElements("<element name=\"A\"/>");
    EXPECT_NO_THROW(theme->Elements().Item(0));
    try {
        theme->Elements().Item(1);
        FAIL();
    } catch (const EIndexOutOfBounds& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Element index is out of bounds"));
    }
    EXPECT_THROW(theme->Elements().Item(-1), EIndexOutOfBounds);
}

TEST_F(DocumentTest, PositionAndSizeGoIntoTheNodeAndTheComponent) {
    // The display target must be set before loading, because the settings of main are applied
    // during the load.
    FakeDisplay display;
    theme->SetDisplayTarget(&display);
    LoadElements("<element name=\"main\" kind=\"DISPLAY\"/><element name=\"S\" kind=\"SHAPE\"/>");
    // Only the DISPLAY element named main is handed to the window, not the shape.
    EXPECT_EQ(display.applied, QStringList{QStringLiteral("main")});
    TThemeElement& shape = theme->Elements().Item(1);
    shape.SetX(7);
    shape.SetWidth(40);
    EXPECT_EQ(shape.Component()->X, 7);
    EXPECT_EQ(shape.Component()->Width, 40);
    // The new width is stored as the attribute text "40" in the node as well as in the component.
    EXPECT_STREQ(shape.Node().attribute("width").value(), "40");
    theme->Elements().Item(0).SetHeight(321);
    // Height set on main is passed on to the window through SetDisplayHeight.
    EXPECT_EQ(display.height, 321);
}

TEST_F(DocumentTest, DisplaySettingsUseTheWindowDefaults) {
    LoadElements("<element name=\"main\" kind=\"DISPLAY\"/>"
                 "<element name=\"other\" kind=\"DISPLAY\" width=\"50\"><colour>-1</colour>"
                 "<dotransparency>true</dotransparency><opacity>40</opacity>"
                 "<usevistaglass>1</usevistaglass><style>0</style></element>");
    // The 200 by 300 size read here is the window default and differs from the element's own
    // default width checked two lines below.
    const TDisplayElementSettings main = ReadDisplaySettings(theme->Elements().Item(0));
    EXPECT_EQ(main.Width, 200);
    EXPECT_EQ(main.Height, 300);
    EXPECT_EQ(main.Colour, 16777215);
    EXPECT_EQ(main.Opacity, 100);
    EXPECT_FALSE(main.UseVistaGlass);
    EXPECT_FALSE(main.DoTransparency);
    EXPECT_EQ(main.TransparentColour, 16711935);
    EXPECT_EQ(main.Style, 2);
    EXPECT_EQ(theme->Elements().Item(0).Width(), 100); // the element's own accessor: 100
    const TDisplayElementSettings other = ReadDisplaySettings(theme->Elements().Item(1));
    EXPECT_EQ(other.Width, 50);
    // A colour of -1 is kept as read and is not replaced by the default.
    EXPECT_EQ(other.Colour, -1);
    EXPECT_EQ(other.Opacity, 40);
    EXPECT_TRUE(other.UseVistaGlass);
    EXPECT_TRUE(other.DoTransparency);
    EXPECT_EQ(other.Style, 0);
}

// The designer and the display follow the document through the change reports: every edit is
// reported within the operation that made it, and the display is drawn again at once.
TEST_F(DocumentTest, EveryEditIsReportedAndDrawnAtOnce) {
    // The main element is sized 40 by 30 so the canvas has something to paint on each edit.
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"40\" height=\"30\"/>"
                 "<element name=\"A\" kind=\"SHAPE\"/>");
    TImageCanvas canvas;
    theme->Composition().AddCanvas(&canvas);
    std::vector<TThemeChange::Kind> heard;
    // Added and changed reports must carry the element they concern, which the handler checks as
    // each one arrives.
    const int handler = theme->AddChangeHandler([&](const TThemeChange& change) {
        heard.push_back(change.What);
        if (change.What == TThemeChange::ElementAdded ||
            change.What == TThemeChange::ElementChanged) {
            EXPECT_NE(change.Element, nullptr);
        }
    });
    struct Step {
        const char* what;
        std::function<void()> edit;
        TThemeChange::Kind change;
    } const steps[] = {
        {"add", [&] { theme->AddElement(QStringLiteral("TEXT")); }, TThemeChange::ElementAdded},
        {"move", [&] { theme->Elements().Find(QStringLiteral("A"))->SetX(5); },
         TThemeChange::ElementChanged},
        {"size", [&] { theme->Elements().Find(QStringLiteral("A"))->SetHeight(7); },
         TThemeChange::ElementChanged},
        {"rename",
         [&] { theme->Elements().Find(QStringLiteral("A"))->SetName(QStringLiteral("B")); },
         TThemeChange::ElementChanged},
        {"duplicate", [&] { theme->DuplicateElement(QStringLiteral("B")); },
         TThemeChange::ElementAdded},
        {"reorder", [&] { theme->MoveElement(QStringLiteral("B"), 1); },
         TThemeChange::ElementsReordered},
        {"delete", [&] { theme->DeleteElement(QStringLiteral("B")); },
         TThemeChange::ElementRemoved},
        {"rebuild", [&] { theme->BuildTheme(); }, TThemeChange::Built},
    };
    for (const Step& step : steps) {
        heard.clear();
        const int paints = canvas.Paints();
        step.edit();
        // Each edit must produce exactly one report of the expected kind, with nothing extra
        // before or after it.
        EXPECT_EQ(heard, std::vector<TThemeChange::Kind>{step.change}) << step.what;
        // The paint count is taken before the edit, so exactly one repaint must follow each edit.
        EXPECT_EQ(canvas.Paints(), paints + 1) << step.what;
    }
    // Once the handler is removed, a later add must reach nobody, so removal takes effect at once.
    theme->RemoveChangeHandler(handler);
    heard.clear();
    theme->AddElement(QStringLiteral("TEXT"));
    EXPECT_TRUE(heard.empty());
    theme->Composition().RemoveCanvas(&canvas);
}

// The factory matches the kind as written: upper-case names of drawn kinds give components, while
// DISPLAY, an empty kind, an unknown kind and lower-case "text" give none.
TEST(ComponentFactory, EachDrawnKindHasItsComponent) {
    EXPECT_NE(dynamic_cast<TThemeText*>(CreateComponent(QStringLiteral("TEXT")).get()), nullptr);
    EXPECT_NE(dynamic_cast<TThemeGraph*>(CreateComponent(QStringLiteral("GRAPH")).get()), nullptr);
    EXPECT_NE(dynamic_cast<TThemeShape*>(CreateComponent(QStringLiteral("SHAPE")).get()), nullptr);
    EXPECT_NE(dynamic_cast<TThemeProgress*>(CreateComponent(QStringLiteral("PROGRESS")).get()),
              nullptr);
    // IMAGE only has to produce some component; its type is not checked.
    EXPECT_NE(CreateComponent(QStringLiteral("IMAGE")), nullptr);
    for (const char* none : {"DISPLAY", "", "BUTTON", "text"})
        EXPECT_EQ(CreateComponent(QString::fromLatin1(none)), nullptr) << none;
}

// The settings file names the active adapter, and the scripted interface table provides a row
// whose name the expander resolves.
TEST_F(DocumentTest, DataItemsOfAThemeKnowItsFolderAndTheDataMine) {
    ScriptedInterfaceTable table;
    table.rows = {ScriptedInterfaceTable::Row(2, QStringLiteral("eth0"), 0x5E, 0, 0, 100000000)};
    env.WriteFile(QStringLiteral("config.ini"),
                  "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-1A-2B-3C-4D-5E\n");
    env.OpenSettingsFile();
    // This theme gets a data mine, unlike the fixture theme, which was created without one.
    TTheme withMine(&env.CreateDataMine());
    withMine.LoadTheme(WriteTheme(QStringLiteral("Mine"), "<theme/>"));
    // %THEME:Path% is matched ignoring case and expands to the theme's folder under the data path,
    // with a trailing slash.
    EXPECT_EQ(withMine.Expander().Expand(QStringLiteral("%THEME:Path%\\x.bmp on %Adapter:Name%")),
              env.DataPath() + QStringLiteral("Themes/Mine/\\x.bmp on eth0"));
    // Without a data mine only the folder is known.
    EXPECT_EQ(theme->Expander().Expand(QStringLiteral("%Theme:Path% %Adapter:Name%")),
              QStringLiteral(" %Adapter:Name")); // a "%" ending the text goes
}

// A plot's colour is read when the graph is drawn: one that is not a number is drawn white and
// fails nothing, neither the build nor the paint.
TEST_F(DocumentTest, APlotColourThatIsNoNumberFailsNothing) {
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"20\" height=\"10\"/>"
                 "<element name=\"G\" kind=\"GRAPH\" width=\"20\" height=\"10\">"
                 "<background><style>1</style></background><border><style>3</style></border>"
                 "<scalesize>1</scalesize><autoscale>false</autoscale><buffersize>2</buffersize>"
                 "<antialias>false</antialias><plots><plot value=\"5\" colour=\"red\"/></plots>"
                 "</element>");
    // The load succeeds, so the plot colour "red" is not converted while the document is built.
    ASSERT_EQ(Names(), (QStringList{"main", "G"}));
    TImageCanvas canvas;
    // Refresh draws the graph, which is where the colour is first read.
    EXPECT_NO_THROW(theme->Composition().Refresh());
    // Paint draws straight onto a canvas that was never added to the composition.
    theme->Composition().Paint(&canvas);
    // The bottom-right pixel lies inside the 20 by 10 graph and must be opaque white.
    EXPECT_EQ(canvas.Image().pixel(19, 9), 0xFFFFFFFFu);
}
