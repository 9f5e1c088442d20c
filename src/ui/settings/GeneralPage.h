#pragma once

#include "ui/ProgramObjects.h"
#include "ui/settings/SettingsPage.h"

class QCheckBox;
class QComboBox;
class TSettingsBinder;

// The General page: the adapter to watch, the window's appearance and the reset of all data.
class TGeneralPage final : public TSettingsPage {
    Q_OBJECT
public:
    TGeneralPage(const TProgramObjects& objects, TSettingsBinder& binder);

    void Shown() override { pGeneralShow(); }
    void Apply() override;

Q_SIGNALS:
    // The data folder was emptied: the program has to end.
    void DataReset();

private:
    void pGeneralShow();
    void FillAdapterList();
    void bAutoDetectClick();
    void ResetClick();

    TProgramObjects objects_;
    QComboBox* adapters_;
    QCheckBox* loadOnStartup_;
};
