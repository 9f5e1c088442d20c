/*
 * Builds the General settings page: the adapter to monitor, the appearance options, dimming on
 * idle and a reset button. Most controls are bound to one setting each through the binder. The
 * active adapter and the start-with-session box have their own load and save functions instead.
 * pGeneralShow refills the adapter list each time the page is shown. Apply updates the session's
 * autostart entry and hands the chosen adapter's key to the data mine. Reset wipes the data folder
 * after asking, marks it wiped and emits DataReset.
 */
#include "ui/settings/GeneralPage.h"

#include "config/DataFolder.h"
#include "config/DataReset.h"
#include "config/FolderTree.h"
#include "config/Product.h"
#include "config/SettingsFile.h"
#include "seams/Desktop.h"
#include "seams/Messages.h"
#include "ui/GeneralError.h"
#include "ui/settings/AdapterList.h"
#include "ui/settings/SettingsBinder.h"
#include "ui/settings/UpDown.h"
#include "ui/widgets/FormWidgets.h"
#include "usage/DataMine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QIcon PageIcon() {
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
}
} // namespace

TGeneralPage::TGeneralPage(const TProgramObjects& objects, TSettingsBinder& binder)
    : TSettingsPage(QStringLiteral("pGeneral"), QStringLiteral("General"), PageIcon()),
      objects_(objects) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);

    auto* adapters = new QGroupBox(QStringLiteral("Adapters"), this);
    auto* adapterGrid = new QGridLayout(adapters);
    adapterGrid->setContentsMargins(8, 6, 8, 6);
    adapterGrid->setVerticalSpacing(4);
    adapterGrid->addWidget(new QLabel(QStringLiteral("Network adapter to monitor"), adapters), 0, 0,
                           1, 2);
    adapters_ = new QComboBox(adapters);
    adapters_->setObjectName(QStringLiteral("cbAdapters"));
    adapters_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Holds room for 20 characters, so long adapter descriptions do not dictate the width.
    adapters_->setMinimumContentsLength(20);
    adapterGrid->addWidget(adapters_, 1, 0);
    QPushButton* autoDetect =
        NewButton(QStringLiteral("bAutoDetect"), QStringLiteral("Auto-Detect"), adapters);
    adapterGrid->addWidget(autoDetect, 1, 1);
    QCheckBox* cycle = NewCheck(
        QStringLiteral("cCycleAdapters"),
        QStringLiteral("Cycle active adapters when I double click the display window"), adapters);
    adapterGrid->addWidget(cycle, 2, 0, 1, 2);
    adapterGrid->setColumnStretch(0, 1);
    page->addWidget(adapters);

    auto* appearance = new QGroupBox(QStringLiteral("Appearance"), this);
    auto* grid = new QGridLayout(appearance);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(4);
    // Two columns, row by row.
    const struct {
        const char* name;
        const char* caption;
        // Held by reference, so that one entry can be found by comparing addresses.
        const BoolSetting& setting;
    } boxes[] = {
        {"cAlwaysOnTop", "Always on top", Setting::alwaysontop},
        {"cPlaceTrayIcon", "Exist in Windows system tray", Setting::dotrayicon},
        {"cMinimizeOnStart", "Minimize on Startup", Setting::minimizeonstart},
        {"cSnapToScreen", "Snap to edges of screen", Setting::snaptoscreen},
        {"cLoadOnStartup", "Load on Windows startup", Setting::loadonstartup},
        {"cShowDropShadow", "Show drop shadow", Setting::showdropshadow},
        {"cAutoCheck", "Automatically check for updates", Setting::autocheck},
        {"cDimOnSwitch", "Dim on task switch", Setting::dimonswitch},
    };
    binder.Bind(*cycle, Setting::cycleadapters);
    int at = 0;
    for (const auto& b : boxes) {
        QCheckBox* box =
            NewCheck(QLatin1String(b.name), QString::fromLatin1(b.caption), appearance);
        // Entry n goes to row n/2, column n%2. cLoadOnStartup, entry 4, lands at row 2, column 0.
        // The eight entries fill rows 0 to 3, which leaves row 4 for the idle and dim controls.
        grid->addWidget(box, at / 2, at % 2);
        ++at;
        // Only this entry skips ordinary binding: its box is kept and given its own load and save
        // below.
        if (&b.setting == &Setting::loadonstartup)
            loadOnStartup_ = box;
        else
            binder.Bind(*box, b.setting);
    }
    // What the session will do decides, whatever "loadonstartup" says.
    binder.Bind(
        QString::fromLatin1(Setting::loadonstartup.name),
        [this](const TSettingsFile*) {
            // The loader ignores the settings file and shows whether the autostart entry exists.
            loadOnStartup_->setChecked(Desktop().AutostartEntryExists());
        },
        [this](TSettingsFile& s) {
            // Saving still records the box's state in the setting.
            return s.Write(Setting::loadonstartup, loadOnStartup_->isChecked());
        });

    auto* idle = new QHBoxLayout;
    QCheckBox* dimOnIdle =
        NewCheck(QStringLiteral("cDimOnIdle"), QStringLiteral("Dim after idle for"), appearance);
    // Idle period of 1 to 60 seconds.
    auto* idlePeriod = new TUpDown(1, 60, appearance);
    idlePeriod->setObjectName(QStringLiteral("udIdle"));
    idle->addWidget(dimOnIdle);
    idle->addWidget(idlePeriod);
    idle->addSpacing(2);
    idle->addWidget(new QLabel(QStringLiteral("secs"), appearance));
    idle->addStretch(1);
    grid->addLayout(idle, 4, 0);
    binder.Bind(*dimOnIdle, Setting::dimonidle);
    binder.Bind(*idlePeriod, Setting::idleperiod);

    auto* dim = new QHBoxLayout;
    // Dim level of 1 to 90 percent.
    auto* dimFactor = new TUpDown(1, 90, appearance);
    dimFactor->setObjectName(QStringLiteral("udDimFactor"));
    dim->addWidget(new QLabel(QStringLiteral("Dim to"), appearance));
    dim->addWidget(dimFactor);
    dim->addSpacing(2);
    dim->addWidget(new QLabel(QStringLiteral("% of original"), appearance));
    dim->addStretch(1);
    grid->addLayout(dim, 4, 1);
    binder.Bind(*dimFactor, Setting::dimfactor);

    // Kept for the settings they carry, never shown.
    QCheckBox* clickThrough = NewCheck(QStringLiteral("cClickThrough"),
                                       QStringLiteral("Enable click-through mode"), appearance);
    // Hidden, but bound, so their settings still load and save unchanged.
    clickThrough->hide();
    QCheckBox* balloons = NewCheck(QStringLiteral("cEnableBalloons"),
                                   QStringLiteral("Enable balloon messages"), appearance);
    balloons->hide();
    binder.Bind(*clickThrough, Setting::clickthrough);
    binder.Bind(*balloons, Setting::showballoons);
    page->addWidget(appearance);

    // Without any adapter there is no key to store: the watched one stays as it was.
    binder.Bind(QString::fromLatin1(Setting::activeadapter.name), nullptr,
                [this](TSettingsFile& s) {
                    // With an empty list the index is -1, so this returns true without writing
                    // anything. There is no loader, so the list is filled only by pGeneralShow.
                    return adapters_->currentIndex() < 0 ||
                           s.Write(Setting::activeadapter, AdapterKeyOf(adapters_->currentText()));
                });

    auto* reset = new QHBoxLayout;
    QPushButton* resetButton = NewButton(QStringLiteral("Reset"), QStringLiteral("Reset"), this);
    auto* resetNote = new QLabel(
        QStringLiteral("Restore to default state (all logs, themes and setting will be lost)"),
        this);
    resetNote->setWordWrap(true);
    reset->addWidget(resetButton);
    reset->addWidget(resetNote, 1);
    page->addLayout(reset);
    page->addStretch(1);

    connect(autoDetect, &QPushButton::clicked, this, &TGeneralPage::bAutoDetectClick);
    connect(resetButton, &QPushButton::clicked, this, &TGeneralPage::ResetClick);
}

