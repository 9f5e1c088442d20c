/*
 * Implements the editor's custom controls for theme colours and text. Colours cross between the
 * theme's packed form and QColor in both directions, and QColorToThemeColour packs red, green and
 * blue into the low three bytes. The swatch paints its colour and only signals presses. The colour
 * list keeps the custom entry at index 0 and remembers the last accepted index, so it can go back
 * there when the chooser is cancelled. The memo counts each line break as two characters against
 * MaxLength when text is typed or pasted, and the click label signals a release that lands inside
 * it.
 */
#include "ui/editor/EditorControls.h"

#include "seams/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <iterator>

QColor ThemeColourToQColor(TThemeColour colour) {
    return QColor::fromRgb(ThemeColourToSurface(colour));
}

TThemeColour QColorToThemeColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    // Red goes in the low byte and blue in the third: pure red (255, 0, 0) becomes 0x0000FF. The
    // top byte stays zero, so the result is never negative and never a system colour.
    return TThemeColour(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

TColourSwatch::TColourSwatch(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedSize(41, 21);
    setCursor(Qt::PointingHandCursor);
}

void TColourSwatch::SetColour(TThemeColour colour) {
    colour_ = colour;
    update();
}

void TColourSwatch::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), ThemeColourToQColor(colour_));
    }
    QFrame::paintEvent(event);
}

void TColourSwatch::mousePressEvent(QMouseEvent* event) {
    // Only the left button counts, and the event is not passed on to QFrame.
    if (event->button() == Qt::LeftButton)
        Q_EMIT Pressed(this);
}

