#include "ui/settings/Settings.h"

#include "config/DataFolder.h"
#include "config/Errors.h"
#include "config/FolderTree.h"
#include "config/Product.h"
#include "config/SettingsFile.h"
#include "config/Toolbox.h"
#include "seams/Desktop.h"
#include "seams/FileSystem.h"
#include "seams/Messages.h"
#include "seams/Shell.h"
#include "theme/Theme.h"
#include "ui/GeneralError.h"
#include "ui/display/Display.h"
#include "ui/settings/QuotaPage.h"
#include "usage/DataMine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStringDecoder>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString addonsHost;
quint16 addonsPort = 80;
std::function<void()> programEnd;

const QString kZeroAddress = QStringLiteral("00-00-00-00-00-00");

QLabel* Label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

QCheckBox* CheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QIcon Icon(const char* themeName, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QIcon::fromTheme(QLatin1String(themeName), style->standardIcon(fallback));
}

// A page as HTML: a message with the add-ons page's address as a link.
QString MessagePage(const QString& text) {
    const QString url = TFSettings::AddonsPageUrl().toHtmlEscaped();
    return QStringLiteral("<p>%1</p><p><a href=\"%2\">%2</a></p>").arg(text.toHtmlEscaped(), url);
}

// The page's text: the reply's charset, else the page's own declaration, else UTF-8.
QString DecodePage(const QByteArray& bytes, const QString& contentType) {
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString name = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (const auto encoding = QStringConverter::encodingForHtml(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}
} // namespace

TUpDown::TUpDown(int minimum, int maximum, QWidget* parent) : QSpinBox(parent) {
    setRange(minimum, maximum);
}

void TUpDown::stepBy(int steps) {
    const int before = value();
    QSpinBox::stepBy(steps);
    if (value() != before)
        Q_EMIT Stepped(value());
}

TPageViewer::TPageViewer(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TPageViewer::loadResource(int, const QUrl&) {
    return {};
}

QString AdapterKeyOf(const QString& entry) {
    if (!entry.contains(QLatin1Char('@')))
        return {};
    return GetToken(entry, QStringLiteral("@"), 2, true);
}

int AutoDetectAdapter(const QStringList& entries) {
    if (!DataMine)
        return -1;
    // The interface the traffic goes through is the one a user means, whatever its speed.
    if (const TAdapter* routed = DataMine->DefaultRouteAdapter())
        for (int i = 0; i < entries.size(); ++i)
            if (AdapterKeyOf(entries[i]) == routed->PhysicalAddress)
                return i;
    for (int i = 0; i < entries.size(); ++i) {
        const QString key = AdapterKeyOf(entries[i]);
        const TAdapter* adapter = DataMine->Adapters->FindByAddress(key);
        // Loopback and tunnels have no hardware address, whatever key they go by.
        if (adapter && adapter->Speed != 0 && adapter->HasPhysicalAddress && key != kZeroAddress &&
            adapter->LastIn != 0 && adapter->LastOut != 0)
            return i;
    }
    return -1;
}

TFSettings::TFSettings(TDisplay* display, QWidget* parent) : QDialog(parent), display_(display) {
    setObjectName(QStringLiteral("FSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    themeIcon_ = Icon("folder", QStyle::SP_DirIcon, style());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    ContentPages = new QTabWidget(this);
    ContentPages->setObjectName(QStringLiteral("ContentPages"));
    ContentPages->setIconSize(QSize(16, 16));
    layout->addWidget(ContentPages, 1);

    CreateGeneralPage();
    CreateDataPage();
    CreateThemesPage();
    pQuota = new TQuotaPage;
    ContentPages->addTab(pQuota, Icon("network-wireless", QStyle::SP_DriveNetIcon, style()),
                         QStringLiteral("Quota"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, &TFSettings::bOKClick);
    connect(bCancel, &QPushButton::clicked, this, &TFSettings::bCancelClick);
    connect(ContentPages, &QTabWidget::currentChanged, this, &TFSettings::ContentPageChanged);
    connect(pThemesContent, &QTabWidget::currentChanged, this, &TFSettings::ThemesPageChanged);

    fetchTimeout_.setSingleShot(true);
    connect(&fetchTimeout_, &QTimer::timeout, this, [this] {
        StopFetching();
        AddonsPageFailed();
    });
    http_.OnComplete = [this](THTTPGet*) { AddonsPageArrived(); };
    http_.OnFail = [this](THTTPGet*, int) { AddonsPageFailed(); };
    http_.OnProgress = [this](THTTPGet* get) {
        if (get->BytesReceived() > MaxPageSize + THTTPResponseParser::MaxHeaderSize) {
            StopFetching();
            AddonsPageFailed();
        }
    };

    // Captions are never cut: larger fonts than the dialog was laid out for widen it.
    normalSize_ = minimumSizeHint().expandedTo(QSize(NormalWidth, NormalHeight));
    setFixedSize(normalSize_);

    // Centred on the screen, not on the display window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TFSettings::~TFSettings() {
    StopFetching();
}

void TFSettings::SetAddonsServer(const QString& host, quint16 port) {
    addonsHost = host;
    addonsPort = host.isEmpty() ? 80 : port;
}

void TFSettings::SetProgramEnd(std::function<void()> end) {
    programEnd = std::move(end);
}

QString TFSettings::AddonsPageUrl() {
    return QStringLiteral("http://") + QString::fromLatin1(kMakerHost) +
           QString::fromLatin1(kAddonsPath);
}

void TFSettings::CreateGeneralPage() {
    pGeneral = new QWidget;
    pGeneral->setObjectName(QStringLiteral("pGeneral"));
    ContentPages->addTab(pGeneral, Icon("preferences-system", QStyle::SP_ComputerIcon, style()),
                         QStringLiteral("General"));
    auto* page = new QVBoxLayout(pGeneral);
    page->setContentsMargins(8, 8, 8, 8);

    auto* adapters = new QGroupBox(QStringLiteral("Adapters"), pGeneral);
    auto* adapterGrid = new QGridLayout(adapters);
    adapterGrid->setContentsMargins(8, 6, 8, 6);
    adapterGrid->setVerticalSpacing(4);
    adapterGrid->addWidget(Label(QStringLiteral("Network adapter to monitor"), adapters), 0, 0, 1,
                           2);
    cbAdapters = new QComboBox(adapters);
    cbAdapters->setObjectName(QStringLiteral("cbAdapters"));
    cbAdapters->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbAdapters->setMinimumContentsLength(20);
    adapterGrid->addWidget(cbAdapters, 1, 0);
    bAutoDetect = Button("bAutoDetect", QStringLiteral("Auto-Detect"), adapters);
    adapterGrid->addWidget(bAutoDetect, 1, 1);
    cCycleAdapters = CheckBox(
        "cCycleAdapters",
        QStringLiteral("Cycle active adapters when I double click the display window"), adapters);
    adapterGrid->addWidget(cCycleAdapters, 2, 0, 1, 2);
    adapterGrid->setColumnStretch(0, 1);
    page->addWidget(adapters);

    auto* appearance = new QGroupBox(QStringLiteral("Appearance"), pGeneral);
    auto* grid = new QGridLayout(appearance);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(4);
    cAlwaysOnTop = CheckBox("cAlwaysOnTop", QStringLiteral("Always on top"), appearance);
    cPlaceTrayIcon =
        CheckBox("cPlaceTrayIcon", QStringLiteral("Exist in Windows system tray"), appearance);
    cMinimizeOnStart =
        CheckBox("cMinimizeOnStart", QStringLiteral("Minimize on Startup"), appearance);
    cSnapToScreen =
        CheckBox("cSnapToScreen", QStringLiteral("Snap to edges of screen"), appearance);
    cLoadOnStartup =
        CheckBox("cLoadOnStartup", QStringLiteral("Load on Windows startup"), appearance);
    cShowDropShadow = CheckBox("cShowDropShadow", QStringLiteral("Show drop shadow"), appearance);
    cAutoCheck =
        CheckBox("cAutoCheck", QStringLiteral("Automatically check for updates"), appearance);
    cDimOnSwitch = CheckBox("cDimOnSwitch", QStringLiteral("Dim on task switch"), appearance);
    QCheckBox* const boxes[] = {cAlwaysOnTop,   cPlaceTrayIcon,  cMinimizeOnStart, cSnapToScreen,
                                cLoadOnStartup, cShowDropShadow, cAutoCheck,       cDimOnSwitch};
    for (int i = 0; i < 8; ++i)
        grid->addWidget(boxes[i], i / 2, i % 2);

    auto* idle = new QHBoxLayout;
    cDimOnIdle = CheckBox("cDimOnIdle", QStringLiteral("Dim after idle for"), appearance);
    udIdle = new TUpDown(1, 60, appearance);
    udIdle->setObjectName(QStringLiteral("udIdle"));
    idle->addWidget(cDimOnIdle);
    idle->addWidget(udIdle);
    idle->addSpacing(2);
    idle->addWidget(Label(QStringLiteral("secs"), appearance));
    idle->addStretch(1);
    grid->addLayout(idle, 4, 0);

    auto* dim = new QHBoxLayout;
    udDimFactor = new TUpDown(1, 90, appearance);
    udDimFactor->setObjectName(QStringLiteral("udDimFactor"));
    dim->addWidget(Label(QStringLiteral("Dim to"), appearance));
    dim->addWidget(udDimFactor);
    dim->addSpacing(2);
    dim->addWidget(Label(QStringLiteral("% of original"), appearance));
    dim->addStretch(1);
    grid->addLayout(dim, 4, 1);

    // Kept for the settings they carry, never shown.
    cClickThrough =
        CheckBox("cClickThrough", QStringLiteral("Enable click-through mode"), appearance);
    cClickThrough->hide();
    cEnableBalloons =
        CheckBox("cEnableBalloons", QStringLiteral("Enable balloon messages"), appearance);
    cEnableBalloons->hide();
    page->addWidget(appearance);

    auto* reset = new QHBoxLayout;
    Reset = Button("Reset", QStringLiteral("Reset"), pGeneral);
    QLabel* resetNote = Label(
        QStringLiteral("Restore to default state (all logs, themes and setting will be lost)"),
        pGeneral);
    resetNote->setWordWrap(true);
    reset->addWidget(Reset);
    reset->addWidget(resetNote, 1);
    page->addLayout(reset);
    page->addStretch(1);

    connect(bAutoDetect, &QPushButton::clicked, this, &TFSettings::bAutoDetectClick);
    connect(Reset, &QPushButton::clicked, this, &TFSettings::ResetClick);
}

void TFSettings::CreateDataPage() {
    pData = new QWidget;
    pData->setObjectName(QStringLiteral("pData"));
    ContentPages->addTab(pData, Icon("utilities-system-monitor", QStyle::SP_DriveNetIcon, style()),
                         QStringLiteral("Data"));
    auto* page = new QVBoxLayout(pData);
    page->setContentsMargins(8, 8, 8, 8);

    page->addWidget(Label(QStringLiteral("Visual data averaging duration:"), pData));
    trackAverager = new QSlider(Qt::Horizontal, pData);
    trackAverager->setObjectName(QStringLiteral("trackAverager"));
    trackAverager->setRange(0, 10);
    trackAverager->setPageStep(1);
    trackAverager->setTickPosition(QSlider::TicksBelow);
    trackAverager->setTickInterval(1);
    page->addWidget(trackAverager);
    auto* ends = new QHBoxLayout;
    ends->addWidget(Label(QStringLiteral("No Average"), pData));
    ends->addStretch(1);
    ends->addWidget(Label(QStringLiteral("10 Seconds"), pData));
    page->addLayout(ends);
    QLabel* note = Label(
        QStringLiteral("(Less averaged data is more accurate but may produce 'spikes' on graphs)"),
        pData);
    note->setWordWrap(true);
    page->addWidget(note);
    page->addSpacing(16);

    auto* accuracy = new QHBoxLayout;
    udAccuracy = new TUpDown(0, 14, pData);
    udAccuracy->setObjectName(QStringLiteral("udAccuracy"));
    accuracy->addWidget(Label(QStringLiteral("Perform calculations to"), pData));
    accuracy->addWidget(udAccuracy);
    accuracy->addWidget(Label(QStringLiteral("decimal places"), pData));
    accuracy->addStretch(1);
    page->addLayout(accuracy);

    auto* month = new QHBoxLayout;
    udMonthBegin = new TUpDown(1, 31, pData);
    udMonthBegin->setObjectName(QStringLiteral("udMonthBegin"));
    eMonthBegin = udMonthBegin->Edit();
    eMonthBegin->setObjectName(QStringLiteral("eMonthBegin"));
    LDateSuffix = Label(QString(), pData);
    LDateSuffix->setObjectName(QStringLiteral("LDateSuffix"));
    month->addWidget(Label(QStringLiteral("Months should begin on the"), pData));
    auto* day = new QHBoxLayout;
    day->setSpacing(2);
    day->addWidget(udMonthBegin);
    day->addWidget(LDateSuffix);
    month->addLayout(day);
    month->addStretch(1);
    page->addLayout(month);
    page->addStretch(1);

    connect(udMonthBegin, &TUpDown::Stepped, this, &TFSettings::udMonthBeginChangingEx);
}

void TFSettings::CreateThemesPage() {
    pThemes = new QWidget;
    pThemes->setObjectName(QStringLiteral("pThemes"));
    ContentPages->addTab(pThemes, themeIcon_, QStringLiteral("Themes"));
    auto* page = new QVBoxLayout(pThemes);
    page->setContentsMargins(6, 6, 6, 6);

    pThemesContent = new QTabWidget(pThemes);
    pThemesContent->setObjectName(QStringLiteral("pThemesContent"));
    page->addWidget(pThemesContent);

    pLibrary = new QWidget;
    pLibrary->setObjectName(QStringLiteral("pLibrary"));
    pThemesContent->addTab(pLibrary, QStringLiteral("Library"));
    auto* library = new QHBoxLayout(pLibrary);
    ThemesList = new QListWidget(pLibrary);
    ThemesList->setObjectName(QStringLiteral("ThemesList"));
    ThemesList->setViewMode(QListView::IconMode);
    ThemesList->setIconSize(QSize(32, 32));
    ThemesList->setGridSize(QSize(96, 72));
    ThemesList->setWordWrap(true);
    ThemesList->setMovement(QListView::Static);
    ThemesList->setResizeMode(QListView::Adjust);
    ThemesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ThemesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    library->addWidget(ThemesList, 1);
    auto* buttons = new QVBoxLayout;
    bNewTheme = Button("bNewTheme", QStringLiteral("&Create New.."), pLibrary);
    bGoThemes = Button("bGoThemes", QStringLiteral("Go to Themes"), pLibrary);
    bDeleteTheme = Button("bDeleteTheme", QStringLiteral("&Delete"), pLibrary);
    bDownloadThemes = Button("bDownloadThemes", QStringLiteral("&Download Themes"), pLibrary);
    bSetActive = Button("bSetActive", QStringLiteral("&Set Default"), pLibrary);
    for (QPushButton* button : {bNewTheme, bGoThemes, bDeleteTheme, bDownloadThemes, bSetActive})
        buttons->addWidget(button);
    buttons->addStretch(1);
    library->addLayout(buttons);

    pDownload = new QWidget;
    pDownload->setObjectName(QStringLiteral("pDownload"));
    pThemesContent->addTab(pDownload, QStringLiteral("Download"));
    auto* download = new QVBoxLayout(pDownload);
    download->setContentsMargins(0, 0, 0, 0);
    Browser = new TPageViewer(pDownload);
    Browser->setObjectName(QStringLiteral("Browser"));
    download->addWidget(Browser);
    shownThemesPage_ = pLibrary;

    connect(bNewTheme, &QPushButton::clicked, this, &TFSettings::bNewThemeClick);
    connect(bGoThemes, &QPushButton::clicked, this, &TFSettings::bGoThemesClick);
    connect(bDeleteTheme, &QPushButton::clicked, this, &TFSettings::bDeleteThemeClick);
    connect(bDownloadThemes, &QPushButton::clicked, this, &TFSettings::bDownloadThemesClick);
    connect(bSetActive, &QPushButton::clicked, this, &TFSettings::bSetActiveClick);
    connect(Browser, &QTextBrowser::anchorClicked, this, &TFSettings::BrowserLinkClicked);
}

void TFSettings::FormCreate() {
    ContentPages->setCurrentWidget(pGeneral);
    shownPage_ = pGeneral;
    LoadSettings();
    pGeneralShow();
}

void TFSettings::LoadSettings() {
    pQuota->Load();
    const TSettingsFile* s = SettingsFile;
    const auto flag = [s](const BoolSetting& setting) {
        return s ? s->Read(setting) : setting.defaultValue;
    };
    const auto number = [s](const IntSetting& setting) {
        return s ? s->Read(setting) : setting.defaultValue;
    };
    cCycleAdapters->setChecked(flag(Setting::cycleadapters));
    cAlwaysOnTop->setChecked(flag(Setting::alwaysontop));
    cPlaceTrayIcon->setChecked(flag(Setting::dotrayicon));
    cMinimizeOnStart->setChecked(flag(Setting::minimizeonstart));
    cSnapToScreen->setChecked(flag(Setting::snaptoscreen));
    cShowDropShadow->setChecked(flag(Setting::showdropshadow));
    cAutoCheck->setChecked(flag(Setting::autocheck));
    cDimOnSwitch->setChecked(flag(Setting::dimonswitch));
    cDimOnIdle->setChecked(flag(Setting::dimonidle));
    cClickThrough->setChecked(flag(Setting::clickthrough));
    cEnableBalloons->setChecked(flag(Setting::showballoons));
    udIdle->setValue(number(Setting::idleperiod));
    udDimFactor->setValue(number(Setting::dimfactor));
    trackAverager->setValue(number(Setting::averagedata));
    udAccuracy->setValue(number(Setting::accuracy));
    udMonthBegin->setValue(number(Setting::monthoffset) + 1);
    LDateSuffix->setText(OrdinalSuffix(udMonthBegin->value()));
    // What the session will do decides, whatever "loadonstartup" says.
    cLoadOnStartup->setChecked(Desktop().AutostartEntryExists());
}

void TFSettings::FillAdapterList() {
    ::FillAdapterList(*cbAdapters);
}

void TFSettings::FillThemeList() {
    ThemesList->clear();
    for (const QString& name : Library().ListThemes())
        new QListWidgetItem(themeIcon_, name, ThemesList);
}

void TFSettings::ContentPageChanged(int) {
    QWidget* previous = shownPage_;
    shownPage_ = ContentPages->currentWidget();
    if (previous == shownPage_)
        return;
    if (previous == pThemes)
        pThemesHide();
    if (shownPage_ == pGeneral)
        pGeneralShow();
    else if (shownPage_ == pThemes)
        pThemesShow();
}

void TFSettings::ThemesPageChanged(int) {
    QWidget* previous = shownThemesPage_;
    shownThemesPage_ = pThemesContent->currentWidget();
    if (previous == shownThemesPage_)
        return;
    if (previous == pDownload)
        pDownloadHide();
    if (shownThemesPage_ == pDownload)
        pDownloadShow();
}

void TFSettings::pGeneralShow() {
    // A selection not yet saved gives way to the watched adapter.
    FillAdapterList();
}

void TFSettings::pThemesShow() {
    FillThemeList();
}

void TFSettings::pThemesHide() {
    // Coming back, the Library is shown; leaving Download on the way halves the width.
    pThemesContent->setCurrentWidget(pLibrary);
    SetWide(false);
}

void TFSettings::pDownloadShow() {
    SetWide(true);
    FetchAddonsPage();
}

void TFSettings::pDownloadHide() {
    StopFetching();
    SetWide(false);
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

void FillAdapterList(QComboBox& adapters) {
    adapters.clear();
    if (!DataMine)
        return;
    QStringList entries;
    const int index = DataMine->ListAdapters(&entries);
    adapters.addItems(entries);
    if (!entries.isEmpty())
        adapters.setCurrentIndex(std::clamp(index, 0, int(entries.size()) - 1));
}

void SelectAutoDetectedAdapter(QComboBox& adapters) {
    QStringList entries;
    for (int i = 0; i < adapters.count(); ++i)
        entries << adapters.itemText(i);
    const int found = AutoDetectAdapter(entries);
    if (found >= 0)
        adapters.setCurrentIndex(found);
}

void TFSettings::bAutoDetectClick() {
    SelectAutoDetectedAdapter(*cbAdapters);
}

void TFSettings::udMonthBeginChangingEx(int value) {
    LDateSuffix->setText(OrdinalSuffix(value));
}

void TFSettings::SaveSettings() {
    TSettingsFile* s = SettingsFile;
    if (!s)
        return;
    bool written = true;
    const auto write = [&written](bool ok) { written = written && ok; };
    write(s->Write(Setting::cycleadapters, cCycleAdapters->isChecked()));
    write(s->Write(Setting::alwaysontop, cAlwaysOnTop->isChecked()));
    write(s->Write(Setting::dotrayicon, cPlaceTrayIcon->isChecked()));
    write(s->Write(Setting::minimizeonstart, cMinimizeOnStart->isChecked()));
    write(s->Write(Setting::snaptoscreen, cSnapToScreen->isChecked()));
    write(s->Write(Setting::loadonstartup, cLoadOnStartup->isChecked()));
    write(s->Write(Setting::showdropshadow, cShowDropShadow->isChecked()));
    write(s->Write(Setting::dimonswitch, cDimOnSwitch->isChecked()));
    write(s->Write(Setting::dimonidle, cDimOnIdle->isChecked()));
    write(s->Write(Setting::clickthrough, cClickThrough->isChecked()));
    write(s->Write(Setting::idleperiod, udIdle->value()));
    write(s->Write(Setting::dimfactor, udDimFactor->value()));
    // Without any adapter there is no key to store: the watched one stays as it was.
    const bool adapterChosen = cbAdapters->currentIndex() >= 0;
    const QString key = adapterChosen ? AdapterKeyOf(cbAdapters->currentText()) : QString();
    if (adapterChosen)
        write(s->Write(Setting::activeadapter, key));
    write(s->Write(Setting::averagedata, trackAverager->value()));
    write(s->Write(Setting::showballoons, cEnableBalloons->isChecked()));
    write(s->Write(Setting::autocheck, cAutoCheck->isChecked()));
    write(s->Write(Setting::accuracy, udAccuracy->value()));
    write(s->Write(Setting::monthoffset, udMonthBegin->value() - 1));
    write(pQuota->Save());

    const bool autostart = Desktop().SetAutostartEntry(cLoadOnStartup->isChecked(),
                                                       QCoreApplication::applicationFilePath());

    // What takes effect at once. The program's values follow their keys by themselves as well;
    // these steps make it so whoever listens.
    if (DataMine)
        DataMine->Archives->ReloadPeriodSettings();
    AverageData = static_cast<quint8>(std::clamp(s->Read(Setting::averagedata), 0, 10));
    if (DataMine && adapterChosen)
        DataMine->SelectAdapter(key);
    Accuracy = static_cast<quint8>(udAccuracy->value());

    if (!autostart)
        Messages().Show(QString::fromLatin1(kApplicationTitle),
                        cLoadOnStartup->isChecked()
                            ? QStringLiteral("Meterlyn could not add itself to the programs "
                                             "started with your session.")
                            : QStringLiteral("Meterlyn could not remove itself from the "
                                             "programs started with your session."),
                        MessageIcon::Warning);
    if (!written)
        throw EMeterlynError(QStringLiteral("Meterlyn could not write its settings to \"%1\". "
                                            "Please make sure the file can be written.")
                                 .arg(s->FileName()));
}

void TFSettings::ApplyMainElement() {
    if (!Theme)
        return;
    if (TThemeElement* main = Theme->Elements().Find(QStringLiteral("main")))
        main->Build(false);
}

void TFSettings::bOKClick() {
    bool saved = false;
    Guarded([this, &saved] {
        SaveSettings();
        saved = true;
    });
    // Settings that could not be stored keep the dialog open.
    if (!saved)
        return;
    Guarded([this] { ApplyMainElement(); });
    accept();
}

void TFSettings::bCancelClick() {
    reject();
}

void TFSettings::ResetClick() {
    if (!Messages().Ask(QStringLiteral("Reset"),
                        QStringLiteral("Are you sure you want to restore Meterlyn to its default "
                                       "state?\r\n\r\nAll logs, themes and settings will be "
                                       "permanently lost"),
                        MessageIcon::Question))
        return;
    bool deleted = false;
    Guarded([&deleted] {
        DeleteFolderTree(DataFolder());
        deleted = true;
    });
    // A failure was reported; the program goes on with what is left.
    if (!deleted)
        return;
    SetDataFolderWiped(true);
    Messages().Show(
        QStringLiteral("Restart"),
        QStringLiteral(
            "Meterlyn will now close. Please restart Meterlyn for the changes to take effect"),
        MessageIcon::Information);
    reject();
    if (programEnd)
        programEnd();
    else
        QCoreApplication::quit();
}

TThemeLibrary& TFSettings::Library() {
    return Theme ? Theme->Library() : library_;
}

QStringList TFSettings::SelectedThemes() const {
    QStringList names;
    for (int i = 0; i < ThemesList->count(); ++i)
        if (const QListWidgetItem* item = ThemesList->item(i); item->isSelected())
            names << item->text();
    return names;
}

void TFSettings::bNewThemeClick() {
    Guarded([this] {
        if (display_)
            display_->CreateNewTheme();
    });
    FillThemeList();
}

void TFSettings::bGoThemesClick() {
    Shell().Open(ThemesFolder());
}

void TFSettings::bDeleteThemeClick() {
    const QStringList selected = SelectedThemes();
    if (!selected.isEmpty() &&
        Messages().Ask(QStringLiteral("Delete"),
                       QStringLiteral("Are you sure you want to delete the selected themes "
                                      "permanently?"),
                       MessageIcon::Question)) {
        for (const QString& name : selected) {
            // Read at each theme: the default is compared as stored, a missing one as empty.
            const QString active =
                SettingsFile
                    ? SettingsFile->ReadString(QString::fromLatin1(Setting::activetheme.section),
                                               QString::fromLatin1(Setting::activetheme.name),
                                               QString())
                    : QString();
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
    FillThemeList();
    if (display_)
        display_->RefreshThemeMenu();
}

void TFSettings::bDownloadThemesClick() {
    Shell().Open(AddonsPageUrl());
}

void TFSettings::bSetActiveClick() {
    const QStringList selected = SelectedThemes();
    if (selected.isEmpty())
        return;
    const QString name = selected.first();
    if (SettingsFile)
        SettingsFile->Write(Setting::activetheme, name);
    if (!Messages().Ask(QStringLiteral("Load Default"),
                        QStringLiteral("Do you want to load the new default theme now?"),
                        MessageIcon::Question))
        return;
    Guarded([&name] {
        if (Theme)
            Theme->LoadTheme(ThemeFile(name));
    });
}

void TFSettings::FetchAddonsPage() {
    StopFetching();
    Browser->setHtml(QStringLiteral("<p>Loading the add-ons page..</p>"));
    pageFile_ = DataFolder() + QStringLiteral("addons.htm");
    // Whatever an earlier run left there, a link included, goes first.
    QFile::remove(pageFile_);
    const QString host = addonsHost.isEmpty() ? QString::fromLatin1(kMakerHost) : addonsHost;
    try {
        http_.Download(host + QString::fromLatin1(kAddonsPath), pageFile_, addonsPort);
    } catch (const std::exception&) {
        AddonsPageFailed();
        return;
    }
    fetchTimeout_.start(PageTimeoutMs);
}

void TFSettings::StopFetching() {
    fetchTimeout_.stop();
    http_.Cancel();
}

void TFSettings::AddonsPageArrived() {
    // Only a page the site says it served is shown; an error page is not the add-ons page.
    const bool served =
        http_.HeaderLine(0).section(QLatin1Char(' '), 1, 1).startsWith(QLatin1Char('2'));
    const QString contentType = http_.HeaderValue(QStringLiteral("Content-Type"));
    StopFetching();
    QFile file(pageFile_);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = ReadAtMost(file, MaxPageSize);
    file.close();
    QFile::remove(pageFile_);
    if (!served || bytes.isEmpty() || bytes.size() > MaxPageSize) {
        AddonsPageFailed();
        return;
    }
    Browser->setHtml(DecodePage(bytes, contentType));
    Browser->document()->setBaseUrl(QUrl(AddonsPageUrl()));
}

void TFSettings::AddonsPageFailed() {
    fetchTimeout_.stop();
    QFile::remove(pageFile_);
    Browser->setHtml(MessagePage(
        QStringLiteral("The add-ons page could not be loaded: the Meterlyn web site cannot be "
                       "reached. Check your connection to the internet and open the Download "
                       "page again, or open the add-ons page in your web browser:")));
}

void TFSettings::BrowserLinkClicked(const QUrl& link) {
    // Links go to the user's web browser; what the page names beyond the web is not opened.
    const QUrl target = QUrl(AddonsPageUrl()).resolved(link);
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        Shell().Open(target.toString());
}
