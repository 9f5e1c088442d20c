/*
 * Tests the theme library (copying defaults into an absent library, listing, creating, name checks
 * and deleting), loading and saving theme documents, and painting through the theme's composition.
 * LibraryTest and CompositionTest are aliases of the ThemeTest fixture, which supplies env, the
 * shared theme object and helpers such as WriteTheme, LoadElements and Names. Many tests load
 * several documents into the one theme object in turn, so what a later step expects depends on
 * which document was loaded last and whether it was accepted. Limits such as kMaxThemeFileSize,
 * kMaxThemeElements, TBitmap32::kMaxSide and TGraphPlot::kMaxCapacity are taken from the code
 * under test, not restated here.
 */
#include "components/ThemeGraph.h"
#include "core/theme/ThemeFixture.h"

#include "raster/Bitmap32.h"
#include <sys/stat.h>

#include <QFile>

using LibraryTest = ThemeTest;
using CompositionTest = ThemeTest;

TEST(ThemeLibrary, InstallsTheDefaultsOnlyIntoAnAbsentLibrary) {
    TestEnvironment env;
    QDir().mkpath(env.ProgramPath() + QStringLiteral("Defaults/Themes/Plain/pictures"));
    QFile file(env.ProgramPath() + QStringLiteral("Defaults/Themes/Plain/pictures/a.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Only the constructor runs here. Building a TTheme when Themes is absent copies the whole
    // Defaults/Themes tree, subfolders included, raises no message and leaves no Themes.partial
    // folder behind.
    TTheme first;
    EXPECT_EQ(env.ReadFile(QStringLiteral("Themes/Plain/pictures/a.png")), QByteArray("x"));
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Themes.partial")));

    // An existing library, even an empty one, is left alone.
    QDir(env.DataPath() + QStringLiteral("Themes")).removeRecursively();
    // The folder now exists but is empty, while Plain still sits in Defaults. The empty list
    // therefore shows that the folder's presence, not its contents, decides whether defaults are
    // copied.
    QDir().mkpath(env.DataPath() + QStringLiteral("Themes"));
    TTheme second;
    EXPECT_TRUE(second.Library().ListThemes().isEmpty());
}

TEST(ThemeLibrary, ReportsDefaultsThatCannotBeCopied) {
    // The copy fails because Defaults is absent, and the constructor alone raises exactly one
    // warning.
    TestEnvironment env; // the program folder holds no defaults
    TTheme theme;
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.messages.messages[0].caption, QStringLiteral("Could not copy themes"));
    EXPECT_EQ(env.messages.messages[0].text,
              QStringLiteral("Meterlyn was unable to copy a set of default themes into its themes "
                             "directory. The application may not be installed correctly"));
    EXPECT_EQ(env.messages.messages[0].icon, MessageIcon::Warning);
}

// The order is alphabetical ignoring case: a plain byte order would put "Beta" before "alpha". The
// ".hidden" folder and the loose file.xml are both left out.
TEST_F(LibraryTest, ListsFoldersButNotDotFoldersOrFiles) {
    WriteTheme(QStringLiteral("Beta"), "<theme/>");
    WriteTheme(QStringLiteral("alpha"), "<theme/>");
    QDir().mkpath(env.DataPath() + QStringLiteral("Themes/.hidden"));
    env.WriteFile(QStringLiteral("Themes/file.xml"), "x");
    EXPECT_EQ(theme->Library().ListThemes(), (QStringList{"alpha", "Beta"}));
}

// CreateTheme writes only a three-line skeleton to disk but holds a main DISPLAY element in
// memory. That element reaches the file only at SaveTheme, which the reload below checks.
TEST_F(LibraryTest, CreateThemeWritesThreeLinesAndAddsMain) {
    theme->CreateTheme(QStringLiteral("My Theme 2"));
    EXPECT_EQ(env.ReadFile(QStringLiteral("Themes/My Theme 2/repositary.xml")),
              QByteArray("<?xml version=\"1.0\"?>\n<theme>\n</theme>\n"));
    ASSERT_EQ(theme->Elements().Count(), 1);
    EXPECT_EQ(theme->Elements().Item(0).Name(), QStringLiteral("main"));
    EXPECT_EQ(theme->Elements().Item(0).Kind(), QStringLiteral("DISPLAY"));
    EXPECT_EQ(theme->ThemeFolder(), env.DataPath() + QStringLiteral("Themes/My Theme 2/"));
    theme->SaveTheme();
    const auto doc = LoadThemeDocument(ThemeFile(QStringLiteral("My Theme 2")));
    ASSERT_TRUE(doc);
    const pugi::xml_node main = doc->Xml.child("theme").child("element");
    EXPECT_STREQ(main.attribute("name").value(), "main");
    EXPECT_STREQ(main.attribute("kind").value(), "DISPLAY");
    EXPECT_FALSE(main.next_sibling("element"));
    // Creating a name that exists, or one holding "..", throws EInOutError rather than overwriting
    // or leaving the library.
    EXPECT_THROW(theme->CreateTheme(QStringLiteral("My Theme 2")), EInOutError);
    EXPECT_THROW(theme->CreateTheme(QStringLiteral("../escape")), EInOutError);
}

// Each case is run through both CheckThemeName and AcceptThemeName. The boundary is 48 characters
// accepted and 49 refused. A hyphen counts as special, while spaces and digits do not, as "My
// Theme 2" shows.
TEST_F(LibraryTest, ThemeNameChecks) {
    WriteTheme(QStringLiteral("Taken"), "<theme/>");
    struct Case {
        QString name;
        TThemeNameCheck result;
        const char* caption;
        const char* text;
    } const cases[] = {
        {QString(), TThemeNameCheck::Empty, nullptr, nullptr},
        {QString(49, QLatin1Char('a')), TThemeNameCheck::TooLong, "Name Too Long",
         "Theme names cannot exceed 48 characters in length"},
        {QString(48, QLatin1Char('a')), TThemeNameCheck::Ok, nullptr, nullptr},
        {QStringLiteral("My-Theme"), TThemeNameCheck::InvalidCharacters, "Invalid Name",
         "Theme names cannot contain special characters"},
        {QStringLiteral("../x"), TThemeNameCheck::InvalidCharacters, "Invalid Name", nullptr},
        {QStringLiteral("Taken"), TThemeNameCheck::Exists, "Invalid Name",
         "A theme by this name already exists"},
        {QStringLiteral("My Theme 2"), TThemeNameCheck::Ok, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Messages are cleared once before both calls. The single-message assertion for refused
        // names therefore also proves that CheckThemeName itself raises nothing and only
        // AcceptThemeName reports.
        env.messages.messages.clear();
        EXPECT_EQ(CheckThemeName(c.name), c.result) << c.name.toStdString();
        EXPECT_EQ(AcceptThemeName(c.name), c.result == TThemeNameCheck::Ok);
        if (!c.caption) {
            EXPECT_TRUE(env.messages.messages.empty());
            continue;
        }
        ASSERT_EQ(env.messages.messages.size(), 1u);
        EXPECT_EQ(env.messages.messages[0].caption, QString::fromUtf8(c.caption));
        // A null text, as for "../x", checks only the caption.
        if (c.text) {
            EXPECT_EQ(env.messages.messages[0].text, QString::fromUtf8(c.text));
        }
    }
}

// After a successful delete, the same name, an empty name and ".." all return false. The surviving
// Themes folder shows that none of them resolved to the library or its parent.
TEST_F(LibraryTest, DeleteThemeRemovesOnlyItsFolder) {
    WriteTheme(QStringLiteral("Old"), "<theme/>");
    EXPECT_TRUE(theme->Library().DeleteTheme(QStringLiteral("Old")));
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Themes/Old")));
    EXPECT_FALSE(theme->Library().DeleteTheme(QStringLiteral("Old")));
    EXPECT_FALSE(theme->Library().DeleteTheme(QString()));
    EXPECT_FALSE(theme->Library().DeleteTheme(QStringLiteral("..")));
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + QStringLiteral("Themes")));
}

