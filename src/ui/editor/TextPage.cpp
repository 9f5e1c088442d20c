/*
 * Builds the text page: a toolbar with font name, size, style toggles and justification toggles,
 * then a memo beside an insertables panel, then a colour list and a line-spacing box. The memo's
 * font and alignment are the single state. The toggles, the size box and the font dialog all
 * change the memo through SetMemoFont or SetMemoJustify, and these then bring the buttons into
 * line. Bind registers loaders and storers with the binder, so loading sets the memo and storing
 * reads it back from the memo rather than from the buttons.
 */
#include "ui/editor/TextPage.h"

#include "seams/Dialogs.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/Insertables.h"
#include "ui/editor/PropertyBinder.h"
#include "ui/widgets/FormWidgets.h"

#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// ShowMemoColour compares the colour list's value against this constant.
constexpr TThemeColour kWhite = 16777215;

// Four lines aligned like the text of a justification button.
QIcon JustifyIcon(Qt::Alignment alignment) {
    // Draws lines of widths 12, 8, 12 and 6 in a 12-pixel band starting at x=2. A centred line
    // starts at 2+(12-w)/2, so w=8 starts at 4. A right-aligned line ends at x=13, so w=6 starts
    // at 8. The lines sit at y 3, 6, 9 and 12.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    const int widths[] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const int width = widths[i];
        int left = 2;
        if (alignment & Qt::AlignHCenter)
            left = 2 + (12 - width) / 2;
        else if (alignment & Qt::AlignRight)
            left = 14 - width;
        painter.drawLine(left, 3 + i * 3, left + width - 1, 3 + i * 3);
    }
    return QIcon(pixmap);
}

// A large "A" over a small one: the picture beside the font name.
QPixmap FontPicture() {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(30, 60, 140));
    painter.drawText(QRect(0, 0, 14, 20), Qt::AlignCenter, QStringLiteral("A"));
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(160, 40, 40));
    // The small letter's rectangle overlaps the large one's right edge (x 10..19 against 0..13),
    // which places it at the lower right of the large letter.
    painter.drawText(QRect(10, 6, 10, 14), Qt::AlignCenter, QStringLiteral("a"));
    return pixmap;
}

// Makes checkable buttons of a fixed 26×26 size; each caller decides whether a button acts alone
// or as part of a group.
QToolButton* NewToggle(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(false);
    button->setFixedSize(26, 26);
    return button;
}

// Only the captions "B", "I" and "U" get bold, italic or underline respectively; any other caption
// is drawn plain.
QToolButton* NewStyleToggle(const QString& name, const QString& caption, QWidget* parent) {
    QToolButton* button = NewToggle(name, parent);
    button->setText(caption);
    QFont font = button->font();
    font.setBold(caption == QLatin1String("B"));
    font.setItalic(caption == QLatin1String("I"));
    font.setUnderline(caption == QLatin1String("U"));
    button->setFont(font);
    return button;
}
} // namespace

