/*
 * Builds the Themes page around an inner tab widget: a Library tab listing the themes with buttons
 * to act on them, and a Download tab holding the add-ons page. InnerPageChanged passes showing and
 * hiding on to the add-ons page and emits WantsWide, so the dialog is wide only while Download is
 * in view. Leaving the Themes page returns to Library and asks for the normal width. Creating and
 * deleting themes refill the list from Library().
 */
#include "ui/settings/ThemesPage.h"

#include "config/SettingsFile.h"
#include "seams/Messages.h"
#include "seams/Shell.h"
#include "theme/Theme.h"
#include "ui/GeneralError.h"
#include "ui/settings/AddonsPage.h"
#include "ui/settings/ThemeCommands.h"
#include "ui/widgets/FormWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QIcon FolderIcon() {
    return QIcon::fromTheme(QStringLiteral("folder"),
                            QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}
} // namespace

TThemesPage::TThemesPage(const TProgramObjects& objects)
    : TSettingsPage(QStringLiteral("pThemes"), QStringLiteral("Themes"), FolderIcon()),
      objects_(objects) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);

    content_ = new QTabWidget(this);
    content_->setObjectName(QStringLiteral("pThemesContent"));
    page->addWidget(content_);

    // The page has no parent here, and addTab hands it to content_.
    libraryPage_ = new QWidget;
    libraryPage_->setObjectName(QStringLiteral("pLibrary"));
    content_->addTab(libraryPage_, QStringLiteral("Library"));
    auto* library = new QHBoxLayout(libraryPage_);
    themes_ = new QListWidget(libraryPage_);
    themes_->setObjectName(QStringLiteral("ThemesList"));
    themes_->setViewMode(QListView::IconMode);
    themes_->setIconSize(QSize(32, 32));
    themes_->setGridSize(QSize(96, 72));
    themes_->setWordWrap(true);
    themes_->setMovement(QListView::Static);
    themes_->setResizeMode(QListView::Adjust);
    themes_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    themes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    library->addWidget(themes_, 1);

    auto* buttons = new QVBoxLayout;
    // Each button is made on the Library tab, stacked in the right-hand column and wired to a
    // member function of this page.
    const auto button = [&](const char* name, const QString& caption, auto click) {
        QPushButton* b = NewButton(QLatin1String(name), caption, libraryPage_);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, click);
    };
    button("bNewTheme", QStringLiteral("&Create New.."), &TThemesPage::bNewThemeClick);
    button("bGoThemes", QStringLiteral("Go to Themes"), &TThemesPage::bGoThemesClick);
    button("bDeleteTheme", QStringLiteral("&Delete"), &TThemesPage::bDeleteThemeClick);
    button("bDownloadThemes", QStringLiteral("&Download Themes"),
           &TThemesPage::bDownloadThemesClick);
    button("bSetActive", QStringLiteral("&Set Default"), &TThemesPage::bSetActiveClick);
    buttons->addStretch(1);
    library->addLayout(buttons);

    addons_ = new TAddonsPage;
    content_->addTab(addons_, QStringLiteral("Download"));
    // Starts as Library, the tab content_ shows first, so InnerPageChanged can tell when Download
    // is left.
    shownInner_ = libraryPage_;
    connect(content_, &QTabWidget::currentChanged, this, &TThemesPage::InnerPageChanged);
}

bool TThemesPage::Fetching() const {
    return addons_->Fetching();
}

void TThemesPage::pThemesShow() {
    FillThemeList();
}

void TThemesPage::pThemesHide() {
    // Coming back, the Library is shown; leaving Download on the way halves the width.
    content_->setCurrentWidget(libraryPage_);
    Q_EMIT WantsWide(false);
}

void TThemesPage::InnerPageChanged() {
    QWidget* previous = shownInner_;
    shownInner_ = content_->currentWidget();
    if (previous == shownInner_)
        return;
    // Hiding comes before showing, as in the dialog's PageChanged.
    if (previous == addons_)
        pDownloadHide();
    if (shownInner_ == addons_)
        pDownloadShow();
}

void TThemesPage::pDownloadShow() {
    // The dialog is widened before the add-ons page hears it is shown, and narrowed only after it
    // hears it is hidden.
    Q_EMIT WantsWide(true);
    addons_->Shown();
}

void TThemesPage::pDownloadHide() {
    addons_->Hidden();
    Q_EMIT WantsWide(false);
}

void TThemesPage::FillThemeList() {
    themes_->clear();
    for (const QString& name : Library().ListThemes())
        new QListWidgetItem(Icon(), name, themes_);
}

TThemeLibrary& TThemesPage::Library() {
    // Without a theme object, the page falls back to its own library_.
    return objects_.theme ? objects_.theme->Library() : library_;
}

QStringList TThemesPage::SelectedThemes() const {
    // Names come in list order, not in the order they were selected.
    QStringList names;
    for (int i = 0; i < themes_->count(); ++i)
        if (const QListWidgetItem* item = themes_->item(i); item->isSelected())
            names << item->text();
    return names;
}

void TThemesPage::bNewThemeClick() {
    Guarded([this] { CreateNewTheme(objects_.theme, objects_.settings); });
    // The list is refilled even when creation failed or was cancelled.
    FillThemeList();
}

void TThemesPage::bGoThemesClick() {
    Shell().Open(ThemesFolder());
}

void TThemesPage::bDownloadThemesClick() {
    Shell().Open(TAddonsPage::AddonsPageUrl());
}

void TThemesPage::bDeleteThemeClick() {
    const QStringList selected = SelectedThemes();
    if (!selected.isEmpty() &&
        Messages().Ask(QStringLiteral("Delete"),
                       QStringLiteral("Are you sure you want to delete the selected themes "
                                      "permanently?"),
                       MessageIcon::Question)) {
        for (const QString& name : selected) {
            // Read at each theme: the default is compared as stored, a missing one as empty.
            const TSettingsFile* s = objects_.settings;
            const QString active =
                s ? s->ReadString(QString::fromLatin1(Setting::activetheme.section),
                                  QString::fromLatin1(Setting::activetheme.name), QString())
                  : QString();
            // Each selected theme gets its own check against the default, and answering no to the
            // second question skips only that theme.
            if (name == active &&
                !Messages().Ask(QStringLiteral("Delete Default"),
                                QStringLiteral("'") + name +
                                    QStringLiteral("' is set as the default theme. Are you sure "
                                                   "you want to delete it?"),
                                MessageIcon::Question))
                continue;
            // A theme that cannot be deleted simply stays.
            Library().DeleteTheme(name);
        }
    }
    // The list is refilled even when nothing was deleted.
    FillThemeList();
}

void TThemesPage::bSetActiveClick() {
    const QStringList selected = SelectedThemes();
    if (selected.isEmpty())
        return;
    // With several themes selected, the first in list order becomes the default.
    const QString name = selected.first();
    // The default is written before the question, so answering no still changes the default but
    // leaves the loaded theme as it is.
    if (objects_.settings)
        (void)objects_.settings->Write(Setting::activetheme, name); // as for the menu's choice
    if (!Messages().Ask(QStringLiteral("Load Default"),
                        QStringLiteral("Do you want to load the new default theme now?"),
                        MessageIcon::Question))
        return;
    // LoadTheme is given the file that ThemeFile returns for the name, and only when a theme
    // object exists.
    Guarded([this, &name] {
        if (objects_.theme)
            objects_.theme->LoadTheme(ThemeFile(name));
    });
}
