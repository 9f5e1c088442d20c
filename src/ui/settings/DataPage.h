#pragma once

#include "ui/ProgramObjects.h"
#include "ui/settings/SettingsPage.h"

class QLabel;
class QSlider;
class TSettingsBinder;
class TUpDown;

// The Data page: averaging of what is shown, decimal places, and the day a month begins on.
class TDataPage final : public TSettingsPage {
    Q_OBJECT
public:
    TDataPage(const TProgramObjects& objects, TSettingsBinder& binder);

    void Apply() override;

private:
    void udMonthBeginChangingEx(int value);

    TProgramObjects objects_;
    QSlider* averager_;
    TUpDown* accuracy_;
    QLabel* dateSuffix_;
};
