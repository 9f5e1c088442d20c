/*
 * Drives the element editor TFElementWizard and its modal entry point EditElement against elements
 * loaded from small theme XML snippets. Each test checks what the controls show and what OK writes
 * back into the element's XML node. Controls are found by object name, so the names used in the
 * editor and in these tests must agree. Tests that go through EditElement queue their actions with
 * WhenEditorShows before the call, because the call blocks until the dialog closes. Prompts,
 * colour and font choosers and message boxes go through recording stubs in env: answers are queued
 * beforehand and what was asked is read back afterwards.
 */
#include "ui/editor/ElementEditor.h"

#include "components/ThemeGraph.h"
#include "core/theme/ThemeFixture.h"
#include "document/PropertyTable.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/Insertables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {
// A control of the editor by its name.
template <class T> T* Find(const QWidget& editor, const char* name) {
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // the failure message carries the missing control's name.
    T* control = editor.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// A loaded theme whose display element "main" comes first.
class ElementEditorTest : public ThemeTest {
protected:
    // Each load is a theme of its own ("T", "T2", ...): loading saves the theme before.
    TThemeElement& Load(const QByteArray& elements, const QString& name,
                        const QByteArray& main = "<element name=\"main\" kind=\"DISPLAY\"/>") {
        // The counter gives the theme names: the first load uses "T", the second "T2", the third
        // "T3".
        ++loads_;
        // main is put first, so Elements().Item(0) is the display element unless the caller passes
        // a different first element.
        LoadElements(main + elements,
                     loads_ == 1 ? QStringLiteral("T") : QStringLiteral("T%1").arg(loads_));
        // The element is looked up by name, which need not be the first element or match its kind.
        TThemeElement* element = theme->Elements().Find(name);
        EXPECT_NE(element, nullptr) << name.toStdString();
        return *element;
    }

    // A null Second means a one-level path. For example, {"value"} reads <value>, and {"font",
    // "size"} reads <size> inside <font>.
    static QString Stored(const TThemeElement& element, ThemeProperty::Path path) {
        return ThemeProperty::NodeText(path.Second
                                           ? element.Node().child(path.First).child(path.Second)
                                           : element.Node().child(path.First));
    }

    // Reads the value attributes of plots/plot in document order, so it shows the node order that
    // the move and delete buttons change.
    static QStringList PlotValues(const TThemeElement& element) {
        QStringList values;
        for (pugi::xml_node plot = element.Node().child("plots").child("plot"); plot;
             plot = plot.next_sibling("plot"))
            values << QString::fromUtf8(plot.attribute("value").value());
        return values;
    }

    // Row texts in list order, for comparing the list against the node order.
    static QStringList Rows(const QListWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }

    // Null when no message was recorded, so tests can ASSERT on it before reading its fields.
    const RecordingMessages::Message* LastMessage() const {
        return env.messages.messages.empty() ? nullptr : &env.messages.messages.back();
    }

private:
    int loads_ = 0;
};

// Acts on the element editor once EditElement shows it.
void WhenEditorShows(std::function<void(TFElementWizard*)> action) {
    // A zero-delay single shot is queued now and runs once the modal dialog's event loop starts,
    // which makes it run inside EditElement.
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* wizard = qobject_cast<TFElementWizard*>(w); wizard && wizard->isVisible()) {
                action(wizard);
                return;
            }
        // Reached only when no visible editor existed at the moment the queued call ran.
        ADD_FAILURE() << "no element editor shown";
    });
}

// Plot B has no colour attribute; the list shows it white and the plot swatch shows it as 255.
const char* const kGraphWithPlots =
    "<element name=\"G\" kind=\"GRAPH\"><plots>"
    "<plot value=\"A\" colour=\"255\"/><plot value=\"B\"/><plot value=\"C\" colour=\"0\"/>"
    "</plots></element>";
} // namespace

// "Text" reaches the text page, so kind matching ignores case. BUTTON is not an editor kind and
// falls back to the image page.
TEST_F(ElementEditorTest, EachKindShowsItsPageAndEveryControlOfItsTable) {
    const struct {
        const char* kind;
        const char* page;
    } kinds[] = {{"IMAGE", "pImage"}, {"TEXT", "pText"},         {"GRAPH", "pGraph"},
                 {"SHAPE", "pShape"}, {"PROGRESS", "pProgress"}, {"DISPLAY", "pDisplay"},
                 {"Text", "pText"},   {"BUTTON", "pImage"}};
    for (const auto& k : kinds) {
        TThemeElement& element =
            Load("<element name=\"E\" kind=\"" + QByteArray(k.kind) + "\"/>", QStringLiteral("E"));
        TFElementWizard wizard(*theme, &element);
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Element Designer"));
        EXPECT_EQ(Find<QStackedWidget>(wizard, "ContentPages")->currentWidget()->objectName(),
                  QLatin1String(k.page))
            << k.kind;
        EXPECT_EQ(Find<TClickLabel>(wizard, "lElementName")->text(),
                  QStringLiteral("E (click to Rename)"));
        // The dialog must open at least at this size.
        EXPECT_GE(wizard.width(), 471);
        EXPECT_GE(wizard.height(), 362);
        // Every property in the kind's table must have a widget with its Control name;
        // GraphFontDialog is skipped because it is not looked up as a widget here.
        for (const TProperty* p : PropertiesOf(element.Kind())) {
            if (qstrcmp(p->Control, "GraphFontDialog") != 0) {
                EXPECT_NE(wizard.findChild<QWidget*>(QString::fromLatin1(p->Control)), nullptr)
                    << k.kind << " " << p->Control;
            }
        }
    }
    TThemeElement& graph = Load("<element name=\"G\" kind=\"GRAPH\"/>", QStringLiteral("G"));
    TFElementWizard wizard(*theme, &graph);
    // The graph tabs open on pOptions.
    EXPECT_EQ(Find<QTabWidget>(wizard, "GraphPages")->currentWidget(),
              Find<QWidget>(wizard, "pOptions"));
    EXPECT_EQ(Find<QTabWidget>(wizard, "GraphPages")->tabText(1), QStringLiteral("Schemes"));
    EXPECT_EQ(Find<QTabWidget>(wizard, "ProgressPages")->tabText(2), QStringLiteral("Data"));
    EXPECT_TRUE(Find<QPushButton>(wizard, "bOK")->isDefault());
}

