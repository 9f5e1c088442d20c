#pragma once

#include "theme/ThemeLibrary.h"
#include "updates/HTTPGet.h"

#include <QDialog>
#include <QIcon>
#include <QSpinBox>
#include <QStringList>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class TDisplay;
class TQuotaPage;

// A number box with arrows. A step (arrow button, arrow key, wheel) is told apart from typing,
// since only a step moves what depends on the number at once.
class TUpDown final : public QSpinBox {
    Q_OBJECT
public:
    TUpDown(int minimum, int maximum, QWidget* parent = nullptr);
    // The edit box of the number.
    QLineEdit* Edit() const { return lineEdit(); }
    void stepBy(int steps) override;

Q_SIGNALS:
    void Stepped(int value);
};

// Shows a page of untrusted HTML as text and pictures-free layout: it loads nothing by itself
// (no pictures, no style sheets, no local files); links are handed to the caller.
class TPageViewer final : public QTextBrowser {
    Q_OBJECT
public:
    explicit TPageViewer(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// The adapter key of an adapter list line ("description @key"): the text after its first "@".
QString AdapterKeyOf(const QString& entry);
// The line of the adapter of the default route when the list has it; else the line of the first
// adapter with a link speed, a hardware address and traffic both ways; -1 when there is none.
int AutoDetectAdapter(const QStringList& entries);
// Selects that line in an adapter list; the selection stays when there is none.
void SelectAutoDetectedAdapter(QComboBox& adapters);
// Fills an adapter list from the data mine with the watched adapter selected.
void FillAdapterList(QComboBox& adapters);

// The settings dialog: every setting of the program, the adapter to watch, the theme library
// and the reset of all data. Nothing is stored before OK, except what the Themes page and
// Reset do, which takes effect at once.
class TFSettings final : public QDialog {
    Q_OBJECT
public:
    // New themes are made through the display window, whose theme menu then follows the
    // library; without one those steps are skipped.
    explicit TFSettings(TDisplay* display = nullptr, QWidget* parent = nullptr);
    ~TFSettings() override;

    // Where the add-ons page is fetched from; an empty host restores the maker's web site.
    static void SetAddonsServer(const QString& host, quint16 port);
    // The orderly end of the program after a reset; an empty function restores the default
    // (QCoreApplication::quit).
    static void SetProgramEnd(std::function<void()> end);
    // The size the dialog has whenever the Download page is not shown: this, or more where
    // the desktop's fonts need more room for the captions.
    static constexpr int NormalWidth = 428;
    static constexpr int NormalHeight = 438;
    QSize NormalSize() const { return normalSize_; }
    // The add-ons page is not read past this size.
    static constexpr qint64 MaxPageSize = 2 * 1024 * 1024;
    // Nor waited for longer than this.
    static constexpr int PageTimeoutMs = 30000;

    // The add-ons page in the user's web browser.
    static QString AddonsPageUrl();
    // True from the start of a fetch of the add-ons page until it ends.
    bool Fetching() const { return http_.Active(); }

    QTabWidget* ContentPages;
    QWidget* pGeneral;
    QWidget* pData;
    QWidget* pThemes;
    TQuotaPage* pQuota;
    QPushButton* bOK;
    QPushButton* bCancel;

    QComboBox* cbAdapters;
    QPushButton* bAutoDetect;
    QCheckBox* cCycleAdapters;
    QCheckBox* cAlwaysOnTop;
    QCheckBox* cPlaceTrayIcon;
    QCheckBox* cMinimizeOnStart;
    QCheckBox* cSnapToScreen;
    QCheckBox* cLoadOnStartup;
    QCheckBox* cShowDropShadow;
    QCheckBox* cAutoCheck;
    QCheckBox* cDimOnSwitch;
    QCheckBox* cDimOnIdle;
    TUpDown* udIdle;
    TUpDown* udDimFactor;
    QPushButton* Reset;
    QCheckBox* cClickThrough;
    QCheckBox* cEnableBalloons;

    QSlider* trackAverager;
    TUpDown* udAccuracy;
    TUpDown* udMonthBegin;
    QLineEdit* eMonthBegin;
    QLabel* LDateSuffix;

    QTabWidget* pThemesContent;
    QWidget* pLibrary;
    QWidget* pDownload;
    QListWidget* ThemesList;
    QPushButton* bNewTheme;
    QPushButton* bGoThemes;
    QPushButton* bDeleteTheme;
    QPushButton* bDownloadThemes;
    QPushButton* bSetActive;
    TPageViewer* Browser;

private:
    void CreateGeneralPage();
    void CreateDataPage();
    void CreateThemesPage();

    void FormCreate();
    void LoadSettings();
    // Writes every setting, the autostart entry, and applies what takes effect at once.
    void SaveSettings();
    void FillAdapterList();
    void FillThemeList();
    void ApplyMainElement();

    void ContentPageChanged(int index);
    void ThemesPageChanged(int index);
    void pGeneralShow();
    void pThemesShow();
    void pThemesHide();
    void pDownloadShow();
    void pDownloadHide();

    void bAutoDetectClick();
    void udMonthBeginChangingEx(int value);
    void ResetClick();
    void bOKClick();
    void bCancelClick();
    void bNewThemeClick();
    void bGoThemesClick();
    void bDeleteThemeClick();
    void bDownloadThemesClick();
    void bSetActiveClick();
    void BrowserLinkClicked(const QUrl& link);

    // Doubles the width for the Download page and halves it again; asking twice does nothing.
    void SetWide(bool wide);
    // The library of the active theme, whose listeners hear of deletions; a private one
    // without a theme.
    TThemeLibrary& Library();
    // The names of the selected themes, in list order.
    QStringList SelectedThemes() const;

    void FetchAddonsPage();
    void AddonsPageArrived();
    void AddonsPageFailed();
    void StopFetching();

    TDisplay* display_;
    TThemeLibrary library_;
    QIcon themeIcon_;
    QSize normalSize_;
    QWidget* shownPage_ = nullptr;
    QWidget* shownThemesPage_ = nullptr;
    bool wide_ = false;
    int shiftedBy_ = 0; // to the left, to keep the wide dialog on its screen
    THTTPGet http_;
    QTimer fetchTimeout_;
    QString pageFile_;
};
