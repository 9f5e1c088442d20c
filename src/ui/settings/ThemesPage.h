#pragma once

#include "theme/ThemeLibrary.h"
#include "ui/ProgramObjects.h"
#include "ui/settings/SettingsPage.h"

class QListWidget;
class QTabWidget;
class TAddonsPage;

// The Themes page: the theme library (create, open the folder, delete, make the default) and the
// Download page with the maker's add-ons. What it does takes effect at once, without OK.
class TThemesPage final : public TSettingsPage {
    Q_OBJECT
public:
    explicit TThemesPage(const TProgramObjects& objects);

    void Shown() override { pThemesShow(); }
    void Hidden() override { pThemesHide(); }
    bool Fetching() const;

Q_SIGNALS:
    // The Download page needs twice the width while it is shown.
    void WantsWide(bool wide);

private:
    void pThemesShow();
    void pThemesHide();
    void pDownloadShow();
    void pDownloadHide();
    void InnerPageChanged();
    void FillThemeList();
    // The library of the active theme, whose listeners hear of deletions; a private one
    // without a theme.
    TThemeLibrary& Library();
    // The names of the selected themes, in list order.
    QStringList SelectedThemes() const;
    void bNewThemeClick();
    void bGoThemesClick();
    void bDeleteThemeClick();
    void bDownloadThemesClick();
    void bSetActiveClick();

    TProgramObjects objects_;
    TThemeLibrary library_;
    QTabWidget* content_;
    QWidget* libraryPage_;
    TAddonsPage* addons_;
    QWidget* shownInner_;
    QListWidget* themes_;
};
