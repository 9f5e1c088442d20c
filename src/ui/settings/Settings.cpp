/*
 * Builds the settings dialog from its pages, tracks which page is in view and stores everything
 * when OK is pressed. The pages share one TSettingsBinder for single-key settings, while the Quota
 * page keeps its own per-adapter caps, and loading and saving call both. OK writes the binder's
 * keys and the caps, lets each page Apply and closes only when nothing failed. The dialog has a
 * fixed size and widens only while the Themes page asks for it.
 */
#include "ui/settings/Settings.h"

#include "config/Errors.h"
#include "config/SettingsFile.h"
#include "seams/ProgramEnd.h"
#include "theme/Theme.h"
#include "ui/GeneralError.h"
#include "ui/MainWindow.h"
#include "ui/settings/DataPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/QuotaPage.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/ThemesPage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The order OK writes the keys in, which is the order new keys get in config.ini.
const QStringList kSaveOrder = {
    QStringLiteral("cycleadapters"),  QStringLiteral("alwaysontop"),
    QStringLiteral("dotrayicon"),     QStringLiteral("minimizeonstart"),
    QStringLiteral("snaptoscreen"),   QStringLiteral("loadonstartup"),
    QStringLiteral("showdropshadow"), QStringLiteral("dimonswitch"),
    QStringLiteral("dimonidle"),      QStringLiteral("clickthrough"),
    QStringLiteral("idleperiod"),     QStringLiteral("dimfactor"),
    QStringLiteral("activeadapter"),  QStringLiteral("averagedata"),
    QStringLiteral("showballoons"),   QStringLiteral("autocheck"),
    QStringLiteral("accuracy"),       QStringLiteral("monthoffset"),
};
} // namespace

// binder_ is built from objects.settings, which may be null, and the pages bind their keys to it
// while they are constructed below.
TFSettings::TFSettings(const TProgramObjects& objects, QWidget* parent)
    : QDialog(parent), objects_(objects), binder_(objects.settings) {
    setObjectName(QStringLiteral("FSettings"));
    setWindowTitle(QStringLiteral("Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("ContentPages"));
    pages_->setIconSize(QSize(16, 16));
    layout->addWidget(pages_, 1);

    auto* general = new TGeneralPage(objects_, binder_);
    connect(general, &TGeneralPage::DataReset, this, &TFSettings::DataReset);
    AddPage(general);
    AddPage(new TDataPage(objects_, binder_));
    themes_ = new TThemesPage(objects_);
    connect(themes_, &TThemesPage::WantsWide, this, &TFSettings::SetWide);
    AddPage(themes_);
    // Caps are kept per adapter, not in the binder's one-key-one-control table.
    quota_ = new TQuotaPage(objects_);
    AddPage(quota_);
    // The order only matters at Save, so setting it after the pages have bound their keys is
    // enough.
    binder_.SetOrder(kSaveOrder);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFSettings::bOKClick);
    connect(cancel, &QPushButton::clicked, this, &TFSettings::bCancelClick);

    // Captions are never cut: larger fonts than the dialog was laid out for widen it.
    normalSize_ = minimumSizeHint().expandedTo(QSize(NormalWidth, NormalHeight));
    setFixedSize(normalSize_);

    // Centred on the screen, not on the display window.
    CentreWindow(*this, nullptr);

    // FormCreate runs before currentChanged is connected, so the first page's Shown is called
    // once, by FormCreate, and not again by PageChanged.
    FormCreate();
    connect(pages_, &QTabWidget::currentChanged, this, &TFSettings::PageChanged);
}

void TFSettings::FormCreate() {
    pages_->setCurrentIndex(0);
    // Needs at least one page in pageList_.
    shownPage_ = pageList_.front();
    LoadSettings();
    shownPage_->Shown();
}

void TFSettings::LoadSettings() {
    binder_.Load();
    quota_->Load();
}

TFSettings::~TFSettings() = default;

bool TFSettings::Fetching() const {
    return themes_->Fetching();
}

void TFSettings::AddPage(TSettingsPage* page) {
    pages_->addTab(page, page->Icon(), page->Caption());
    pageList_.push_back(page);
}

void TFSettings::PageChanged() {
    TSettingsPage* previous = shownPage_;
    // The page that left view gets Hidden before the new one gets Shown, and a change to the same
    // page does nothing.
    shownPage_ = qobject_cast<TSettingsPage*>(pages_->currentWidget());
    if (previous == shownPage_)
        return;
    if (previous)
        previous->Hidden();
    if (shownPage_)
        shownPage_->Shown();
}

void TFSettings::SetWide(bool wide) {
    if (wide == wide_)
        return;
    wide_ = wide;
    setFixedSize(wide ? normalSize_.width() * 2 : normalSize_.width(), normalSize_.height());
    // The wider dialog stays on its screen; narrow again, it goes back where it was.
    if (wide) {
        shiftedBy_ = 0;
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // Example: with the available area ending at x 1919 and the widened frame ending at
            // 2100, overflow is 181. The clamp never shifts further than the frame's distance from
            // the area's left edge, and a negative overflow gives no shift.
            const int overflow = frameGeometry().right() - area.right();
            shiftedBy_ = std::clamp(overflow, 0, std::max(0, frameGeometry().left() - area.left()));
        }
        if (shiftedBy_ > 0)
            move(x() - shiftedBy_, y());
    } else if (shiftedBy_ > 0) {
        move(x() + shiftedBy_, y());
        shiftedBy_ = 0;
    }
}

void TFSettings::SaveSettings() {
    TSettingsFile* s = objects_.settings;
    if (!s)
        return;
    bool written = binder_.Save();
    // quota_->Save() is evaluated first, so the caps are written even when the binder failed.
    written = quota_->Save() && written;
    // Apply runs on every page even when a write failed, and only then is the error raised.
    for (TSettingsPage* page : pageList_)
        page->Apply();
    if (!written)
        throw EMeterlynError(QStringLiteral("Meterlyn could not write its settings to \"%1\". "
                                            "Please make sure the file can be written.")
                                 .arg(s->FileName()));
}

void TFSettings::ApplyMainElement() {
    if (!objects_.theme)
        return;
    if (TThemeElement* main = objects_.theme->Elements().Find(QStringLiteral("main")))
        main->Build(false);
}

void TFSettings::bOKClick() {
    bool saved = false;
    // saved is set only after SaveSettings returns without throwing.
    Guarded([this, &saved] {
        SaveSettings();
        saved = true;
    });
    // Settings that could not be stored keep the dialog open.
    if (!saved)
        return;
    // The main element is rebuilt only once the settings are stored, and the dialog is accepted
    // after that.
    Guarded([this] { ApplyMainElement(); });
    accept();
}

void TFSettings::bCancelClick() {
    reject();
}

void TFSettings::DataReset() {
    // The dialog is closed as if cancelled before the program ends, so nothing on the pages is
    // saved.
    reject();
    EndProgram();
}
