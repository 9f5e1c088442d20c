#pragma once

#include "ui/ProgramObjects.h"
#include "ui/settings/SettingsPage.h"
#include "usage/Quota.h"

#include <QString>
#include <map>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;

// The "Quota" page of the settings dialog: a data cap per adapter. The controls show the cap of
// the adapter chosen in the list; what is edited is kept per adapter until the dialog's OK
// stores it (Save), so Cancel leaves config.ini as it was.
class TQuotaPage final : public TSettingsPage {
    Q_OBJECT
public:
    explicit TQuotaPage(const TProgramObjects& objects);

    // The adapters of the data mine and any other adapter that has a cap, with their caps.
    void Load();
    // Stores the caps that were changed. Returns false when config.ini could not be written.
    bool Save();

    // The units a limit is entered in, by their factor in bytes: MB, GB and TB.
    static quint64 UnitFactor(int unit);

    QListWidget* lQuotaAdapters;
    QDoubleSpinBox* udQuotaLimit; // 0: no cap
    QComboBox* cbQuotaUnit;
    QDoubleSpinBox* udQuotaDay; // 0: no daily limit
    QComboBox* cbQuotaDayUnit;
    QComboBox* cbQuotaCount; // both, received, sent
    QLineEdit* eQuotaThresholds;

private:
    // Controls to and from the kept caps of one adapter.
    void Show(const QString& key);
    void Take(const QString& key);
    void AdapterChanged();

    TProgramObjects objects_;
    std::map<QString, TQuota> stored_; // as config.ini holds them
    std::map<QString, TQuota> edited_;
    QString shown_; // the adapter the controls belong to
};