TEST_F(LibraryTest, LoadErrorsKeepThePreviousTheme) {
    // "Good" is loaded first so that its document pointer can be compared after each failed load.
    LoadElements("<element name=\"main\" kind=\"DISPLAY\"/>", QStringLiteral("Good"));
    const TThemeDocumentPtr good = theme->Document();
    struct Case {
        const char* name;
        QByteArray xml;
        bool build; // EBuildError instead of ELoadError
    } const cases[] = {
        {"NotXml", "this is not xml", false},
        {"Empty", "", false},
        {"CutOff", "<?xml version=\"1.0\"?><theme><element name=\"a\" kind=\"TE", false},
        {"Huge", "<theme>" + QByteArray(kMaxThemeFileSize, ' ') + "</theme>", false},
        {"NoTheme", "<?xml version=\"1.0\"?><themes><element name=\"x\"/></themes>", true},
    };
    // Case "Huge" is kMaxThemeFileSize bytes of padding plus 15 bytes of tags, so it is just over
    // the size limit. The first four cases fail reading the file and throw ELoadError. NoTheme
    // parses but has a <themes> root, so it fails at build with EBuildError.
    for (const Case& c : cases) {
        const QString path = WriteTheme(QString::fromUtf8(c.name), c.xml);
        try {
            theme->LoadTheme(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const ELoadError& error) {
            EXPECT_FALSE(c.build) << c.name;
            EXPECT_EQ(error.Message(), QStringLiteral("Theme file at '") + path +
                                           QStringLiteral("' could not be loaded because it is "
                                                          "either missing or contains syntax "
                                                          "errors"));
            // A load error leaves the previous document in place, the same pointer.
            EXPECT_EQ(theme->Document(), good);
        } catch (const EBuildError& error) {
            EXPECT_TRUE(c.build) << c.name;
            EXPECT_EQ(error.Message(), QStringLiteral("Theme could not be built because no "
                                                      "<theme> entry point was defined"));
            // A build error comes after the new document was swapped in, yet the element list is
            // still the old one, checked on the next line.
            EXPECT_NE(theme->Document(), good); // the new document is active ...
        }
        EXPECT_EQ(Names(), QStringList{QStringLiteral("main")}); // ... the old elements stay
    }
    // The folder follows NoTheme, the last document accepted, even though its build failed.
    EXPECT_EQ(theme->ThemeFolder(), env.DataPath() + QStringLiteral("Themes/NoTheme/"));
    EXPECT_THROW(theme->LoadTheme(env.DataPath() + QStringLiteral("Themes/Missing/repositary.xml")),
                 ELoadError);
    // Deep nesting is well-formed: it loads, holds no element, and saves without recursion.
    const QByteArray deep = "<theme><element name=\"main\" kind=\"DISPLAY\"/>" +
                            QByteArray("<a>").repeated(200000) +
                            QByteArray("</a>").repeated(200000) + "</theme>";
    // There are 200000 nested levels of an unknown tag. Loading keeps only main, and saving must
    // write the whole tree, so the saved file comes out larger than the input.
    theme->LoadTheme(WriteTheme(QStringLiteral("Deep"), deep));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("main")});
    theme->SaveTheme();
    EXPECT_GT(env.ReadFile(QStringLiteral("Themes/Deep/repositary.xml")).size(), deep.size());
}

