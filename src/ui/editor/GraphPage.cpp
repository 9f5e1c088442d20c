/*
 * Builds the graph page of the element editor as three tabs (Options, Schemes and Plots), with a
 * data-item palette beside them from which the scale size and plot value fields take drops. Apart
 * from the font button, the Options and Schemes controls are only created and placed here. The
 * Plots tab works on the theme directly: Add, Delete and the two move buttons call TTheme, then
 * FillPlots redraws the list from the element's node. Picking a row copies that plot back into the
 * value field and swatch. Every action first checks edited_.Element, which turns null when the
 * theme drops the element while the editor is open.
 */
#include "ui/editor/GraphPage.h"

#include "document/PropertyTable.h"
#include "seams/Messages.h"
#include "theme/Theme.h"
#include "ui/editor/EditorControls.h"
#include "ui/editor/Insertables.h"
#include "ui/editor/PropertyBinder.h"
#include "ui/widgets/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The tab widget gets stretch 1, so it takes all spare width and the palette keeps its own size.
// The page opens on Options, not on the tab added last.
TGraphPage::TGraphPage(TEditedElement& edited, QWidget* parent)
    : TEditorPage(QStringLiteral("pGraph"), edited, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    GraphPages = new QTabWidget(this);
    GraphPages->setObjectName(QStringLiteral("GraphPages"));
    GraphInsertables = new TFInsertables(QStringLiteral("GraphInsertables"), this);
    row->addWidget(GraphPages, 1);
    row->addWidget(GraphInsertables);
    GraphPages->addTab(CreateOptions(), QStringLiteral("Options"));
    GraphPages->addTab(CreateSchemes(), QStringLiteral("Schemes"));
    GraphPages->addTab(CreatePlots(), QStringLiteral("Plots"));
    GraphPages->setCurrentWidget(pOptions);
}

QWidget* TGraphPage::CreateOptions() {
    pOptions = new QWidget(GraphPages);
    pOptions->setObjectName(QStringLiteral("pOptions"));
    auto* column = new QVBoxLayout(pOptions);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    auto* scale = new QHBoxLayout;
    eGraphScaleSize = NewEdit(QStringLiteral("eGraphScaleSize"), pOptions);
    AcceptInsertables(eGraphScaleSize);
    scale->addWidget(Caption(QStringLiteral("Maximum data axis size:"), pOptions));
    scale->addWidget(eGraphScaleSize, 1);
    column->addLayout(scale);
    cbGraphAutoScale = NewCheck(QStringLiteral("cbGraphAutoScale"),
                                QStringLiteral("Automatically resize axis to fit data"), pOptions);
    column->addWidget(cbGraphAutoScale);
    auto* buffer = new QHBoxLayout;
    // The spin box limits the buffer to 2 through 500 periods.
    udGraphBufferSize = NewUpDown(QStringLiteral("udGraphBufferSize"), 2, 500, pOptions,
                                  QStringLiteral("eGraphBufferSize"));
    // The spin box's text field is found by the name given to NewUpDown, so the two names must
    // match; findChild returns null if they do not.
    eGraphBufferSize = udGraphBufferSize->findChild<QLineEdit*>(QStringLiteral("eGraphBufferSize"));
    buffer->addWidget(Caption(QStringLiteral("Plot buffer:"), pOptions));
    buffer->addWidget(udGraphBufferSize);
    buffer->addWidget(Caption(QStringLiteral("periods"), pOptions));
    buffer->addStretch();
    column->addLayout(buffer);
    column->addSpacing(4);
    column->addWidget(Caption(QStringLiteral("Transparency:"), pOptions));
    trackgraphOpacity = NewTrack(QStringLiteral("trackgraphOpacity"), pOptions);
    column->addWidget(trackgraphOpacity);
    column->addWidget(TrackEnds(pOptions));
    cbGraphAntialias =
        NewCheck(QStringLiteral("cbGraphAntialias"),
                 QStringLiteral("Anti-alias graph data region for smoother edges"), pOptions);
    column->addWidget(cbGraphAntialias);
    column->addStretch();
    return pOptions;
}