TTextPage::TTextPage(TEditedElement& edited, TPropertyBinder& binder, QWidget* parent)
    : TEditorPage(QStringLiteral("pText"), edited, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    iTextFontIcon = new QLabel(this);
    iTextFontIcon->setObjectName(QStringLiteral("iTextFontIcon"));
    iTextFontIcon->setPixmap(FontPicture());
    eTextFontName = NewEdit(QStringLiteral("eTextFontName"), this);
    eTextFontName->setToolTip(QStringLiteral("Double click to change font preferences"));
    // The page filters the name box's events, so that a double click there opens the font dialog
    // (see eventFilter).
    eTextFontName->installEventFilter(this);
    udTextSize = NewUpDown(QStringLiteral("udTextSize"), 4, 999, this, QStringLiteral("eTextSize"));
    // The size box's inner edit is looked up by the name passed to NewUpDown and made read-only so
    // the number cannot be typed in; if no edit of that name is found, the box stays typeable.
    eTextSize = udTextSize->findChild<QLineEdit*>(QStringLiteral("eTextSize"));
    if (eTextSize)
        eTextSize->setReadOnly(true);
    // Every size change rebuilds the memo font, so the memo always shows the box's value.
    connect(udTextSize, &QSpinBox::valueChanged, this, &TTextPage::SizeChange);
    bTextBold = NewStyleToggle(QStringLiteral("bTextBold"), QStringLiteral("B"), this);
    bTextItalic = NewStyleToggle(QStringLiteral("bTextItalic"), QStringLiteral("I"), this);
    bTextUnderline = NewStyleToggle(QStringLiteral("bTextUnderline"), QStringLiteral("U"), this);
    // Each style button flips its own attribute of the memo font; the lambda captures the button
    // so that ToggleMemoStyle knows which attribute to flip.
    for (QToolButton* style : {bTextBold, bTextItalic, bTextUnderline})
        connect(style, &QToolButton::clicked, this, [this, style] { ToggleMemoStyle(style); });
    bJustLeft = NewToggle(QStringLiteral("bJustLeft"), this);
    bJustCenter = NewToggle(QStringLiteral("bJustCenter"), this);
    bJustRight = NewToggle(QStringLiteral("bJustRight"), this);
    bJustLeft->setIcon(JustifyIcon(Qt::AlignLeft));
    bJustCenter->setIcon(JustifyIcon(Qt::AlignHCenter));
    bJustRight->setIcon(JustifyIcon(Qt::AlignRight));
    // The group makes the three justification buttons exclusive, so checking one of them in
    // SetMemoJustify unchecks the other two.
    auto* justify = new QButtonGroup(this);
    justify->addButton(bJustLeft);
    justify->addButton(bJustCenter);
    justify->addButton(bJustRight);
    // These indices are the ones the justification property stores: 0 for left, 1 for centre, 2
    // for right.
    connect(bJustLeft, &QToolButton::clicked, this, [this] { SetMemoJustify(0); });
    connect(bJustCenter, &QToolButton::clicked, this, [this] { SetMemoJustify(1); });
    connect(bJustRight, &QToolButton::clicked, this, [this] { SetMemoJustify(2); });
    tools->addWidget(iTextFontIcon);
    tools->addWidget(eTextFontName, 1);
    tools->addWidget(udTextSize);
    tools->addSpacing(6);
    tools->addWidget(bTextBold);
    tools->addWidget(bTextItalic);
    tools->addWidget(bTextUnderline);
    tools->addSpacing(6);
    tools->addWidget(bJustLeft);
    tools->addWidget(bJustCenter);
    tools->addWidget(bJustRight);
    column->addLayout(tools);

    auto* middle = new QHBoxLayout;
    eTextContent = new TTextMemo(QStringLiteral("eTextContent"), this);
    eTextContent->setMinimumHeight(120);
    AcceptInsertables(eTextContent);
    TextInserables = new TFInsertables(QStringLiteral("TextInserables"), this);
    middle->addWidget(eTextContent, 1);
    middle->addWidget(TextInserables);
    column->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    cbTextColour = new TColourList(QStringLiteral("cbTextColour"), this);
    cbTextColour->setMinimumWidth(150);
    // The memo previews whatever colour is chosen in the list.
    connect(cbTextColour, &TColourList::ColourChanged, this, &TTextPage::ShowMemoColour);
    eTextLineSpacing = NewEdit(QStringLiteral("eTextLineSpacing"), this);
    eTextLineSpacing->setFixedWidth(60);
    bottom->addWidget(cbTextColour);
    bottom->addStretch();
    bottom->addWidget(Caption(QStringLiteral("Line Spacing:"), this));
    bottom->addWidget(eTextLineSpacing);
    column->addLayout(bottom);

    // Bind runs last, so every lambda finds its widgets already created.
    Bind(binder);
}

// The memo's font is what counts: the name box only shows it, the toggles follow it.
void TTextPage::Bind(TPropertyBinder& binder) {
    binder.Bind(QStringLiteral("eTextContent"),
                {[this](const TProperty&, const QString& text) {
                     // Line ends are unified to CRLF. The first replace folds any existing CRLF to
                     // LF, so the second replace does not double them: "a\r\nb\nc" becomes
                     // "a\r\nb\r\nc".
                     QString lines = text;
                     lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                     lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                     eTextContent->SetText(lines);
                 },
                 [this](const TProperty&) { return TrimControl(eTextContent->Text()); }});

    // The name box only shows the family. Store reads the family from the memo font, which the
    // font dialog may have changed since the box was set.
    binder.Bind(QStringLiteral("eTextFontName"),
                {[this](const TProperty&, const QString& text) {
                     eTextFontName->setText(text);
                     QFont font = eTextContent->font();
                     font.setFamily(text);
                     SetMemoFont(font);
                 },
                 [this](const TProperty&) { return eTextContent->font().family(); }});

    binder.Bind(
        QStringLiteral("udTextSize"),
        {[this](const TProperty& p, const QString& text) {
             // SizeChange is called explicitly because setValue emits no valueChanged signal when
             // the value is unchanged, and the memo must still take the size.
             udTextSize->setValue(IntegerOr(text, p.EditorDefault));
             SizeChange();
         },
         [this](const TProperty&) { return QString::number(eTextContent->font().pointSize()); }});

    // One factory serves all three style toggles. The captured button selects bold or italic, and
    // any button other than those two means underline.
    const auto styleBinding = [this](QToolButton* button) {
        return TPropertyBinder::TBinding{[this, button](const TProperty& p, const QString& text) {
                                             QFont font = eTextContent->font();
                                             const bool on = BooleanOf(p, text);
                                             if (button == bTextBold)
                                                 font.setBold(on);
                                             else if (button == bTextItalic)
                                                 font.setItalic(on);
                                             else
                                                 font.setUnderline(on);
                                             // SetMemoFont also sets the toggles' checked state,
                                             // so loaded styles show on the buttons.
                                             SetMemoFont(font);
                                         },
                                         [this, button](const TProperty&) {
                                             const QFont font = eTextContent->font();
                                             if (button == bTextBold)
                                                 return BooleanText(font.bold());
                                             if (button == bTextItalic)
                                                 return BooleanText(font.italic());
                                             return BooleanText(font.underline());
                                         }};
    };
    binder.Bind(QStringLiteral("bTextBold"), styleBinding(bTextBold));
    binder.Bind(QStringLiteral("bTextItalic"), styleBinding(bTextItalic));
    binder.Bind(QStringLiteral("bTextUnderline"), styleBinding(bTextUnderline));

    // The justification is bound under the left button's name only, and that one binding covers
    // all three buttons.
    binder.Bind(QStringLiteral("bJustLeft"), {[this](const TProperty& p, const QString& text) {
                                                  // A text that is not an integer takes the editor
                                                  // default, and any number other than 1 or 2 selects
                                                  // left.
                                                  SetMemoJustify(IntegerOr(text, p.EditorDefault));
                                              },
                                              [this](const TProperty&) {
                                                  // The value is read from the memo's alignment, not
                                                  // from the buttons, and mapped back to the same 0, 1
                                                  // and 2 indices.
                                                  const Qt::Alignment alignment =
                                                      eTextContent->Alignment();
                                                  if (alignment & Qt::AlignHCenter)
                                                      return QStringLiteral("1");
                                                  if (alignment & Qt::AlignRight)
                                                      return QStringLiteral("2");
                                                  return QStringLiteral("0");
                                              }});
}