TEST_F(LibraryTest, LoadRemovesAmpersandsAndSavesThePreviousTheme) {
    LoadElements("<element name=\"main\" kind=\"DISPLAY\"/>\n<element name=\"T\" kind=\"TEXT\"/>",
                 QStringLiteral("First"));
    const QString second = WriteTheme(QStringLiteral("Second"), "<theme/>");
    QString withAmpersand = second;
    // The '&' goes just before "Second" in the path. LoadTheme strips ampersands, so it opens the
    // plain path, as FileName shows.
    withAmpersand.insert(withAmpersand.indexOf(QStringLiteral("Second")), QLatin1Char('&'));
    theme->LoadTheme(withAmpersand);
    EXPECT_EQ(theme->FileName(), second);
    EXPECT_TRUE(theme->Elements().Count() == 0);
    // The first theme was written back, with the property nodes its build read; the text it
    // held round-trips unchanged.
    const QString saved = Saved(QStringLiteral("First"));
    // The T element given to LoadElements has no linespace child. Its presence in the saved First
    // file shows that loading the next theme saved First, adding the nodes its build read.
    EXPECT_TRUE(saved.contains(QStringLiteral("<linespace"))) << saved.toStdString();
    EXPECT_TRUE(saved.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<theme>\n<element "
                                                "name=\"main\" kind=\"DISPLAY\"")));
    // A path of only ampersands strips to nothing. The call returns without throwing, since
    // nothing catches here, and the current theme is kept.
    theme->LoadTheme(QStringLiteral("&&"));
    EXPECT_EQ(theme->FileName(), second);
}

