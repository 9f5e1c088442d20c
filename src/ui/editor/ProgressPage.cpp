/*
 * Builds the progress bar page of the element editor as three tabs. Appearance holds fill, border,
 * progress colour and orientation. Labels holds the percentage text options. Data holds the
 * maximum and value fields, with a data-item tree beside them from which both fields take drops.
 * The only logic is VerticalClick, which keeps the percentage off while the bar is vertical.
 */
#include "ui/editor/ProgressPage.h"

#include "ui/editor/EditorControls.h"
#include "ui/editor/Insertables.h"
#include "ui/widgets/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TProgressPage::TProgressPage(TEditedElement& edited, QWidget* parent)
    : TEditorPage(QStringLiteral("pProgress"), edited, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    ProgressPages = new QTabWidget(this);
    ProgressPages->setObjectName(QStringLiteral("ProgressPages"));
    // Unlike the graph page, there is no palette beside the tabs; the data-item tree sits on the
    // Data tab only.
    row->addWidget(ProgressPages);
    ProgressPages->addTab(CreateAppearance(), QStringLiteral("Appearance"));
    ProgressPages->addTab(CreateLabels(), QStringLiteral("Labels"));
    ProgressPages->addTab(CreateData(), QStringLiteral("Data"));
    ProgressPages->setCurrentWidget(pAppearance);
}

QWidget* TProgressPage::CreateAppearance() {
    pAppearance = new QWidget(ProgressPages);
    pAppearance->setObjectName(QStringLiteral("pAppearance"));
    QGridLayout* grid = FormGrid(pAppearance);
    AddFillAndBorderRows(grid, QStringLiteral("Progress"), pAppearance);
    sProgressProgressColour = NewSwatch(QStringLiteral("sProgressProgressColour"), pAppearance);
    cProgressVertical = NewCheck(QStringLiteral("cProgressVertical"),
                                 QStringLiteral("Vertical progress bar"), pAppearance);
    // toggled fires on every change of the check, including one made in code, so a vertical
    // setting put in by code, not just a click, also clears and disables the percentage box.
    connect(cProgressVertical, &QCheckBox::toggled, this, &TProgressPage::VerticalClick);
    AddRow(grid, QStringLiteral("Progress colour:"), sProgressProgressColour, pAppearance);
    grid->addWidget(cProgressVertical, grid->rowCount(), 0, 1, 3);
    return pAppearance;
}

QWidget* TProgressPage::CreateLabels() {
    pLabels = new QWidget(ProgressPages);
    pLabels->setObjectName(QStringLiteral("pLabels"));
    QGridLayout* grid = FormGrid(pLabels);
    cProgressShowPercentage = NewCheck(QStringLiteral("cProgressShowPercentage"),
                                       QStringLiteral("Show percentage on progress bar"), pLabels);
    // The entries are Left, Center and Right, at indexes 0, 1 and 2.
    cbProgressAlignment = NewList(
        QStringLiteral("cbProgressAlignment"),
        {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, pLabels);
    bProgressFont = NewButton(QStringLiteral("bProgressFont"), QStringLiteral(".."), pLabels);
    bProgressFont->setFixedWidth(32);
    // The same ChooseGraphFont as the graph page's scale font button, so this label font is the
    // element's graph font.
    connect(bProgressFont, &QPushButton::clicked, this, &TProgressPage::ChooseGraphFont);
    sProgressFontColour = NewSwatch(QStringLiteral("sProgressFontColour"), pLabels);
    cProgressBold = NewCheck(QStringLiteral("cProgressBold"), QStringLiteral("Bold"), pLabels);
    // The percentage check takes row 0, so the rows added next start below it.
    grid->addWidget(cProgressShowPercentage, 0, 0, 1, 3);
    AddRow(grid, QStringLiteral("Alignment:"), cbProgressAlignment, pLabels);
    AddRow(grid, QStringLiteral("Scale Font:"), bProgressFont, pLabels);
    AddRow(grid, QStringLiteral("Font Colour:"), sProgressFontColour, pLabels);
    // Placed after the rows above, spanning all three columns.
    grid->addWidget(cProgressBold, grid->rowCount(), 0, 1, 3);
    return pLabels;
}

QWidget* TProgressPage::CreateData() {
    pData = new QWidget(ProgressPages);
    pData->setObjectName(QStringLiteral("pData"));
    auto* sides = new QHBoxLayout(pData);
    sides->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    auto* fields = new QVBoxLayout;
    eProgressMaximum = NewEdit(QStringLiteral("eProgressMaximum"), pData);
    eProgressValue = NewEdit(QStringLiteral("eProgressValue"), pData);
    AcceptInsertables(eProgressMaximum);
    AcceptInsertables(eProgressValue);
    fields->addWidget(Caption(QStringLiteral("Progress maximum:"), pData));
    fields->addWidget(eProgressMaximum);
    fields->addSpacing(6);
    fields->addWidget(Caption(QStringLiteral("Progress value:"), pData));
    fields->addWidget(eProgressValue);
    fields->addStretch();
    // A bare tree rather than a TFInsertables frame, placed to the right of the fields.
    treeTextInsertables = new TInsertablesTree(pData);
    sides->addLayout(fields, 1);
    sides->addWidget(treeTextInsertables);
    return pData;
}

void TProgressPage::VerticalClick() {
    // The percentage is drawn on horizontal bars only.
    const bool vertical = cProgressVertical->isChecked();
    // Turning vertical off checks the percentage again, even if it was unchecked before the bar
    // was made vertical.
    cProgressShowPercentage->setChecked(!vertical);
    cProgressShowPercentage->setEnabled(!vertical);
}
