#pragma once

#include "ui/MessageBoxes.h"
#include "ui/ProgramObjects.h"

#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class TArchive;
class TDayListModel;

// The log manager: one adapter's usage log day by day, newest first, in the unit the user
// chooses; it switches the recording of that adapter on and off, erases the log, or replaces it
// with a log file of the earlier major version. It is shown modally while the sampler goes on
// logging, and its list follows the growing log once a second.
class TLogManager final : public QDialog {
    Q_OBJECT
public:
    // The logs of the data mine, the unit and the recording switches in the settings file.
    explicit TLogManager(const TProgramObjects& objects, QWidget* parent = nullptr);
    ~TLogManager() override;

    // The once-a-second step: fills the list again and selects the same positions as before.
    void UpdateTimer();
    // The log shown, owned by the log set; none before an adapter is chosen.
    TArchive* ShownLog() const { return log_; }
    // The background a row is drawn with: green for the focused row, lilac for today's row, no
    // colour (invalid) for any other.
    QColor RowTint(int row) const;

    QLabel* lViewAdapter;
    QComboBox* cbAdapterList;
    QTableView* DataWindow;
    QLabel* lViewDataIn;
    QComboBox* cbDataFormat;
    QTabWidget* PageControl;
    QWidget* pTasks;
    QPushButton* bDeleteAll;
    QPushButton* bImport;
    QPushButton* bExport;
    QCheckBox* cEnableLogging;
    QPushButton* bOK;
    QTimer* Update;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void cbAdapterListSelect();
    void cbDataFormatSelect();
    void cEnableLoggingClick();
    void bDeleteAllClick();
    void bImportClick();
    void bExportClick();
    void bOKClick();
    void RefreshList();

    TProgramObjects objects_;
    TDayListModel* days_; // owned by the window
    TArchive* log_ = nullptr;
    int logsHandler_ = 0; // with the data mine, which frees its logs when they change hands
    bool centred_ = false;
    // Boxes raised by its commands are the window's.
    TBoxOwner boxOwner_{*this};
};