TEST_F(LibraryTest, SaveKeepsContentAndSkipsAVanishedFile) {
    // The input holds indentation, an XML comment, and text with leading and trailing spaces, a
    // newline and an escaped ampersand. All of it must come back byte for byte.
    const QByteArray xml =
        "<?xml version=\"1.0\"?>\n<theme>\n  <element name=\"main\" kind=\"DISPLAY\">"
        "<colour>0</colour><hintdata/></element>\n  <element name=\"S\" kind=\"SHAPE\">"
        "<style>0</style><background><colour>1</colour><style>0</style>"
        "</background><border><colour>2</colour><thickness>1</thickness>"
        "<style>0</style></border></element>\n  <!-- keep me -->\n"
        "  <element name=\"T\" kind=\"TEXT\"><value>  two\nlines &amp; "
        "more  </value><linespace>1</linespace><font><name>Tahoma</name><size>8"
        "</size><colour>1</colour><isbold>false</isbold><isitalic>false"
        "</isitalic><isunderline>false</isunderline><justify>0</justify>"
        "</font></element>\n</theme>\n";
    theme->LoadTheme(WriteTheme(QStringLiteral("RoundTrip"), xml));
    theme->SaveTheme();
    EXPECT_EQ(QString::fromUtf8(env.ReadFile(QStringLiteral("Themes/RoundTrip/repositary.xml"))),
              QString::fromUtf8(xml));
    // With the file removed, SaveTheme does not recreate it.
    QFile::remove(ThemeFile(QStringLiteral("RoundTrip")));
    theme->SaveTheme();
    EXPECT_FALSE(QFileInfo::exists(ThemeFile(QStringLiteral("RoundTrip"))));
}

TEST_F(CompositionTest, RefreshSetsTheTrayTipFromTheHintElement) {
    FakeDisplay display;
    // FakeDisplay records each tray tip that is set. The hintdata names the TEXT element "Tip",
    // whose %THEME:Path% is expanded to the theme folder.
    theme->SetDisplayTarget(&display);
    LoadElements("<element name=\"main\" kind=\"DISPLAY\"><hintdata>Tip</hintdata></element>"
                 "<element name=\"Tip\" kind=\"TEXT\"><value>Theme in %THEME:Path%</value>"
                 "</element>");
    ASSERT_FALSE(display.hints.isEmpty());
    EXPECT_EQ(display.hints.last(), QStringLiteral("Theme in ") + theme->ThemeFolder());

    // An empty hint, an unknown name and a lowercase "tip" each end with the tray tip "Meterlyn".
    // The theme name "H" plus the hint gives every load its own file.
    for (const QByteArray& hint : {QByteArray(""), QByteArray("Nobody"), QByteArray("tip")}) {
        LoadElements("<element name=\"main\" kind=\"DISPLAY\"><hintdata>" + hint +
                         "</hintdata></element><element name=\"Tip\" kind=\"TEXT\"/>",
                     QStringLiteral("H") + QString::fromUtf8(hint));
        EXPECT_EQ(display.hints.last(), QStringLiteral("Meterlyn")) << hint.constData();
    }
}

