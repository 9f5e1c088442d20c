#pragma once

#include "ui/editor/EditorPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TColourSwatch;
class TFInsertables;

// A graph: options, colours and its plots. The plot commands change the theme at once, whatever
// button closes the editor.
class TGraphPage final : public TEditorPage {
public:
    TGraphPage(TEditedElement& edited, QWidget* parent);

    void AfterLoad() override { FillPlots(); }

private:
    QWidget* CreateOptions();
    QWidget* CreateSchemes();
    QWidget* CreatePlots();

    // Shows the graph's plots, selecting the row `select` if there is one.
    void FillPlots(int select = -1);
    // The row picked in the list by the user; -1 for none.
    int PickedPlot() const;
    void PlotPicked();
    void AddClick();
    void DeleteClick();
    void MoveClick(int offset);

    QTabWidget* GraphPages;
    QWidget* pOptions;
    QWidget* pSchemes;
    QWidget* pPlots;
    TFInsertables* GraphInsertables;
    QLineEdit* eGraphScaleSize;
    QCheckBox* cbGraphAutoScale;
    QSpinBox* udGraphBufferSize;
    QLineEdit* eGraphBufferSize;
    QSlider* trackgraphOpacity;
    QCheckBox* cbGraphAntialias;
    QCheckBox* cGraphShowScales;
    QPushButton* bGraphScalesFont;
    TColourSwatch* sGraphScalesFontColour;
    QListWidget* lGraphPlots;
    QLineEdit* eGraphPlotValue;
    TColourSwatch* sGraphPlotColour;
    QPushButton* bGraphPlotAdd;
    QPushButton* bGraphPlotDelete;
    QPushButton* bGraphPlotSendForward;
    QPushButton* bGraphPlotSendBackward;
};
