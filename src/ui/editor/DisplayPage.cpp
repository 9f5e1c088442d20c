/*
 * Builds the display page's controls and wires up the ones that need more than a plain binding.
 * The colour swatch shares one stored value with its glass check box through a custom binder
 * entry. The tray hint list is refilled from the theme's text elements before each load, and the
 * None button clears the hint. The other controls are only created and named here.
 */
#include "ui/editor/DisplayPage.h"

#include "theme/Theme.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/PropertyBinder.h"
#include "ui/widgets/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <exception>

TDisplayPage::TDisplayPage(TEditedElement& edited, TPropertyBinder& binder, QWidget* parent)
    : TEditorPage(QStringLiteral("pDisplay"), edited, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);

    column->addWidget(Caption(QStringLiteral("Transparency:"), this));
    trackDisplayOpacity = NewTrack(QStringLiteral("trackDisplayOpacity"), this);
    column->addWidget(trackDisplayOpacity);
    column->addWidget(TrackEnds(this));
    column->addSpacing(4);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Column 3 takes the spare width, so the swatch, the style list and the None button keep their
    // natural widths on the left.
    grid->setColumnStretch(3, 1);
    sDisplayColour = NewSwatch(QStringLiteral("sDisplayColour"), this);
    cUseGlassColour = NewCheck(QStringLiteral("cUseGlassColour"),
                               QStringLiteral("Use Vista glass colour (Windows Vista Only)"), this);
    grid->addWidget(Caption(QStringLiteral("Colour:"), this), 0, 0);
    grid->addWidget(sDisplayColour, 0, 1, Qt::AlignLeft);
    // The check box spans columns 2 and 3, beside the swatch.
    grid->addWidget(cUseGlassColour, 0, 2, 1, 2);

    cbDisplayStyle =
        NewList(QStringLiteral("cbDisplayStyle"),
                {QStringLiteral("Borderless Window"), QStringLiteral("Single Window"),
                 QStringLiteral("Sizeable Window"), QStringLiteral("Single ToolWindow"),
                 QStringLiteral("Sizeable ToolWindow")},
                this);
    grid->addWidget(Caption(QStringLiteral("Window Style:"), this), 1, 0);
    grid->addWidget(cbDisplayStyle, 1, 1, 1, 2, Qt::AlignLeft);

    cbSystemTrayHint = new QComboBox(this);
    cbSystemTrayHint->setObjectName(QStringLiteral("cbSystemTrayHint"));
    // Editable with NoInsert: a hint that is not among the listed text elements can still be
    // typed, but typing never adds it to the list.
    cbSystemTrayHint->setEditable(true);
    cbSystemTrayHint->setInsertPolicy(QComboBox::NoInsert);
    cbSystemTrayHint->setMinimumWidth(160);
    bNoHint = NewButton(QStringLiteral("bNoHint"), QStringLiteral("None"), this);
    connect(bNoHint, &QPushButton::clicked, this, &TDisplayPage::NoHintClick);
    grid->addWidget(Caption(QStringLiteral("System tray hint data:"), this), 2, 0);
    grid->addWidget(cbSystemTrayHint, 2, 1, 1, 2);
    grid->addWidget(bNoHint, 2, 3, Qt::AlignLeft);
    column->addLayout(grid);
    column->addSpacing(4);

    auto* transparency = new QHBoxLayout;
    cDisplayTransparency = NewCheck(QStringLiteral("cDisplayTransparency"),
                                    QStringLiteral("Enable transparency colour"), this);
    sDisplayTransparency = NewSwatch(QStringLiteral("sDisplayTransparency"), this);
    transparency->addWidget(cDisplayTransparency);
    transparency->addWidget(sDisplayTransparency);
    transparency->addStretch();
    column->addLayout(transparency);
    cUseGlass = NewCheck(QStringLiteral("cUseGlass"),
                         QStringLiteral("Use glass effect (Windows Vista Only)"), this);
    column->addWidget(cUseGlass);
    column->addStretch();

    // -1 is the glass colour: the check box says so, and the swatch keeps a colour of its own
    // (the editor's default) for when the box is cleared.
    binder.Bind(QStringLiteral("sDisplayColour"),
                {[this](const TProperty& p, const QString& text) {
                     // An empty text yields the editor default, which is the same call the glass
                     // case below uses to get that default.
                     const TThemeColour colour = IntegerOr(text, p.EditorDefault);
                     cUseGlassColour->setChecked(colour == -1);
                     // With -1 stored, the swatch shows the editor default instead, so clearing
                     // the box afterwards writes that default rather than -1.
                     sDisplayColour->SetColour(colour == -1 ? IntegerOr(QString(), p.EditorDefault)
                                                            : colour);
                 },
                 [this](const TProperty&) {
                     // Writes -1 whenever the box is checked, whatever the swatch shows; otherwise
                     // it writes the swatch's colour as a decimal number.
                     return cUseGlassColour->isChecked()
                                ? QStringLiteral("-1")
                                : QString::number(sDisplayColour->Colour());
                 }});
}

void TDisplayPage::FillTrayHintList() {
    QStringList names;
    try {
        TThemeElements& elements = edited_.Theme.Elements();
        for (int i = 0; i < elements.Count(); ++i)
            if (elements.Item(i).Kind() == QLatin1String("TEXT"))
                names << elements.Item(i).Name();
    } catch (const std::exception&) {
        // Whatever could be listed is offered.
    }
    // Sorted without regard to case, so "beta" comes before "Gamma".
    names.sort(Qt::CaseInsensitive);
    // Blocking the combo's signals keeps the clear and refill from reaching anything connected to
    // it as if they were edits.
    const QSignalBlocker quiet(cbSystemTrayHint);
    cbSystemTrayHint->clear();
    cbSystemTrayHint->addItems(names);
    // No entry is selected after the refill; the stored hint is shown afterwards, when the editor
    // loads the controls.
    cbSystemTrayHint->setCurrentIndex(-1);
}

// Both steps are needed, because resetting the index alone leaves typed text in the editable
// field.
void TDisplayPage::NoHintClick() {
    cbSystemTrayHint->setCurrentIndex(-1);
    cbSystemTrayHint->clearEditText();
}