// A bare TEXT element shows the editor's defaults, and OK writes every one of them into the node,
// including the false style flags.
TEST_F(ElementEditorTest, ANewTextOpensWithTheEditorDefaultsAndOkStoresThemAll) {
    TThemeElement& element = Load("<element name=\"T\" kind=\"TEXT\"/>", QStringLiteral("T"));
    TFElementWizard wizard(*theme, &element);
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->toPlainText(),
              QStringLiteral("Enter your own text here"));
    EXPECT_EQ(Find<QLineEdit>(wizard, "eTextFontName")->text(), QStringLiteral("Tahoma"));
    EXPECT_EQ(Find<QSpinBox>(wizard, "udTextSize")->value(), 8);
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->font().pointSize(), 8);
    // Colour 0 is the list's Black entry.
    EXPECT_EQ(Find<TColourList>(wizard, "cbTextColour")->Colour(), 0);
    EXPECT_EQ(Find<TColourList>(wizard, "cbTextColour")->currentText(), QStringLiteral("Black"));
    EXPECT_TRUE(Find<QToolButton>(wizard, "bJustLeft")->isChecked());
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->Alignment(), Qt::AlignLeft);
    EXPECT_EQ(Find<QLineEdit>(wizard, "eTextLineSpacing")->text(), QStringLiteral("1"));
    EXPECT_FALSE(Find<QToolButton>(wizard, "bTextBold")->isChecked());

    // OK stores the controls even though nothing was changed.
    Find<QPushButton>(wizard, "bOK")->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Flags are stored as "true" or "false", and justify 0 matches the left alignment button
    // checked above.
    const struct {
        ThemeProperty::Path path;
        const char* value;
    } stored[] = {
        {{"value"}, "Enter your own text here"},
        {{"linespace"}, "1"},
        {{"font", "name"}, "Tahoma"},
        {{"font", "size"}, "8"},
        {{"font", "colour"}, "0"},
        {{"font", "isbold"}, "false"},
        {{"font", "isitalic"}, "false"},
        {{"font", "isunderline"}, "false"},
        {{"font", "justify"}, "0"},
    };
    for (const auto& s : stored)
        EXPECT_EQ(Stored(element, s.path), QLatin1String(s.value)) << s.path.First;
}

TEST_F(ElementEditorTest, OkThroughEditElementSavesRebuildsAndRefreshes) {
    TThemeElement& element = Load("<element name=\"T\" kind=\"TEXT\"/>", QStringLiteral("T"));
    // Queued before EditElement, because the call does not return until the editor closes.
    WhenEditorShows([](TFElementWizard* wizard) {
        Find<TTextMemo>(*wizard, "eTextContent")->SetText(QStringLiteral("Rate"));
        Find<QPushButton>(*wizard, "bOK")->click();
    });
    EXPECT_EQ(EditElement(*theme, &element), QDialog::Accepted);
    // OK also saves the theme, so the new value is in the saved file on disk and not only in the
    // node.
    EXPECT_TRUE(Saved(QStringLiteral("T")).contains(QStringLiteral("<value>Rate</value>")));

    // Cancel writes nothing of what the controls hold.
    WhenEditorShows([](TFElementWizard* wizard) {
        Find<TTextMemo>(*wizard, "eTextContent")->SetText(QStringLiteral("Other"));
        Find<QPushButton>(*wizard, "bCancel")->click();
    });
    EXPECT_EQ(EditElement(*theme, &element), QDialog::Rejected);
    // The node still holds the value from the earlier OK.
    EXPECT_EQ(Stored(element, {"value"}), QStringLiteral("Rate"));
}

TEST_F(ElementEditorTest, WithoutAnElementEditElementRefusesWithTheInvalidThemeError) {
    EXPECT_EQ(EditElement(*theme, nullptr), QDialog::Rejected);
    ASSERT_NE(LastMessage(), nullptr);
    EXPECT_EQ(LastMessage()->caption, QStringLiteral("Invalid Theme"));
    // The double space is where the element's name goes; with no element that slot is empty.
    EXPECT_EQ(LastMessage()->text,
              QStringLiteral("The element  or the theme containing it could not be accessed"));
    EXPECT_EQ(LastMessage()->icon, MessageIcon::Error);
}

// Only the exact white value is swapped for black in the memo preview, and the stored colour is
// not changed by the swap.
TEST_F(ElementEditorTest, WhiteTextIsPreviewedBlackAndStaysWhite) {
    TThemeElement& element =
        Load("<element name=\"T\" kind=\"TEXT\"><font><colour>16777215</colour></font></element>",
             QStringLiteral("T"));
    TFElementWizard wizard(*theme, &element);
    const auto memoColour = [&] {
        return Find<TTextMemo>(wizard, "eTextContent")->palette().color(QPalette::Text);
    };
    EXPECT_EQ(Find<TColourList>(wizard, "cbTextColour")->currentText(), QStringLiteral("White"));
    EXPECT_EQ(memoColour(), QColor(Qt::black));

    // Another colour from the list shows as it is, white again as black.
    Find<TColourList>(wizard, "cbTextColour")->SetColour(0x0000FF);
    EXPECT_EQ(memoColour(), QColor(255, 0, 0));
    Find<TColourList>(wizard, "cbTextColour")->SetColour(16777215);
    EXPECT_EQ(memoColour(), QColor(Qt::black));

    Find<QPushButton>(wizard, "bOK")->click();
    // OK writes the list's white value, not the black that the preview showed.
    EXPECT_EQ(Stored(element, {"font", "colour"}), QStringLiteral("16777215"));
}

