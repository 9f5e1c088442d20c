/*
 * Declares the editor page for a progress bar: a tab widget holding three sub-page widgets, each
 * returned by its own Create method, plus pointers to the controls the page keeps so it can reach
 * them after construction.
 */
#pragma once

#include "ui/editor/EditorPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TColourSwatch;
class TInsertablesTree;

// A progress bar: appearance, labels and the data it shows.
class TProgressPage final : public TEditorPage {
public:
    TProgressPage(TEditedElement& edited, QWidget* parent);

private:
    QWidget* CreateAppearance();
    QWidget* CreateLabels();
    QWidget* CreateData();
    void VerticalClick();

    QTabWidget* ProgressPages;
    QWidget* pAppearance;
    QWidget* pLabels;
    QWidget* pData;
    TColourSwatch* sProgressProgressColour;
    QCheckBox* cProgressVertical;
    QCheckBox* cProgressShowPercentage;
    QComboBox* cbProgressAlignment;
    QPushButton* bProgressFont;
    TColourSwatch* sProgressFontColour;
    QCheckBox* cProgressBold;
    QLineEdit* eProgressMaximum;
    QLineEdit* eProgressValue;
    TInsertablesTree* treeTextInsertables;
};