QWidget* TGraphPage::CreateSchemes() {
    pSchemes = new QWidget(GraphPages);
    pSchemes->setObjectName(QStringLiteral("pSchemes"));
    QGridLayout* grid = FormGrid(pSchemes);
    // Fill and border rows come first, so the rows added below land under them.
    AddFillAndBorderRows(grid, QStringLiteral("Graph"), pSchemes);
    cGraphShowScales = NewCheck(QStringLiteral("cGraphShowScales"),
                                QStringLiteral("Show scale numbers"), pSchemes);
    bGraphScalesFont =
        NewButton(QStringLiteral("bGraphScalesFont"), QStringLiteral(".."), pSchemes);
    bGraphScalesFont->setFixedWidth(32);
    // The chooser is ChooseGraphFont, the same one the progress page's font button calls.
    connect(bGraphScalesFont, &QPushButton::clicked, this, &TGraphPage::ChooseGraphFont);
    sGraphScalesFontColour = NewSwatch(QStringLiteral("sGraphScalesFontColour"), pSchemes);
    // rowCount() gives the next free row, and the check box spans all three columns of the form.
    grid->addWidget(cGraphShowScales, grid->rowCount(), 0, 1, 3);
    AddRow(grid, QStringLiteral("Scale Font:"), bGraphScalesFont, pSchemes);
    AddRow(grid, QStringLiteral("Font Colour:"), sGraphScalesFontColour, pSchemes);
    return pSchemes;
}

QWidget* TGraphPage::CreatePlots() {
    pPlots = new QWidget(GraphPages);
    pPlots->setObjectName(QStringLiteral("pPlots"));
    auto* column = new QVBoxLayout(pPlots);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addWidget(Caption(QStringLiteral("Plots are drawn from top to bottom"), pPlots));
    auto* middle = new QHBoxLayout;
    lGraphPlots = new QListWidget(pPlots);
    lGraphPlots->setObjectName(QStringLiteral("lGraphPlots"));
    lGraphPlots->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a row the user picks (highlighted) fills the fields: the list taking the focus makes a
    // row current without picking it.
    connect(lGraphPlots, &QListWidget::itemSelectionChanged, this, &TGraphPage::PlotPicked);
    auto* buttons = new QVBoxLayout;
    bGraphPlotAdd = NewButton(QStringLiteral("bGraphPlotAdd"), QStringLiteral("&Add"), pPlots);
    bGraphPlotDelete =
        NewButton(QStringLiteral("bGraphPlotDelete"), QStringLiteral("&Delete"), pPlots);
    bGraphPlotSendForward =
        NewButton(QStringLiteral("bGraphPlotSendForward"), QStringLiteral("S&end Forward"), pPlots);
    bGraphPlotSendBackward = NewButton(QStringLiteral("bGraphPlotSendBackward"),
                                       QStringLiteral("&Send Backward"), pPlots);
    connect(bGraphPlotAdd, &QPushButton::clicked, this, &TGraphPage::AddClick);
    connect(bGraphPlotDelete, &QPushButton::clicked, this, &TGraphPage::DeleteClick);
    // Send Forward passes +1 and Send Backward passes -1 to MovePlot as the row offset.
    connect(bGraphPlotSendForward, &QPushButton::clicked, this, [this] { MoveClick(+1); });
    connect(bGraphPlotSendBackward, &QPushButton::clicked, this, [this] { MoveClick(-1); });
    for (QPushButton* b :
         {bGraphPlotAdd, bGraphPlotDelete, bGraphPlotSendForward, bGraphPlotSendBackward})
        buttons->addWidget(b);
    buttons->addStretch();
    middle->addWidget(lGraphPlots, 1);
    middle->addLayout(buttons);
    column->addLayout(middle, 1);
    auto* entry = new QHBoxLayout;
    eGraphPlotValue = NewEdit(QStringLiteral("eGraphPlotValue"), pPlots);
    AcceptInsertables(eGraphPlotValue);
    sGraphPlotColour = NewSwatch(QStringLiteral("sGraphPlotColour"), pPlots);
    // Until a row is picked, the swatch shows the editor default of the plot colour, so Add has a
    // colour to store even when none was chosen.
    sGraphPlotColour->SetColour(IntegerOr(QString(), Props::PlotColour.EditorDefault));
    entry->addWidget(eGraphPlotValue, 1);
    entry->addWidget(sGraphPlotColour);
    column->addLayout(entry);
    return pPlots;
}