// A colour that matches no named entry is held by the list's custom entry.
TEST_F(ElementEditorTest, TheColourListTakesAnyColourThroughItsCustomEntry) {
    TThemeElement& element =
        Load("<element name=\"T\" kind=\"TEXT\"><font><colour>1193046</colour></font></element>",
             QStringLiteral("T"));
    TFElementWizard wizard(*theme, &element);
    EXPECT_EQ(Find<TColourList>(wizard, "cbTextColour")->currentIndex(), TColourList::kCustomIndex);
    EXPECT_EQ(Find<TColourList>(wizard, "cbTextColour")->Colour(), 1193046);
    // The list also offers named system and extra colours besides the basic ones.
    EXPECT_GE(Find<TColourList>(wizard, "cbTextColour")->findText(QStringLiteral("Button Face")),
              0);
    EXPECT_GE(Find<TColourList>(wizard, "cbTextColour")->findText(QStringLiteral("Money Green")),
              0);

    // Cancelling the chooser keeps the colour; a chosen one becomes the custom entry.
    Find<TColourList>(wizard, "cbTextColour")->setCurrentIndex(3);
    Q_EMIT Find<TColourList>(wizard, "cbTextColour")->activated(3);
    Find<TColourList>(wizard, "cbTextColour")->setCurrentIndex(TColourList::kCustomIndex);
    // No colour is queued, so the chooser cancels and the list goes back to index 3.
    Q_EMIT Find<TColourList>(wizard, "cbTextColour")->activated(TColourList::kCustomIndex);
    EXPECT_EQ(Find<TColourList>(wizard, "cbTextColour")->currentIndex(), 3);
    env.dialogs.SetNextColour(QColor(0x10, 0x20, 0x30));
    Find<TColourList>(wizard, "cbTextColour")->setCurrentIndex(TColourList::kCustomIndex);
    Q_EMIT Find<TColourList>(wizard, "cbTextColour")->activated(TColourList::kCustomIndex);
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->palette().color(QPalette::Text),
              QColor(0x10, 0x20, 0x30));
    Find<QPushButton>(wizard, "bOK")->click();
    // QColor(0x10, 0x20, 0x30) is stored as 0x302010, with red in the low byte and blue in the
    // high byte.
    EXPECT_EQ(Stored(element, {"font", "colour"}), QString::number(0x302010));
}

TEST_F(ElementEditorTest, TheMemoShowsLinesAndStoresThemTrimmedWithCrLf) {
    TThemeElement& element = Load("<element name=\"T\" kind=\"TEXT\"/>", QStringLiteral("T"));
    // The node holds a bare LF, and the memo reports the text with CRLF line ends.
    ThemeProperty::SetText(element.Node(), {"value"}, QStringLiteral("Down\nUp"));
    TFElementWizard wizard(*theme, &element);
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->document()->blockCount(), 2);
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->Text(), QStringLiteral("Down\r\nUp"));
    // The stored value is trimmed at both ends but keeps the empty middle line: " \tIn\n\nOut \n"
    // becomes "In\r\n\r\nOut".
    Find<TTextMemo>(wizard, "eTextContent")->SetText(QStringLiteral(" \tIn\n\nOut \n"));
    Find<QPushButton>(wizard, "bOK")->click();
    EXPECT_EQ(Stored(element, {"value"}), QStringLiteral("In\r\n\r\nOut"));
}

TEST_F(ElementEditorTest, StyleJustificationAndTheFontDialogActOnTheMemoFont) {
    TThemeElement& element =
        Load("<element name=\"T\" kind=\"TEXT\"><font><isitalic>yes</isitalic>"
             "<isunderline>1</isunderline><justify>2</justify></font></element>",
             QStringLiteral("T"));
    TFElementWizard wizard(*theme, &element);
    // "yes" is not read as true, while the "1" for underline is.
    EXPECT_FALSE(Find<TTextMemo>(wizard, "eTextContent")->font().italic()); // not a boolean: false
    EXPECT_TRUE(Find<TTextMemo>(wizard, "eTextContent")->font().underline());
    EXPECT_TRUE(Find<QToolButton>(wizard, "bJustRight")->isChecked());
    // justify 2 is right alignment.
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->Alignment(), Qt::AlignRight);

    Find<QToolButton>(wizard, "bTextBold")->click();
    EXPECT_TRUE(Find<TTextMemo>(wizard, "eTextContent")->font().bold());
    Find<QToolButton>(wizard, "bJustCenter")->click();
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->Alignment(), Qt::AlignHCenter);
    Find<QSpinBox>(wizard, "udTextSize")->setValue(20);
    EXPECT_EQ(Find<TTextMemo>(wizard, "eTextContent")->font().pointSize(), 20);
    // Typing a name writes nothing: the memo's font counts.
    Find<QLineEdit>(wizard, "eTextFontName")->setText(QStringLiteral("Typed"));

    // The chosen font replaces the whole memo font. That is why bold, clicked on above, is stored
    // false, and why size 14 replaces the 20 set above.
    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    chosen.setItalic(true);
    env.dialogs.SetNextFont(chosen);
    // Double-clicking the font name field opens the font chooser.
    QTest::mouseDClick(Find<QLineEdit>(wizard, "eTextFontName"), Qt::LeftButton);
    ASSERT_FALSE(env.dialogs.requests.empty());
    EXPECT_EQ(env.dialogs.requests.back().kind, QStringLiteral("font"));
    EXPECT_EQ(Find<QLineEdit>(wizard, "eTextFontName")->text(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Find<QSpinBox>(wizard, "udTextSize")->value(), 14);
    EXPECT_TRUE(Find<QToolButton>(wizard, "bTextItalic")->isChecked());

    Find<QPushButton>(wizard, "bOK")->click();
    EXPECT_EQ(Stored(element, {"font", "name"}), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Stored(element, {"font", "size"}), QStringLiteral("14"));
    EXPECT_EQ(Stored(element, {"font", "isbold"}), QStringLiteral("false"));
    EXPECT_EQ(Stored(element, {"font", "isitalic"}), QStringLiteral("true"));
    // 1 is centre alignment, from the bJustCenter click; the font chooser does not change
    // justification.
    EXPECT_EQ(Stored(element, {"font", "justify"}), QStringLiteral("1"));
}

