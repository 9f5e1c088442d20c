#pragma once

#include "ui/ProgramObjects.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TUpDown;

// The first-run set-up: which adapter to watch and on which day a usage month begins. Only
// Finish stores anything, and then both settings; closed any other way it leaves the settings
// as they were, so the next start shows it again.
class TFWizard final : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 422;
    static constexpr int ClientHeight = 174;

    explicit TFWizard(const TProgramObjects& objects, QWidget* parent = nullptr);

    QLabel* Image;
    QStackedWidget* Pages;
    QWidget* pAdapter;
    QWidget* pMonthStart;
    QPushButton* BNext;
    QPushButton* BBack;
    QComboBox* cbAdapters;
    QPushButton* bAutoSelect;
    TUpDown* udMonthBegin;
    QLineEdit* eMonthBegin;
    QLabel* LDateSuffix;

private:
    void FormCreate();
    // Goes to a page, running the hide step of the page left and the show step of the next.
    void ShowPage(int index);
    void pAdapterShow();
    void pAdapterHide();
    void pMonthStartShow();
    void pMonthStartHide();
    void BNextClick();
    void BBackClick();
    void bAutoSelectClick();
    void udMonthBeginChangingEx(int value);
    void FinishWizard();

    TProgramObjects objects_;
};