// Signals are blocked while the list is rebuilt, so neither clearing nor selecting the row passed
// in runs PlotPicked; the value and colour fields keep what they hold.
void TGraphPage::FillPlots(int select) {
    const QSignalBlocker quiet(lGraphPlots);
    lGraphPlots->clear();
    if (!edited_.Element)
        return;
    for (const TPlotEntry& plot : TTheme::Plots(*edited_.Element)) {
        auto* row = new QListWidgetItem(plot.Value, lGraphPlots);
        // Each row is painted in its plot's colour.
        const QColor colour = ThemeColourToQColor(plot.Colour);
        row->setBackground(colour);
        // Text is white on dark rows and black on light ones, by weighted brightness. Pure blue
        // (0,0,255) gives 114*255/1000 = 29, under 140, so white; yellow (255,255,0) gives
        // (76245+149685)/1000 = 225, so black.
        const int luminance =
            (299 * colour.red() + 587 * colour.green() + 114 * colour.blue()) / 1000;
        row->setForeground(luminance < 140 ? Qt::white : Qt::black);
    }
    // A row outside the list, such as the default -1, leaves nothing selected.
    if (select >= 0 && select < lGraphPlots->count())
        lGraphPlots->setCurrentRow(select);
}

// Reads the selection, not the current row, so a row that only became current when the list took
// the focus counts as none.
int TGraphPage::PickedPlot() const {
    const QList<QListWidgetItem*> picked = lGraphPlots->selectedItems();
    return picked.isEmpty() ? -1 : lGraphPlots->row(picked.first());
}

void TGraphPage::PlotPicked() {
    const int row = PickedPlot();
    if (!edited_.Element || row < 0)
        return;
    // Reads the plots again from the element rather than from the list rows, passing the editor
    // default of the plot colour, so the fields get the stored value and colour.
    const std::vector<TPlotEntry> plots =
        TTheme::Plots(*edited_.Element, Props::PlotColour.EditorDefault);
    // Guards against a row that no longer matches the node's plots.
    if (size_t(row) >= plots.size())
        return;
    eGraphPlotValue->setText(plots[size_t(row)].Value);
    sGraphPlotColour->SetColour(plots[size_t(row)].Colour);
}

void TGraphPage::AddClick() {
    if (!edited_.Element)
        return;
    // The value is trimmed before storing, and the plot goes into the node at once. The refilled
    // list has nothing selected.
    edited_.Theme.AddPlot(*edited_.Element,
                          {TrimControl(eGraphPlotValue->text()), sGraphPlotColour->Colour()});
    FillPlots();
}

void TGraphPage::DeleteClick() {
    const int row = PickedPlot();
    if (!edited_.Element || row < 0)
        return;
    // Asks first; a No leaves the plot in place.
    if (!Messages().Ask(QStringLiteral("Delete Plot"),
                        QStringLiteral("Are you sure you want to delete this plot from the graph?"),
                        MessageIcon::Question))
        return;
    if (!edited_.Element)
        return; // the theme went away while the question was open
    // The list is rebuilt only when DeletePlot reports a change, and then nothing is selected, so
    // the next Delete needs a new pick.
    if (edited_.Theme.DeletePlot(*edited_.Element, row))
        FillPlots();
}

void TGraphPage::MoveClick(int offset) {
    const int row = PickedPlot();
    if (!edited_.Element || row < 0)
        return;
    // The moved plot stays picked. From row 2, Send Forward asks MovePlot for an offset of +1, and
    // when it returns true FillPlots selects row 3. When MovePlot returns false, the list stays as
    // it was.
    if (edited_.Theme.MovePlot(*edited_.Element, row, offset))
        FillPlots(row + offset);
}