TEST_F(CompositionTest, PaintDrawsMainThenTheRestOntoEveryCanvas) {
    // main is listed second yet painted first as the background. The shape covers pixels 2 to 5 on
    // top of it.
    LoadElements("<element name=\"S\" kind=\"SHAPE\" x=\"2\" y=\"2\" width=\"4\" height=\"4\">"
                 "<background><colour>255</colour></background><border><style>3</style></border>"
                 "</element>"
                 "<element name=\"main\" kind=\"DISPLAY\" width=\"10\" height=\"8\">"
                 "<colour>65280</colour></element>");
    TImageCanvas a, b;
    // AddCanvas paints a new canvas once. Adding the same canvas again neither registers nor
    // paints it a second time.
    theme->Composition().AddCanvas(&a);
    theme->Composition().AddCanvas(&b);
    theme->Composition().AddCanvas(&a); // already registered: no second paint
    EXPECT_EQ(a.Paints(), 1);
    theme->Composition().Refresh();
    EXPECT_EQ(a.Paints(), 2);
    EXPECT_EQ(b.Paints(), 2);
    ASSERT_EQ(a.Image().size(), QSize(10, 8));
    // Colour 65280 is 0x00FF00, which is green in either byte order, so the pixel is opaque green.
    EXPECT_EQ(a.Image().pixel(0, 0), 0xFF00FF00u); // main's colour, though listed second
    // Theme colour 255 sits in the low byte and comes out red (0xFFFF0000), so theme colours keep
    // red in the low byte.
    EXPECT_EQ(a.Image().pixel(3, 3), 0xFFFF0000u);
    // With PaintEnabled off, Refresh paints nothing. Paint() with no argument still paints, but
    // only the canvases still registered.
    theme->Composition().PaintEnabled = false;
    theme->Composition().Refresh();
    EXPECT_EQ(a.Paints(), 2);
    theme->Composition().RemoveCanvas(&a);
    theme->Composition().Paint();
    EXPECT_EQ(a.Paints(), 2);
    EXPECT_EQ(b.Paints(), 3);
}

TEST_F(CompositionTest, WithoutMainNothingIsPainted) {
    LoadElements("<element name=\"S\" kind=\"SHAPE\"/>");
    TImageCanvas canvas;
    theme->Composition().AddCanvas(&canvas);
    theme->Composition().Refresh();
    // Without a main element, neither AddCanvas nor Refresh paints.
    EXPECT_EQ(canvas.Paints(), 0);
}

TEST_F(CompositionTest, GlassColourAndGlassSheet) {
    FakeDisplay display;
    display.glassColour = 0xFF204060u;
    theme->SetDisplayTarget(&display);
    // Colour -1 takes the display's glass colour, read again at each paint. With glass on, or with
    // no display target, the background is black.
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"4\" height=\"4\">"
                 "<colour>-1</colour></element>");
    TImageCanvas canvas;
    theme->Composition().Paint(&canvas);
    EXPECT_EQ(canvas.Image().pixel(1, 1), 0xFF204060u);
    display.glassColour = 0xFF102030u; // a new system colour shows at the next paint
    theme->Composition().Paint(&canvas);
    EXPECT_EQ(canvas.Image().pixel(1, 1), 0xFF102030u);
    display.glassOn = true;
    theme->Composition().Paint(&canvas);
    EXPECT_EQ(canvas.Image().pixel(1, 1), 0xFF000000u);
    theme->SetDisplayTarget(nullptr);
    theme->Composition().Paint(&canvas);
    EXPECT_EQ(canvas.Image().pixel(1, 1), 0xFF000000u); // no window: black
}

TEST_F(CompositionTest, GraphsAdvanceOnEveryRefreshEvenWhenNotPainting) {
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"10\" height=\"10\"/>"
                 "<element name=\"G\" kind=\"GRAPH\"><buffersize>5</buffersize><plots>"
                 "<plot value=\"4\"/><plot value=\"seven\"/></plots></element>");
    // Item(1) is G because main is listed first.
    auto* graph = dynamic_cast<TThemeGraph*>(theme->Elements().Item(1).Component());
    ASSERT_NE(graph, nullptr);
    // The build's own refresh put 4 in slot 0. Refresh advances the graph even with painting off,
    // so slot 1 then holds 4. Scale: 4 × 1.1 = 4.4, rounded up to 5.
    EXPECT_EQ(graph->Plot(0).ValueAt(0), 4); // the build's own refresh
    EXPECT_EQ(graph->Plot(0).ValueAt(1), 0);
    theme->Composition().PaintEnabled = false;
    theme->Composition().Refresh();
    EXPECT_EQ(graph->Plot(0).ValueAt(1), 4);
    EXPECT_EQ(graph->Plot(1).ValueAt(0), 0); // a word counts as 0
    EXPECT_EQ(graph->ScaleSize, 5);          // ceil(4 * 1.1)
}