namespace {
struct TNamedColour {
    const char* Name;
    TThemeColour Colour;
};

// Windows names system colours with this flag and the colour's index.
constexpr TThemeColour System(int index) {
    return TThemeColour(0xFF000000u | unsigned(index));
}

// Listed in the order the list shows them after the custom entry; SetColour takes the first match,
// so a colour listed twice would show under its earlier name.
const TNamedColour kNamedColours[] = {
    // standard
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
    // extended
    {"Money Green", 0xC0DCC0},
    {"Sky Blue", 0xF0CAA6},
    {"Cream", 0xF0FBFF},
    {"Medium Gray", 0xA4A0A0},
    // system
    {"Scroll Bar", System(0)},
    {"Background", System(1)},
    {"Active Caption", System(2)},
    {"Inactive Caption", System(3)},
    {"Menu", System(4)},
    {"Window", System(5)},
    {"Window Frame", System(6)},
    {"Menu Text", System(7)},
    {"Window Text", System(8)},
    {"Caption Text", System(9)},
    {"Active Border", System(10)},
    {"Inactive Border", System(11)},
    {"Application Workspace", System(12)},
    {"Highlight", System(13)},
    {"Highlight Text", System(14)},
    {"Button Face", System(15)},
    {"Button Shadow", System(16)},
    {"Gray Text", System(17)},
    {"Button Text", System(18)},
    {"Inactive Caption Text", System(19)},
    {"Button Highlight", System(20)},
    {"3D Dark Shadow", System(21)},
    {"3D Light", System(22)},
    {"Info Text", System(23)},
    {"Info Background", System(24)},
    {"Hot Light", System(26)},
    {"Gradient Active Caption", System(27)},
    {"Gradient Inactive Caption", System(28)},
    {"Menu Highlight", System(29)},
    {"Menu Bar", System(30)},
};

QIcon ColourIcon(TThemeColour colour) {
    // A 16 by 12 fill with a one-pixel black outline; the rectangle is shrunk by one so that the
    // right and bottom edges fall inside the pixmap.
    QPixmap pixmap(16, 12);
    pixmap.fill(ThemeColourToQColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}
} // namespace

TColourList::TColourList(const QString& name, QWidget* parent) : QComboBox(parent) {
    setObjectName(name);
    setMaxVisibleItems(16);
    // This entry sits at kCustomIndex and holds colour 0 until a custom colour is set.
    addItem(ColourIcon(0), QStringLiteral("Custom..."), 0);
    for (const TNamedColour& c : kNamedColours)
        addItem(ColourIcon(c.Colour), QString::fromLatin1(c.Name), c.Colour);
    // Starts on the first named colour, and previous_ matches it so that a chooser cancelled at
    // once returns there.
    setCurrentIndex(1);
    previous_ = 1;
    connect(this, &QComboBox::activated, this, &TColourList::Picked);
}

TThemeColour TColourList::Colour() const {
    // With nothing selected (index -1) the colour reads as 0.
    return currentIndex() >= 0 ? currentData().toInt() : 0;
}

void TColourList::SetColour(TThemeColour colour) {
    int index = -1;
    // The custom entry is left out of the search, so its earlier colour never matches; a colour
    // that no named entry holds is placed in the custom entry.
    for (int i = kCustomIndex + 1; i < count() && index < 0; ++i)
        if (itemData(i).toInt() == colour)
            index = i;
    if (index < 0) {
        SetCustom(colour);
        index = kCustomIndex;
    }
    setCurrentIndex(index);
    previous_ = index;
    // Emitted even when the colour was already selected.
    Q_EMIT ColourChanged(colour);
}

void TColourList::SetCustom(TThemeColour colour) {
    setItemData(kCustomIndex, colour);
    setItemIcon(kCustomIndex, ColourIcon(colour));
}

void TColourList::Picked(int index) {
    // Colour() already reads the custom entry at this point, so the chooser starts from the last
    // custom colour, or from 0 at first.
    if (index == kCustomIndex) {
        const std::optional<QColor> chosen = Dialogs().ChooseColour(ThemeColourToQColor(Colour()));
        if (!chosen) {
            // Cancelling restores the entry that was selected before and emits nothing, so the
            // list never rests on the custom entry with a colour nobody chose.
            setCurrentIndex(previous_);
            return;
        }
        SetCustom(QColorToThemeColour(*chosen));
    }
    previous_ = index;
    Q_EMIT ColourChanged(Colour());
}

TTextMemo::TTextMemo(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

QString TTextMemo::Text() const {
    // Joining the blocks gives CR LF line ends; a trailing empty block adds a final CR LF.
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(QStringLiteral("\r\n"));
}

void TTextMemo::SetText(const QString& text) {
    QString lines = text;
    // Only CR LF pairs become LF, so those lines carry no stray CR into the document.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(lines);
}

void TTextMemo::Append(const QString& text) {
    // Inserts at the end of the document without moving the widget's cursor and without checking
    // Room, so appended text is never cut.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

Qt::Alignment TTextMemo::Alignment() const {
    // Only the horizontal part is reported; any vertical flags set through SetAlignment are
    // dropped.
    return document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask;
}

void TTextMemo::SetAlignment(Qt::Alignment alignment) {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    // The viewport is repainted so that the new alignment shows at once.
    viewport()->update();
}

void TTextMemo::SetTextColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
}

int TTextMemo::Room() const {
    // Every line break is CR LF in the document.
    const int length = document()->characterCount() - 1 + document()->blockCount() - 1;
    const QString selected = textCursor().selection().toPlainText();
    // Typing replaces the selection, so its length is given back, with each of its breaks counted
    // twice. With MaxLength 1024, 1020 used and 3 selected, Room is 7.
    return MaxLength - (length - int(selected.size() + selected.count(QLatin1Char('\n'))));
}

void TTextMemo::keyPressEvent(QKeyEvent* event) {
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = event->text();
    // Only printable text or Return/Enter counts as an insertion, and never with Ctrl or Alt held,
    // so shortcuts, navigation and deletion still work at the limit.
    const bool inserts = (lineBreak || (!typed.isEmpty() && typed.at(0).isPrint())) &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // A line break costs 2 and typed text costs its length: with 1 left, Return beeps and is
    // dropped while "a" still goes through.
    if (inserts && (lineBreak ? 2 : int(typed.size())) > Room()) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TTextMemo::insertFromMimeData(const QMimeData* source) {
    // A source without text inserts nothing; otherwise only its plain text is used.
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Room already includes the length of the selection that the paste replaces.
    int room = Room();
    qsizetype kept = 0;
    // Keeps the longest prefix that fits, counting each LF as 2: with room 3, "a\nb" keeps "a\n"
    // and beeps.
    while (kept < text.size()) {
        const int cost = text.at(kept) == QLatin1Char('\n') ? 2 : 1;
        if (cost > room)
            break;
        room -= cost;
        ++kept;
    }
    if (kept < text.size())
        QApplication::beep();
    // Inserting through the widget's cursor replaces the selection, and setting that cursor back
    // leaves the caret after the pasted text.
    QTextCursor cursor = textCursor();
    cursor.insertText(text.left(kept));
    setTextCursor(cursor);
}

TClickLabel::TClickLabel(const QString& name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Emits only when the release is inside the label, so dragging off it cancels the click; the
    // base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Clicked();
    QLabel::mouseReleaseEvent(event);
}