// Numeric fields that do not parse fall back to a default: line spacing to 1 and scale size to 10.
// Progress value and maximum are stored exactly as typed, spaces included. The image path is
// trimmed.
TEST_F(ElementEditorTest, NumbersThatAreNoNumbersFallBackWhileProgressTextsStayAsTyped) {
    const struct {
        const char* kind;
        const char* control;
        const char* typed;
        ThemeProperty::Path path;
        const char* stored;
    } cases[] = {
        {"TEXT", "eTextLineSpacing", "abc", {"linespace"}, "1"},
        {"TEXT", "eTextLineSpacing", " 1.5 ", {"linespace"}, "1.5"},
        {"GRAPH", "eGraphScaleSize", "abc", {"scalesize"}, "10"},
        {"GRAPH", "eGraphScaleSize", "250", {"scalesize"}, "250"},
        {"PROGRESS",
         "eProgressValue",
         " %Adapter:KBInPerSec% ",
         {"value"},
         " %Adapter:KBInPerSec% "},
        {"PROGRESS", "eProgressMaximum", "abc", {"maximum"}, "abc"},
        {"IMAGE", "eImagePath", " \t/x/a.png \n", {"path"}, "/x/a.png"},
    };
    for (const auto& c : cases) {
        TThemeElement& element =
            Load("<element name=\"E\" kind=\"" + QByteArray(c.kind) + "\"/>", QStringLiteral("E"));
        TFElementWizard wizard(*theme, &element);
        auto* edit = wizard.findChild<QLineEdit*>(QString::fromLatin1(c.control));
        ASSERT_NE(edit, nullptr) << c.control;
        edit->setText(QString::fromLatin1(c.typed));
        Find<QPushButton>(wizard, "bOK")->click();
        // Each case loads a fresh theme, so no case sees what the previous OK wrote.
        EXPECT_EQ(Stored(element, c.path), QLatin1String(c.stored)) << c.control << " " << c.typed;
    }
}

TEST_F(ElementEditorTest, GraphAndShapeControlsRoundTripThroughTheNode) {
    TThemeElement& element =
        Load("<element name=\"G\" kind=\"GRAPH\"><autoscale>false</autoscale>"
             "<buffersize>900</buffersize><opacity>40</opacity><border><style>2</style>"
             "<thickness>3</thickness></border><font><name>Verdana</name><size>11</size></font>"
             "</element>",
             QStringLiteral("G"));
    TFElementWizard wizard(*theme, &element);
    EXPECT_FALSE(Find<QCheckBox>(wizard, "cbGraphAutoScale")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(wizard, "cbGraphAntialias")->isChecked());
    // 900 is held at the spin box's maximum of 500, and that clamped value is what OK stores.
    EXPECT_EQ(Find<QSpinBox>(wizard, "udGraphBufferSize")->value(), 500); // the box's range
    EXPECT_EQ(Find<QSlider>(wizard, "trackgraphOpacity")->value(), 40);
    EXPECT_EQ(Find<QComboBox>(wizard, "cbGraphBorderStyle")->currentText(),
              QStringLiteral("Dotted"));
    EXPECT_EQ(Find<QSpinBox>(wizard, "udGraphBorderThickness")->value(), 3);
    // Both colours come from defaults; the loaded XML does not set them.
    EXPECT_EQ(Find<TColourSwatch>(wizard, "sGraphBackgroundColour")->Colour(), 16777215);
    EXPECT_EQ(Find<TColourSwatch>(wizard, "sGraphScalesFontColour")->Colour(), 16777215);
    EXPECT_EQ(wizard.GraphFont().family(), QStringLiteral("Verdana"));

    // The one swatch handler asks with the swatch's colour and takes the answer.
    env.dialogs.SetNextColour(QColor(1, 2, 3));
    // The swatch hands its own colour, here the default 0, to the chooser, which receives it as
    // "#000000".
    QTest::mouseClick(Find<TColourSwatch>(wizard, "sGraphBorderColour"), Qt::LeftButton);
    ASSERT_FALSE(env.dialogs.requests.empty());
    EXPECT_EQ(env.dialogs.requests.back().value, QStringLiteral("#000000"));
    // The answer QColor(1, 2, 3) is stored with red in the low byte, giving 0x030201.
    EXPECT_EQ(Find<TColourSwatch>(wizard, "sGraphBorderColour")->Colour(), 0x030201);
    env.dialogs.SetNextFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    Find<QPushButton>(wizard, "bGraphScalesFont")->click();
    // The background style is stored as the combo index.
    Find<QComboBox>(wizard, "cbGraphBackgroundStyle")->setCurrentIndex(1);
    Find<QPushButton>(wizard, "bOK")->click();

    EXPECT_EQ(Stored(element, {"autoscale"}), QStringLiteral("false"));
    EXPECT_EQ(Stored(element, {"antialias"}), QStringLiteral("true"));
    EXPECT_EQ(Stored(element, {"buffersize"}), QStringLiteral("500"));
    EXPECT_EQ(Stored(element, {"border", "colour"}), QString::number(0x030201));
    EXPECT_EQ(Stored(element, {"border", "style"}), QStringLiteral("2"));
    EXPECT_EQ(Stored(element, {"background", "style"}), QStringLiteral("1"));
    EXPECT_EQ(Stored(element, {"font", "name"}), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Stored(element, {"font", "size"}), QStringLiteral("9"));

    TThemeElement& shape =
        Load("<element name=\"S\" kind=\"SHAPE\"><style>7</style></element>", QStringLiteral("S"));
    TFElementWizard shapeWizard(*theme, &shape);
    // Style 7 matches no entry, so the combo shows nothing selected.
    EXPECT_EQ(Find<QComboBox>(shapeWizard, "cbShapeStyle")->currentIndex(), -1);
    Find<QPushButton>(shapeWizard, "bOK")->click();
    // An unmatched style is written back unchanged, while missing values such as border thickness
    // get their defaults.
    EXPECT_EQ(Stored(shape, {"style"}), QStringLiteral("7")); // outside the list: kept
    EXPECT_EQ(Stored(shape, {"border", "thickness"}), QStringLiteral("1"));
}