TEST_F(CompositionTest, OversizedAndNegativeSurfacesDoNotFail) {
    // The requested sizes are far beyond the bitmap limits: a 100000-pixel square, a two-billion
    // value buffer, a 1e300 value and a text at x 2147483647 with font size two billion. Paint
    // must clamp rather than fail, and the buffer is clamped to kMaxCapacity.
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"100000\" height=\"100000\"/>"
                 "<element name=\"G\" kind=\"GRAPH\" width=\"100000\" height=\"50\">"
                 "<buffersize>2000000000</buffersize><plots><plot value=\"1e300\"/></plots>"
                 "</element>"
                 "<element name=\"T\" kind=\"TEXT\" x=\"2147483647\" width=\"2147483647\">"
                 "<value>x</value><font><justify>1</justify><size>2000000000</size></font>"
                 "</element>");
    TImageCanvas canvas;
    theme->Composition().Paint(&canvas);
    EXPECT_LE(canvas.Image().width(), TBitmap32::kMaxSide);
    EXPECT_LE(qint64(canvas.Image().width()) * canvas.Image().height(), TBitmap32::kMaxPixels);
    auto* graph = dynamic_cast<TThemeGraph*>(theme->Elements().Item(1).Component());
    EXPECT_EQ(graph->Plot(0).SlotCount(), TGraphPlot::kMaxCapacity);

    // A negative width on main leaves nothing to paint, so no paint is counted.
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"-5\" height=\"20\"/>"
                 "<element name=\"S\" kind=\"SHAPE\" width=\"-5\"/>",
                 QStringLiteral("Negative"));
    TImageCanvas none;
    theme->Composition().Paint(&none);
    EXPECT_EQ(none.Paints(), 0);
}