// A double click on the name box is consumed, so the edit does not handle it as well. Entering the
// box shows its tooltip at once rather than after the hover delay. All other events go to the base
// filter.
bool TTextPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == eTextFontName) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            FontNameDoubleClick();
            return true;
        }
        if (event->type() == QEvent::Enter)
            QToolTip::showText(QCursor::pos(), eTextFontName->toolTip(), eTextFontName);
    }
    return TEditorPage::eventFilter(watched, event);
}

void TTextPage::SetMemoFont(const QFont& font) {
    eTextContent->setFont(font);
    // Signals are blocked while the toggles follow the font, so setting their checked state emits
    // nothing.
    QSignalBlocker blockBold(bTextBold), blockItalic(bTextItalic), blockUnder(bTextUnderline);
    bTextBold->setChecked(font.bold());
    bTextItalic->setChecked(font.italic());
    bTextUnderline->setChecked(font.underline());
}

void TTextPage::FontNameDoubleClick() {
    // A cancelled dialog returns no font and leaves everything unchanged.
    const std::optional<QFont> chosen = Dialogs().ChooseFont(eTextContent->font());
    if (!chosen)
        return;
    QFont font = *chosen;
    // A font sized in pixels reports a pointSize of -1; in that case the box's current size is
    // kept.
    if (font.pointSize() <= 0)
        font.setPointSize(udTextSize->value());
    eTextFontName->setText(font.family());
    SetMemoFont(font);
    // The box keeps the size within its range, and the memo follows the box.
    udTextSize->setValue(font.pointSize());
    SizeChange();
}

void TTextPage::SizeChange() {
    // The memo's current font is taken so that the family and styles survive; only the size
    // changes.
    QFont font = eTextContent->font();
    font.setPointSize(udTextSize->value());
    SetMemoFont(font);
}

void TTextPage::ShowMemoColour() {
    // White text would vanish on the white memo.
    const TThemeColour colour = cbTextColour->Colour();
    eTextContent->SetTextColour(colour == kWhite ? QColor(Qt::black) : ThemeColourToQColor(colour));
}

// The current style is read from the memo font rather than from the button. SetMemoFont then sets
// the button's checked state to match the memo.
void TTextPage::ToggleMemoStyle(QToolButton* button) {
    QFont font = eTextContent->font();
    if (button == bTextBold)
        font.setBold(!font.bold());
    else if (button == bTextItalic)
        font.setItalic(!font.italic());
    else
        font.setUnderline(!font.underline());
    SetMemoFont(font);
}

void TTextPage::SetMemoJustify(int justify) {
    // Any value other than 1 or 2 falls back to left, so -1 or 7 gives left justification.
    Qt::Alignment alignment = Qt::AlignLeft;
    QToolButton* button = bJustLeft;
    if (justify == 1) {
        alignment = Qt::AlignHCenter;
        button = bJustCenter;
    } else if (justify == 2) {
        alignment = Qt::AlignRight;
        button = bJustRight;
    }
    eTextContent->SetAlignment(alignment);
    // Checking this button unchecks the others through the exclusive group, which is how loading a
    // justification updates the toolbar.
    button->setChecked(true);
}