// Colour -1 is the glass setting. Unchecking the box stores the swatch colour, and checking it
// stores -1 again.
TEST_F(ElementEditorTest, TheGlassColourCheckBoxWorksBothWays) {
    const char* const display = "<element name=\"main\" kind=\"DISPLAY\"><colour>%1</colour>"
                                "</element>";
    {
        LoadElements(QString::fromLatin1(display).arg(-1).toUtf8(), QStringLiteral("Glass"));
        TThemeElement& main = theme->Elements().Item(0);
        TFElementWizard wizard(*theme, &main);
        EXPECT_TRUE(Find<QCheckBox>(wizard, "cUseGlassColour")->isChecked());
        // While the glass setting is on, the swatch shows 0 rather than -1.
        EXPECT_EQ(Find<TColourSwatch>(wizard, "sDisplayColour")->Colour(), 0);
        Find<QCheckBox>(wizard, "cUseGlassColour")->click();
        Find<QPushButton>(wizard, "bOK")->click();
        EXPECT_EQ(Stored(main, {"colour"}), QStringLiteral("0"));
    }
    {
        LoadElements(QString::fromLatin1(display).arg(255).toUtf8(), QStringLiteral("Plain"));
        TThemeElement& main = theme->Elements().Item(0);
        TFElementWizard wizard(*theme, &main);
        EXPECT_FALSE(Find<QCheckBox>(wizard, "cUseGlassColour")->isChecked());
        EXPECT_EQ(Find<TColourSwatch>(wizard, "sDisplayColour")->Colour(), 255);
        Find<QCheckBox>(wizard, "cUseGlassColour")->click();
        Find<QPushButton>(wizard, "bOK")->click();
        EXPECT_EQ(Stored(main, {"colour"}), QStringLiteral("-1"));
    }
}

// The hint box lists only text elements: the display and the shape are left out, and the lowercase
// kind "text" counts. The stored hint is selected, and bNoHint clears it to an empty value.
TEST_F(ElementEditorTest, TheHintBoxListsTheTextsAndKeepsTheStoredHint) {
    TThemeElement& main =
        Load("<element name=\"Clock\" kind=\"TEXT\"/><element name=\"rates\" kind=\"text\"/>"
             "<element name=\"Art\" kind=\"TEXT\"/><element name=\"Box\" kind=\"SHAPE\"/>",
             QStringLiteral("main"),
             "<element name=\"main\" kind=\"DISPLAY\"><hintdata>Clock</hintdata>"
             "<style>wide</style><dotransparency>true</dotransparency></element>");
    TFElementWizard wizard(*theme, &main);
    QStringList items;
    for (int i = 0; i < Find<QComboBox>(wizard, "cbSystemTrayHint")->count(); ++i)
        items << Find<QComboBox>(wizard, "cbSystemTrayHint")->itemText(i);
    EXPECT_EQ(items, (QStringList{"Art", "Clock", "rates"}));
    EXPECT_EQ(Find<QComboBox>(wizard, "cbSystemTrayHint")->currentText(), QStringLiteral("Clock"));
    // "wide" is not a number, so the style falls back to index 0, and OK then stores "0".
    EXPECT_EQ(Find<QComboBox>(wizard, "cbDisplayStyle")->currentIndex(), 0); // not a number
    EXPECT_TRUE(Find<QCheckBox>(wizard, "cDisplayTransparency")->isChecked());
    // The default transparency key colour of the swatch.
    EXPECT_EQ(Find<TColourSwatch>(wizard, "sDisplayTransparency")->Colour(), 16711935);
    EXPECT_EQ(Find<QSlider>(wizard, "trackDisplayOpacity")->value(), 100);
    Find<QPushButton>(wizard, "bOK")->click();
    EXPECT_EQ(Stored(main, {"hintdata"}), QStringLiteral("Clock"));
    EXPECT_EQ(Stored(main, {"style"}), QStringLiteral("0"));

    TFElementWizard again(*theme, &main);
    Find<QPushButton>(again, "bNoHint")->click();
    EXPECT_EQ(Find<QComboBox>(again, "cbSystemTrayHint")->currentIndex(), -1);
    Find<QPushButton>(again, "bOK")->click();
    EXPECT_EQ(Stored(main, {"hintdata"}), QString());
}

// The display element's name is refused before any prompt. A new name that matches an existing
// element, ignoring case, is refused, including the element's own name in another case. An
// accepted rename is applied at once, so Cancel does not undo it.
TEST_F(ElementEditorTest, RenamingIsRefusedForMainAndForATakenNameAndIsNotUndoneByCancel) {
    TThemeElement& clock = Load("<element name=\"Clock\" kind=\"TEXT\"/>"
                                "<element name=\"Rate\" kind=\"TEXT\"/>",
                                QStringLiteral("Clock"));
    {
        TFElementWizard wizard(*theme, &theme->Elements().Item(0));
        QTest::mouseClick(Find<TClickLabel>(wizard, "lElementName"), Qt::LeftButton);
        EXPECT_TRUE(env.dialogs.requests.empty()); // not even asked
        ASSERT_NE(LastMessage(), nullptr);
        EXPECT_EQ(LastMessage()->caption, QStringLiteral("Cannot Rename"));
        EXPECT_EQ(LastMessage()->text,
                  QStringLiteral("The main display element may not be renamed."));
        EXPECT_EQ(LastMessage()->icon, MessageIcon::Warning);
        EXPECT_EQ(theme->Elements().Item(0).Name(), QStringLiteral("main"));
    }
    TFElementWizard wizard(*theme, &clock);
    // "clock" is only the element's own name in lower case, yet it is refused like the name of
    // another element.
    for (const char* taken : {"clock", "RATE"}) {
        env.messages.messages.clear();
        env.dialogs.SetNextAnswer(QString::fromLatin1(taken));
        QTest::mouseClick(Find<TClickLabel>(wizard, "lElementName"), Qt::LeftButton);
        ASSERT_FALSE(env.dialogs.requests.empty());
        EXPECT_EQ(env.dialogs.requests.back().kind, QStringLiteral("prompt"));
        EXPECT_EQ(env.dialogs.requests.back().title, QStringLiteral("Rename Element"));
        EXPECT_EQ(env.dialogs.requests.back().text,
                  QStringLiteral("Enter a new name for the element"));
        // The prompt offers the current name.
        EXPECT_EQ(env.dialogs.requests.back().value, QStringLiteral("Clock"));
        ASSERT_NE(LastMessage(), nullptr) << taken;
        EXPECT_EQ(LastMessage()->caption, QStringLiteral("Cannot Rename"));
        EXPECT_EQ(LastMessage()->text,
                  QStringLiteral("The element 'Clock' could not be renamed because an element "
                                 "with the new name already exists"));
        EXPECT_EQ(clock.Name(), QStringLiteral("Clock"));
    }
    // A cancelled prompt changes nothing.
    QTest::mouseClick(Find<TClickLabel>(wizard, "lElementName"), Qt::LeftButton);
    EXPECT_EQ(clock.Name(), QStringLiteral("Clock"));

    env.dialogs.SetNextAnswer(QStringLiteral("  Time "));
    QTest::mouseClick(Find<TClickLabel>(wizard, "lElementName"), Qt::LeftButton);
    // The answer is trimmed, and the label follows the new name.
    EXPECT_EQ(clock.Name(), QStringLiteral("Time"));
    EXPECT_EQ(Find<TClickLabel>(wizard, "lElementName")->text(),
              QStringLiteral("Time (click to Rename)"));
    env.dialogs.SetNextAnswer(QStringLiteral("   "));
    QTest::mouseClick(Find<TClickLabel>(wizard, "lElementName"), Qt::LeftButton);
    // A blank answer is trimmed to an empty name and accepted.
    EXPECT_EQ(clock.Name(), QString());
    EXPECT_EQ(Find<TClickLabel>(wizard, "lElementName")->text(),
              QStringLiteral(" (click to Rename)"));
    Find<QPushButton>(wizard, "bCancel")->click();
    EXPECT_EQ(clock.Name(), QString());
}