TEST_F(CompositionTest, DefaultThemesRender) {
    for (const char* name : {"Darvelo", "Darvelo (Quota)", "Darvelo (Vista)"}) {
        // METERLYN_SOURCE_DIR points at the source tree, so the shipped defaults are tested as
        // they are, copied into the library by WriteTheme.
        const QString source = QStringLiteral(METERLYN_SOURCE_DIR "/defaults/Themes/") +
                               QString::fromUtf8(name) + QStringLiteral("/repositary.xml");
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString path = WriteTheme(QString::fromUtf8(name), file.readAll());
        theme->LoadTheme(path);
        TThemeElement* main = theme->Elements().Find(QStringLiteral("main"));
        ASSERT_NE(main, nullptr) << name;
        EXPECT_EQ(main->Kind(), QStringLiteral("DISPLAY"));
        TImageCanvas canvas;
        theme->Composition().Paint(&canvas);
        ASSERT_EQ(canvas.Image().size(), QSize(main->Width(), main->Height())) << name;
        // The background is the display colour; the title line holds light text.
        const QRgb background = ThemeColourToSurface(main->Property({"colour"}).toInt());
        // The sample is 3 pixels in from the right edge and 50 below mid-height, a spot that must
        // show the display colour.
        EXPECT_EQ(canvas.Image().pixel(main->Width() - 3, main->Height() / 2 + 50), background)
            << name;
        int light = 0;
        // The title area is 16 rows by 52 columns, 832 pixels. More than 20 with a grey level
        // above 200 counts as light text.
        for (int y = 4; y < 20; ++y)
            for (int x = 8; x < 60; ++x)
                light += qGray(canvas.Image().pixel(x, y)) > 200;
        EXPECT_GT(light, 20) << name;
    }
    // Nothing was added to the documents: every property is written out.
    theme->SaveTheme();
    QFile original(
        QStringLiteral(METERLYN_SOURCE_DIR "/defaults/Themes/Darvelo (Vista)/repositary.xml"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(env.ReadFile(QStringLiteral("Themes/Darvelo (Vista)/repositary.xml")),
              original.readAll());
}

TEST_F(LibraryTest, ManyElementsLoadAndRefreshInReasonableTime) {
    // Twenty thousand bare elements, with no name or kind, are added after main. No time is
    // measured, and the two paints come from AddCanvas and Refresh.
    QByteArray elements;
    for (int i = 0; i < 20000; ++i)
        elements += "<element/>";
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"4\" height=\"4\"/>" + elements);
    EXPECT_EQ(theme->Elements().Count(), 20001);
    TImageCanvas canvas;
    theme->Composition().AddCanvas(&canvas);
    theme->Composition().Refresh();
    EXPECT_EQ(canvas.Paints(), 2);
}

// A small theme file cannot take gigabytes: graphs that would keep too many values, texts too
// long to draw every second, too many elements are refused with a build error naming the element.
TEST_F(LibraryTest, AThemeTooLargeToHoldIsRefusedNamingTheElement) {
    // The first case asks for 1000 plots of 100000 values each. In the second, A alone fits, and
    // the total crosses the limit only at B, so B is the element named. Any other exception
    // escaping the try fails the test.
    QByteArray plots;
    for (int i = 0; i < 1000; ++i)
        plots += "<plot value=\"1\"/>";
    const QByteArray tenMegabytes(10 * 1024 * 1024, 'x');
    QByteArray elements;
    for (int i = 0; i < kMaxThemeElements + 1; ++i)
        elements += "<element name=\"E" + QByteArray::number(i) + "\"/>";
    const struct {
        const char* what;
        QByteArray xml;
        const char* element;
    } cases[] = {
        {"a thousand plots of a hundred thousand values",
         "<element name=\"Huge\" kind=\"GRAPH\"><buffersize>100000</buffersize><plots>" + plots +
             "</plots></element>",
         "Huge"},
        {"graphs that are too many together",
         "<element name=\"A\" kind=\"GRAPH\"><buffersize>100000</buffersize><plots><p/><p/></plots>"
         "</element><element name=\"B\" kind=\"GRAPH\"><buffersize>100000</buffersize><plots><p/>"
         "</plots></element>",
         "B"},
        {"a text of ten megabytes",
         "<element name=\"Long\" kind=\"TEXT\"><value>" + tenMegabytes + "</value></element>",
         "Long"},
        {"too many elements", elements, "E50000"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString file = WriteTheme(QStringLiteral("Big%1").arg(n++),
                                        "<?xml version=\"1.0\"?><theme>" + c.xml + "</theme>");
        try {
            theme->LoadTheme(file);
            ADD_FAILURE() << "not refused: " << c.what;
        } catch (const ETooLarge& error) {
            EXPECT_TRUE(error.Message().contains(QLatin1Char('\'') + QLatin1String(c.element) +
                                                 QLatin1Char('\'')))
                << c.what << ": " << qPrintable(error.Message());
            // Even for the ten-megabyte text, the message stays short, so it cannot quote the
            // value.
            EXPECT_LT(error.Message().size(), 300) << c.what;
        }
    }
}

// A number of ten megabytes in an attribute is refused at once, and its message quotes only its
// beginning.
TEST_F(LibraryTest, AnOverlongNumberIsRefusedWithAShortMessage) {
    // The attribute x is ten mebibytes of '1'. EConvertError quotes only its start and stays under
    // 120 characters.
    const QByteArray number(10 * 1024 * 1024, '1');
    const QString file =
        WriteTheme(QStringLiteral("Number"), "<?xml version=\"1.0\"?><theme><element name=\"T\" "
                                             "kind=\"TEXT\" x=\"" +
                                                 number + "\"/></theme>");
    try {
        theme->LoadTheme(file);
        ADD_FAILURE() << "not refused";
    } catch (const EConvertError& error) {
        EXPECT_LT(error.Message().size(), 120);
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("'1111")));
    }
}

// A FIFO in a theme file's place is no theme: a load error at once, no wait for a writer.
TEST_F(LibraryTest, AThemeFileThatIsNoFileFailsToLoad) {
    QDir().mkpath(env.DataPath() + QStringLiteral("Themes/Fifo"));
    const QString file = ThemeFile(QStringLiteral("Fifo"));
    // Opening a FIFO for reading blocks until a writer appears. The immediate ELoadError shows
    // that the load refuses it without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_THROW(theme->LoadTheme(file), ELoadError);
}
