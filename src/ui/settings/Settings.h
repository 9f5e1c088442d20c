#pragma once

#include "ui/ProgramObjects.h"
#include "ui/settings/SettingsBinder.h"

#include <QDialog>
#include <functional>
#include <vector>

class QTabWidget;
class TQuotaPage;
class TSettingsPage;
class TThemesPage;

// The settings dialog: every setting of the program, the adapter to watch, the theme library
// and the reset of all data. Nothing is stored before OK, except what the Themes page and
// Reset do, which takes effect at once. Each page is a class of its own; a new page is made in
// the constructor beside the others.
class TFSettings final : public QDialog {
    Q_OBJECT
public:
    explicit TFSettings(const TProgramObjects& objects, QWidget* parent = nullptr);
    ~TFSettings() override;

    // The size the dialog has whenever the Download page is not shown: this, or more where
    // the desktop's fonts need more room for the captions.
    static constexpr int NormalWidth = 428;
    static constexpr int NormalHeight = 438;
    QSize NormalSize() const { return normalSize_; }
    // True from the start of a fetch of the add-ons page until it ends.
    bool Fetching() const;

private:
    void AddPage(TSettingsPage* page);
    void FormCreate();
    void LoadSettings();
    void PageChanged();
    // Writes every setting and applies what takes effect at once.
    void SaveSettings();
    void ApplyMainElement();
    void bOKClick();
    void bCancelClick();
    void DataReset();
    // Doubles the width for the Download page and halves it again; asking twice does nothing.
    void SetWide(bool wide);

    TProgramObjects objects_;
    TSettingsBinder binder_;
    QTabWidget* pages_;
    std::vector<TSettingsPage*> pageList_; // owned by pages_
    TThemesPage* themes_ = nullptr;
    TQuotaPage* quota_ = nullptr;
    TSettingsPage* shownPage_ = nullptr;
    QSize normalSize_;
    bool wide_ = false;
    int shiftedBy_ = 0; // to the left, to keep the wide dialog on its screen
};