// The refusal follows the display element, not the name "main", so a text element with that name
// can be renamed.
TEST_F(ElementEditorTest, ATextNamedMainCanBeRenamed) {
    TThemeElement& text = Load("<element name=\"main\" kind=\"TEXT\"/>", QStringLiteral("main"),
                               "<element name=\"Display\" kind=\"DISPLAY\"/>");
    TFElementWizard wizard(*theme, &text);
    env.dialogs.SetNextAnswer(QStringLiteral("Title"));
    QTest::mouseClick(Find<TClickLabel>(wizard, "lElementName"), Qt::LeftButton);
    EXPECT_EQ(text.Name(), QStringLiteral("Title"));
}

// bGraphPlotAdd writes the plot into the node at once, so Cancel keeps it. The value is trimmed,
// and the default colour 255 shows as red because red is the low byte.
TEST_F(ElementEditorTest, AnAddedPlotStaysAfterCancel) {
    TThemeElement& graph = Load("<element name=\"G\" kind=\"GRAPH\"/>", QStringLiteral("G"));
    WhenEditorShows([](TFElementWizard* wizard) {
        EXPECT_EQ(Find<QListWidget>(*wizard, "lGraphPlots")->count(), 0);
        EXPECT_EQ(Find<TColourSwatch>(*wizard, "sGraphPlotColour")->Colour(), 255);
        Find<QLineEdit>(*wizard, "eGraphPlotValue")
            ->setText(QStringLiteral(" %Adapter:KBInPerSec% "));
        Find<QPushButton>(*wizard, "bGraphPlotAdd")->click();
        EXPECT_EQ(Find<QListWidget>(*wizard, "lGraphPlots")->count(), 1);
        EXPECT_EQ(Find<QListWidget>(*wizard, "lGraphPlots")->item(0)->background().color(),
                  QColor(255, 0, 0));
        Find<QPushButton>(*wizard, "bCancel")->click();
    });
    EXPECT_EQ(EditElement(*theme, &graph), QDialog::Rejected);
    EXPECT_EQ(PlotValues(graph), QStringList{QStringLiteral("%Adapter:KBInPerSec%")});
    EXPECT_STREQ(graph.Node().child("plots").child("plot").attribute("colour").value(), "255");
    // The graph on the display draws the new plot at once.
    auto* component = dynamic_cast<TThemeGraph*>(graph.Component());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->PlotCount(), 1);
}