void TGeneralPage::pGeneralShow() {
    // A selection not yet saved gives way to the watched adapter.
    FillAdapterList();
}

void TGeneralPage::FillAdapterList() {
    ::FillAdapterList(objects_.dataMine, *adapters_);
}

void TGeneralPage::bAutoDetectClick() {
    SelectAutoDetectedAdapter(objects_.dataMine, *adapters_);
}

void TGeneralPage::Apply() {
    const bool wanted = loadOnStartup_->isChecked();
    // The autostart entry is set on every Apply, changed or not. Its result decides whether the
    // warning below is shown.
    const bool autostart =
        Desktop().SetAutostartEntry(wanted, QCoreApplication::applicationFilePath());
    // With no adapter selected, the data mine is not told anything.
    if (objects_.dataMine && adapters_->currentIndex() >= 0)
        objects_.dataMine->SelectAdapter(AdapterKeyOf(adapters_->currentText()));
    if (!autostart)
        Messages().Show(QString::fromLatin1(kApplicationTitle),
                        wanted ? QStringLiteral("Meterlyn could not add itself to the programs "
                                                "started with your session.")
                               : QStringLiteral("Meterlyn could not remove itself from the "
                                                "programs started with your session."),
                        MessageIcon::Warning);
}

void TGeneralPage::ResetClick() {
    // Declining the question leaves everything untouched.
    if (!Messages().Ask(QStringLiteral("Reset"),
                        QStringLiteral("Are you sure you want to restore Meterlyn to its default "
                                       "state?\r\n\r\nAll logs, themes and settings will be "
                                       "permanently lost"),
                        MessageIcon::Question))
        return;
    bool deleted = false;
    Guarded([&deleted] {
        // The flag is set only if ResetDataFolder returns normally. If it throws inside Guarded,
        // the flag stays false.
        ResetDataFolder(DataFolder());
        deleted = true;
    });
    // A failure was reported; the program goes on with what is left.
    if (!deleted)
        return;
    // The data folder is marked wiped before the user is told, and then DataReset is emitted to
    // whoever listens.
    SetDataFolderWiped(true);
    Messages().Show(
        QStringLiteral("Restart"),
        QStringLiteral(
            "Meterlyn will now close. Please restart Meterlyn for the changes to take effect"),
        MessageIcon::Information);
    Q_EMIT DataReset();
}