// Send Backward on the first row and Send Forward on the last row change nothing. Otherwise a move
// swaps the plot with its neighbour in the node and in the list, and the current row follows the
// plot. Delete asks first.
TEST_F(ElementEditorTest, PlotsMoveWithinTheListOnlyAndDeleteAfterTheQuestion) {
    TThemeElement& graph = Load(kGraphWithPlots, QStringLiteral("G"));
    TFElementWizard wizard(*theme, &graph);
    EXPECT_EQ(Rows(Find<QListWidget>(wizard, "lGraphPlots")), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Find<QListWidget>(wizard, "lGraphPlots")->item(1)->background().color(),
              QColor(Qt::white));

    Find<QListWidget>(wizard, "lGraphPlots")->setCurrentRow(1);
    EXPECT_EQ(Find<QLineEdit>(wizard, "eGraphPlotValue")->text(), QStringLiteral("B"));
    EXPECT_EQ(Find<TColourSwatch>(wizard, "sGraphPlotColour")->Colour(), 255); // missing: red

    Find<QListWidget>(wizard, "lGraphPlots")->setCurrentRow(0);
    Find<QPushButton>(wizard, "bGraphPlotSendBackward")->click();
    EXPECT_EQ(PlotValues(graph), (QStringList{"A", "B", "C"}));
    Find<QListWidget>(wizard, "lGraphPlots")->setCurrentRow(2);
    Find<QPushButton>(wizard, "bGraphPlotSendForward")->click();
    EXPECT_EQ(PlotValues(graph), (QStringList{"A", "B", "C"}));

    Find<QListWidget>(wizard, "lGraphPlots")->setCurrentRow(0);
    Find<QPushButton>(wizard, "bGraphPlotSendForward")->click();
    EXPECT_EQ(PlotValues(graph), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(Find<QListWidget>(wizard, "lGraphPlots")->currentRow(), 1);
    Find<QPushButton>(wizard, "bGraphPlotSendForward")->click();
    EXPECT_EQ(PlotValues(graph), (QStringList{"B", "C", "A"}));
    Find<QPushButton>(wizard, "bGraphPlotSendBackward")->click();
    EXPECT_EQ(PlotValues(graph), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(Rows(Find<QListWidget>(wizard, "lGraphPlots")), (QStringList{"B", "A", "C"}));

    Find<QListWidget>(wizard, "lGraphPlots")->setCurrentRow(0);
    // No answer is queued, so the question is answered No and nothing is deleted.
    Find<QPushButton>(wizard, "bGraphPlotDelete")->click(); // answered No
    ASSERT_NE(LastMessage(), nullptr);
    EXPECT_EQ(LastMessage()->caption, QStringLiteral("Delete Plot"));
    EXPECT_EQ(LastMessage()->text,
              QStringLiteral("Are you sure you want to delete this plot from the graph?"));
    EXPECT_TRUE(LastMessage()->question);
    EXPECT_EQ(PlotValues(graph), (QStringList{"B", "A", "C"}));
    // A queued true answers the next question Yes.
    env.messages.answers.push_back(true);
    Find<QPushButton>(wizard, "bGraphPlotDelete")->click();
    EXPECT_EQ(PlotValues(graph), (QStringList{"A", "C"}));
    EXPECT_EQ(Rows(Find<QListWidget>(wizard, "lGraphPlots")), (QStringList{"A", "C"}));
    // The display's graph holds no plot of the removed node: a refresh reads only live nodes.
    theme->Composition().Refresh();
    EXPECT_EQ(dynamic_cast<TThemeGraph*>(graph.Component())->PlotCount(), 2);
}

// A file picked outside the theme folder triggers a question. Yes copies it into the folder,
// without replacing a file already there, and stores a path relative to the theme. A file inside
// the folder is stored as its full path with no question.
TEST_F(ElementEditorTest, BrowsingForAnImage) {
    TThemeElement& image = Load("<element name=\"I\" kind=\"IMAGE\"><path>old.png</path></element>",
                                QStringLiteral("I"));
    const QString folder = theme->ThemeFolder();
    env.WriteFile(QStringLiteral("elsewhere/pic.png"), "new");
    const QString outside = env.DataPath() + QStringLiteral("elsewhere/pic.png");
    TFElementWizard wizard(*theme, &image);
    EXPECT_EQ(Find<QLineEdit>(wizard, "eImagePath")->text(), QStringLiteral("old.png"));

    // Outside the theme, answered No: the path stays.
    env.dialogs.SetNextAnswer(outside);
    Find<QPushButton>(wizard, "bImageBrowse")->click();
    ASSERT_FALSE(env.dialogs.requests.empty());
    EXPECT_EQ(env.dialogs.requests.back().title, QStringLiteral("Browse for Image"));
    // The file dialog opens in the theme folder.
    EXPECT_EQ(env.dialogs.requests.back().value, folder);
    ASSERT_NE(LastMessage(), nullptr);
    EXPECT_EQ(LastMessage()->caption, QStringLiteral("Image Path Problem"));
    EXPECT_EQ(LastMessage()->text,
              QStringLiteral("The image you specified does not reside within the proper "
                             "directory and may be unavailable to other users.\n\nWould you "
                             "like Meterlyn to correct this?"));
    EXPECT_EQ(LastMessage()->icon, MessageIcon::Question);
    EXPECT_EQ(Find<QLineEdit>(wizard, "eImagePath")->text(), QStringLiteral("old.png"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("pic.png")));

    // Answered Yes: copied into the theme, a file already there is not replaced.
    env.WriteFile(QStringLiteral("Themes/T/pic.png"), "kept");
    env.messages.answers.push_back(true);
    env.dialogs.SetNextAnswer(outside);
    Find<QPushButton>(wizard, "bImageBrowse")->click();
    // The stored path uses a theme placeholder and a backslash, not the full path of the copy.
    EXPECT_EQ(Find<QLineEdit>(wizard, "eImagePath")->text(),
              QStringLiteral("%THEME:Path%\\pic.png"));
    // A file of the same name in the theme folder is kept, not overwritten.
    EXPECT_EQ(env.ReadFile(QStringLiteral("Themes/T/pic.png")), QByteArray("kept"));
    env.WriteFile(QStringLiteral("elsewhere/other.png"), "copied");
    env.messages.answers.push_back(true);
    env.dialogs.SetNextAnswer(env.DataPath() + QStringLiteral("elsewhere/other.png"));
    Find<QPushButton>(wizard, "bImageBrowse")->click();
    EXPECT_EQ(env.ReadFile(QStringLiteral("Themes/T/other.png")), QByteArray("copied"));

    // Inside the theme folder: the full path, no question.
    const size_t asked = env.messages.messages.size();
    env.dialogs.SetNextAnswer(folder + QStringLiteral("pic.png"));
    Find<QPushButton>(wizard, "bImageBrowse")->click();
    EXPECT_EQ(Find<QLineEdit>(wizard, "eImagePath")->text(), folder + QStringLiteral("pic.png"));
    EXPECT_EQ(env.messages.messages.size(), asked);
}

// Checking Vertical unchecks and greys out Show Percentage, and unchecking Vertical enables the
// box again and checks it, so OK then stores showpercentage true.
TEST_F(ElementEditorTest, AVerticalBarGreysOutThePercentage) {
    TThemeElement& bar = Load("<element name=\"P\" kind=\"PROGRESS\"/>", QStringLiteral("P"));
    TFElementWizard wizard(*theme, &bar);
    EXPECT_FALSE(Find<QCheckBox>(wizard, "cProgressShowPercentage")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(wizard, "cProgressShowPercentage")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(wizard, "cProgressBold")->isChecked());
    EXPECT_EQ(Find<QComboBox>(wizard, "cbProgressAlignment")->currentText(),
              QStringLiteral("Center"));
    EXPECT_EQ(Find<QLineEdit>(wizard, "eProgressMaximum")->text(), QStringLiteral("100"));
    EXPECT_EQ(Find<QLineEdit>(wizard, "eProgressValue")->text(), QStringLiteral("0"));

    Find<QCheckBox>(wizard, "cProgressVertical")->click();
    EXPECT_FALSE(Find<QCheckBox>(wizard, "cProgressShowPercentage")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(wizard, "cProgressShowPercentage")->isEnabled());
    Find<QCheckBox>(wizard, "cProgressVertical")->click();
    EXPECT_TRUE(Find<QCheckBox>(wizard, "cProgressShowPercentage")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(wizard, "cProgressShowPercentage")->isEnabled());
    Find<QPushButton>(wizard, "bOK")->click();
    EXPECT_EQ(Stored(bar, {"vertical"}), QStringLiteral("false"));
    EXPECT_EQ(Stored(bar, {"showpercentage"}), QStringLiteral("true"));
    EXPECT_EQ(Stored(bar, {"font", "isbold"}), QStringLiteral("true"));

    // Loading a vertical bar greys the box out before its own value is read.
    TThemeElement& vertical = Load("<element name=\"V\" kind=\"PROGRESS\"><vertical>true</vertical>"
                                   "<showpercentage>true</showpercentage></element>",
                                   QStringLiteral("V"));
    // Because the box is disabled before its value is read, a stored true survives on a vertical
    // bar.
    TFElementWizard verticalWizard(*theme, &vertical);
    EXPECT_TRUE(Find<QCheckBox>(verticalWizard, "cProgressVertical")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(verticalWizard, "cProgressShowPercentage")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(verticalWizard, "cProgressShowPercentage")->isChecked());
}

// An unknown kind shows the image page with an empty path, and OK leaves the whole document text
// byte for byte as it was.
TEST_F(ElementEditorTest, AnUnknownKindShowsTheEmptyImagePageAndOkWritesNothing) {
    TThemeElement& odd = Load("<element name=\"X\" kind=\"BUTTON\"/>", QStringLiteral("X"));
    const QByteArray before = ThemeDocumentText(*theme->Document());
    TFElementWizard wizard(*theme, &odd);
    EXPECT_EQ(Find<QStackedWidget>(wizard, "ContentPages")->currentWidget(),
              Find<QWidget>(wizard, "pImage"));
    EXPECT_TRUE(Find<QLineEdit>(wizard, "eImagePath")->text().isEmpty());
    Find<QLineEdit>(wizard, "eImagePath")->setText(QStringLiteral("typed.png"));
    Find<QPushButton>(wizard, "bOK")->click();
    EXPECT_EQ(ThemeDocumentText(*theme->Document()), before);
}

// Loading another theme while the editor is open detaches its element and closes it, so
// EditElement returns Rejected and writes nothing into the new theme.
TEST_F(ElementEditorTest, ADialogWhoseElementLeavesTheThemeClosesWithoutTouchingIt) {
    TThemeElement& text = Load("<element name=\"T\" kind=\"TEXT\"/>", QStringLiteral("T"));
    WhenEditorShows([this](TFElementWizard* wizard) {
        // A package handed over by a second start loads another theme meanwhile.
        LoadElements("<element name=\"main\" kind=\"DISPLAY\"/>", QStringLiteral("Other"));
        EXPECT_EQ(wizard->Element(), nullptr);
        EXPECT_FALSE(wizard->isVisible());
    });
    EXPECT_EQ(EditElement(*theme, &text), QDialog::Rejected);
}

// Every swatch shares one handler: it hands its colour to the chooser and takes the answer.
// 0x0000FF reaches the chooser as "#ff0000", and QColor(0x12, 0x34, 0x56) is stored as 0x563412. A
// second click with no colour queued cancels and keeps the colour.
TEST_F(ElementEditorTest, EveryOneOfTheTwelveSwatchesAsksForItsColourTheSameWay) {
    TThemeElement& text = Load("<element name=\"T\" kind=\"TEXT\"/>", QStringLiteral("T"));
    TFElementWizard wizard(*theme, &text);
    const QList<TColourSwatch*> swatches = wizard.findChildren<TColourSwatch*>();
    QStringList names;
    for (TColourSwatch* swatch : swatches)
        names << swatch->objectName();
    names.sort();
    EXPECT_EQ(
        names,
        (QStringList{"sDisplayColour", "sDisplayTransparency", "sGraphBackgroundColour",
                     "sGraphBorderColour", "sGraphPlotColour", "sGraphScalesFontColour",
                     "sProgressBackgroundColour", "sProgressBorderColour", "sProgressFontColour",
                     "sProgressProgressColour", "sShapeBackgroundColour", "sShapeBorderColour"}));
    for (TColourSwatch* swatch : swatches) {
        swatch->SetColour(0x0000FF);
        env.dialogs.SetNextColour(QColor(0x12, 0x34, 0x56));
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_EQ(env.dialogs.requests.back().value, QStringLiteral("#ff0000"));
        EXPECT_EQ(swatch->Colour(), 0x563412) << swatch->objectName().toStdString();
        // A cancelled chooser leaves the colour.
        QTest::mouseClick(swatch, Qt::LeftButton);
        EXPECT_EQ(swatch->Colour(), 0x563412);
    }
}

TEST_F(ElementEditorTest, ThePlotListFillsTheFieldsOnlyFromARowThatWasPicked) {
    TThemeElement& graph = Load(kGraphWithPlots, QStringLiteral("G"));
    TFElementWizard wizard(*theme, &graph);
    // The window must be active for hasFocus and the key clicks below to work.
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    Find<QTabWidget>(wizard, "GraphPages")->setCurrentWidget(Find<QWidget>(wizard, "pPlots"));
    auto* list = Find<QListWidget>(wizard, "lGraphPlots");
    auto* value = Find<QLineEdit>(wizard, "eGraphPlotValue");
    auto* colour = Find<TColourSwatch>(wizard, "sGraphPlotColour");
    value->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(value, QStringLiteral("typed"));
    // These field values must survive the focus change that follows.
    colour->SetColour(0x00FF00);

    // Entering the list with the keyboard makes a row current, not picked: the fields stay, and
    // Delete has nothing to delete.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(value->text(), QStringLiteral("typed"));
    EXPECT_EQ(colour->Colour(), 0x00FF00);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // Yes is queued, so if Delete had asked, it would have deleted a plot.
    env.messages.answers = {true};
    Find<QPushButton>(wizard, "bGraphPlotDelete")->click();
    // Without a picked row, Delete neither asks nor deletes anything.
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_EQ(PlotValues(graph), (QStringList{"A", "B", "C"}));

    // A clicked row, or one the arrow keys highlight, fills them.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(value->text(), QStringLiteral("B"));
    EXPECT_EQ(colour->Colour(), 255);
    // The arrow key both moves and selects the row, so plot C's value and colour fill the fields.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(list->item(2)->isSelected());
    EXPECT_EQ(value->text(), QStringLiteral("C"));
    EXPECT_EQ(colour->Colour(), 0);
}
