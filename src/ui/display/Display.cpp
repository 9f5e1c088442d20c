#include "ui/display/Display.h"

#include "config/Product.h"
#include "config/SettingsFile.h"
#include "raster/Bitmap32.h"
#include "theme/Composition.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/AutoUpdate.h"
#include "ui/dialogs/Icons.h"
#include "usage/DataMine.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {
// The largest window a theme may ask for; larger requests are cut to this.
constexpr int kMaximumSize = 8192;
constexpr int kMinimumSize = 16;
constexpr int kSnapDistance = 10;
// A resize by dragging an edge is written to the settings once it has settled.
constexpr int kGeometryWriteDelayMs = 300;

bool trayAvailableOverride = false;

bool SystemTrayAvailable() {
    return trayAvailableOverride || QSystemTrayIcon::isSystemTrayAvailable();
}

bool ReadSetting(const TSettingsFile* settings, const BoolSetting& s) {
    return settings ? settings->Read(s) : s.defaultValue;
}
int ReadSetting(const TSettingsFile* settings, const IntSetting& s) {
    return settings ? settings->Read(s) : s.defaultValue;
}
} // namespace

void TDisplay::SetSystemTrayAvailable(bool available) {
    trayAvailableOverride = available;
}

Qt::WindowFlags DisplayWindowFlags(TBorderStyle style, bool taskbarEntry, bool alwaysOnTop,
                                   bool dropShadow) {
    Qt::WindowFlags flags = Qt::Window;
    if (style == TBorderStyle::None)
        flags |= Qt::FramelessWindowHint;
    const bool toolWindow =
        style == TBorderStyle::ToolWindow || style == TBorderStyle::SizeableToolWindow;
    // Tool windows have no taskbar entry: that is how the entry is hidden here.
    if (toolWindow || !taskbarEntry)
        flags = (flags & ~Qt::Window) | Qt::Tool;
    if (alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (!dropShadow)
        flags |= Qt::NoDropShadowWindowHint;
    return flags;
}

TDisplay::TDisplay(const TProgramObjects& objects)
    : objects_(objects), fader_([this] { return alpha_; }, [this](int alpha) { SetAlpha(alpha); }) {
    setObjectName(QStringLiteral("Display"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TranslucentBackground); // glass and colour keys need an alpha channel
    setMouseTracking(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(410, 270);
    setWindowIcon(ProgramIcon());

    trayIcon_ = std::make_unique<QSystemTrayIcon>(ProgramIcon());
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    // Found by name from outside (the notifications show their balloons on it). The member
    // still owns it: it goes before the window deletes its children, leaving the list.
    trayIcon_->setParent(this);
    trayIcon_->setContextMenu(menu_.Popup());
    trayIcon_->setToolTip(QString::fromLatin1(kApplicationTitle));
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { TrayActivated(reason); });

    dimmer_.setObjectName(QStringLiteral("Dimmer"));
    dimmer_.setSingleShot(false);
    connect(&dimmer_, &QTimer::timeout, this, &TDisplay::Dim);
    geometryWrite_.setSingleShot(true);
    geometryWrite_.setInterval(kGeometryWriteDelayMs);
    connect(&geometryWrite_, &QTimer::timeout, this, &TDisplay::FlushGeometry);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &TDisplay::ApplicationStateChanged);
    glassColour_ = QGuiApplication::palette().color(QPalette::Highlight).rgb();

    // Creation: position, topmost band, caption.
    move(ReadSetting(objects_.settings, Setting::x), ReadSetting(objects_.settings, Setting::y));
    PlaceOnScreen();
    alwaysOnTop_ = ReadSetting(objects_.settings, Setting::alwaysontop);
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    ApplyWindowFlags();
    SetMainWindow(this);
    // Once the event loop runs, so a window made and dropped at once starts no check.
    if (ReadSetting(objects_.settings, Setting::autocheck))
        QTimer::singleShot(0, this, [this] { CheckForUpdates(true, objects_.settings); });
}

TDisplay::~TDisplay() {
    if (MainWindow() == this)
        SetMainWindow(nullptr);
    // The theme may go on without a window: it draws and applies its settings nowhere then.
    if (TTheme* theme = objects_.theme) {
        theme->Composition().RemoveCanvas(this);
        if (theme->DisplayTarget() == this)
            theme->SetDisplayTarget(nullptr);
    }
}

void TDisplay::ApplyDisplaySettings(TThemeElement& element) {
    ApplyDisplaySettings(ReadDisplaySettings(element));
}

void TDisplay::ApplyDisplaySettings(const TDisplayElementSettings& element) {
    applying_ = true;
    // 1. Size, kept to what a screen can show.
    SetSize(element.Width, element.Height);
    // 2. Drop shadow.
    dropShadow_ = ReadSetting(objects_.settings, Setting::showdropshadow);
    // 3. Colour.
    colour_ = ThemeColourToSurface(element.Colour);
    // 4. Opacity, never below the minimum.
    const int opacity = std::clamp(element.Opacity, 0, 100);
    SetAlpha(std::max(MinimumAlpha, static_cast<int>(std::ceil(opacity * 2.55 - 1e-9))));
    // 5. Glass.
    glass_ = element.UseVistaGlass;
    // 6. Colour key.
    doTransparency_ = element.DoTransparency;
    transparentColour_ = ThemeColourToSurface(element.TransparentColour);
    // 7. Snapping.
    snapping_ = ReadSetting(objects_.settings, Setting::snaptoscreen);
    // 8. Dimmer.
    if (ReadSetting(objects_.settings, Setting::dimonidle)) {
        dimmer_.setInterval(ReadSetting(objects_.settings, Setting::idleperiod) * 1000);
        dimmer_.start();
    } else {
        dimmer_.stop();
    }
    // 9. Tray icon and taskbar entry.
    trayWanted_ = ReadSetting(objects_.settings, Setting::dotrayicon) ||
                  ReadSetting(objects_.settings, Setting::clickthrough);
    minimiseToTray_ = trayWanted_;
    const bool trayShown = trayWanted_ && SystemTrayAvailable();
    trayIcon_->setVisible(trayShown);
    if (!trayWanted_ && isMinimized())
        showNormal();
    // Without a system tray the taskbar entry is the only way back to the window.
    taskbarEntry_ = !trayShown;
    // 10. Frame style: single unless the element names one of the five.
    switch (element.Style) {
    case 0:
        borderStyle_ = TBorderStyle::None;
        break;
    case 2:
        borderStyle_ = TBorderStyle::Sizeable;
        break;
    case 3:
        borderStyle_ = TBorderStyle::ToolWindow;
        break;
    case 4:
        borderStyle_ = TBorderStyle::SizeableToolWindow;
        break;
    default:
        borderStyle_ = TBorderStyle::Single;
        break;
    }
    ApplyWindowFlags();
    applying_ = false;
    // 11. Repaint.
    UpdateMask();
    update();
}

void TDisplay::ApplyWindowFlags() {
    const bool wasVisible = isVisible();
    const Qt::WindowFlags flags =
        DisplayWindowFlags(borderStyle_, taskbarEntry_, alwaysOnTop_, dropShadow_);
    if (flags != windowFlags())
        setWindowFlags(flags);
    const bool sizeable =
        borderStyle_ == TBorderStyle::Sizeable || borderStyle_ == TBorderStyle::SizeableToolWindow;
    if (sizeable) {
        setMinimumSize(kMinimumSize, kMinimumSize);
        setMaximumSize(kMaximumSize, kMaximumSize);
    } else {
        setFixedSize(size());
    }
    if (wasVisible && !isVisible())
        show();
}

void TDisplay::SetAlwaysOnTop(bool onTop) {
    if (onTop == alwaysOnTop_)
        return;
    alwaysOnTop_ = onTop;
    ApplyWindowFlags();
}

void TDisplay::SetAlpha(int alpha) {
    alpha_ = std::clamp(alpha, 0, 255);
    setWindowOpacity(alpha_ / 255.0);
}

void TDisplay::Dim() {
    if (fader_.Dimmed() || fader_.Fading())
        return;
    const qint64 factor = ReadSetting(objects_.settings, Setting::dimfactor);
    int target = static_cast<int>((factor * alpha_ + 99) / 100);
    if (target < MinimumAlpha)
        target = MinimumAlpha;
    fader_.Dim(target);
}

void TDisplay::Undim() {
    fader_.Undim();
}

void TDisplay::SetHint(const QString& text) {
    trayIcon_->setToolTip(text);
}

void TDisplay::SetDisplayWidth(int width) {
    SetSize(width, height());
}

void TDisplay::SetDisplayHeight(int height) {
    SetSize(width(), height);
}

void TDisplay::SetSize(int width, int height) {
    const QSize wanted(std::clamp(width, kMinimumSize, kMaximumSize),
                       std::clamp(height, kMinimumSize, kMaximumSize));
    if (wanted == size())
        return;
    // A fixed frame holds the window at its old size; the theme may still set a new one.
    const bool fixed = minimumSize() == maximumSize();
    setMinimumSize(kMinimumSize, kMinimumSize);
    setMaximumSize(kMaximumSize, kMaximumSize);
    resize(wanted);
    if (fixed)
        setFixedSize(wanted);
}

void TDisplay::SetGlassColour(QRgb colour) {
    const QRgb opaque = qRgb(qRed(colour), qGreen(colour), qBlue(colour));
    if (opaque == glassColour_)
        return;
    glassColour_ = opaque;
    if (objects_.theme)
        objects_.theme->Composition().Refresh();
}

void TDisplay::PaletteChanged() {
    // The desktop's highlight colour stands in for the system glass colour.
    SetGlassColour(QGuiApplication::palette().color(QPalette::Highlight).rgb());
}

void TDisplay::CopyFrom(const TBitmap32& surface, const QRect& rect) {
    const qreal scale = surface.DeviceScale();
    picture_ = surface.Image().copy(DeviceRect(rect, scale));
    picture_.setDevicePixelRatio(scale);
    UpdateMask();
    update();
}

void TDisplay::CopyRegion(const TBitmap32& surface, const QRegion& region) {
    const QRect all(0, 0, surface.Width(), surface.Height());
    if (picture_.size() != surface.Image().size() ||
        picture_.format() != surface.Image().format() ||
        picture_.devicePixelRatio() != surface.DeviceScale()) {
        CopyFrom(surface, all);
        return;
    }
    if (region.isEmpty())
        return;
    CopyPixels(surface.Image(), picture_, DeviceRegion(region, surface.DeviceScale()));
    UpdateMask();
    update(region);
}

void TDisplay::RedrawTheme() {
    if (objects_.theme)
        objects_.theme->Composition().Paint();
}

void TDisplay::UpdateMask() {
    QRegion mask;
    if (doTransparency_ && !picture_.isNull()) {
        // Pixels of the key colour are see-through, with or without a compositor.
        // The mask is in window pixels; a picture drawn finer is sampled down for it.
        const QSize size = picture_.deviceIndependentSize().toSize();
        const QImage window = picture_.size() == size ? picture_
                                                      : picture_.scaled(size, Qt::IgnoreAspectRatio,
                                                                        Qt::FastTransformation);
        const QImage keyed =
            window.createMaskFromColor(transparentColour_ | 0xFF000000u, Qt::MaskOutColor);
        mask = QRegion(QBitmap::fromImage(keyed));
        if (mask.isEmpty())
            mask = QRegion(0, 0, 1, 1); // a fully keyed picture keeps one pixel to grab
    }
    if (mask == mask_)
        return;
    mask_ = mask;
    if (mask_.isEmpty())
        clearMask();
    else
        setMask(mask_);
}

void TDisplay::paintEvent(QPaintEvent*) {
    // The theme is drawn at this screen's resolution; a move to another screen draws it anew.
    if (TTheme* theme = objects_.theme;
        theme && theme->Composition().Scale() != std::clamp(devicePixelRatioF(), 1.0, 8.0)) {
        theme->Composition().SetScale(devicePixelRatioF());
        theme->Composition().Paint();
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A picture as large as the window covers it: nothing to fill first.
    const QSize pictureSize = picture_.deviceIndependentSize().toSize();
    if (glass_ || picture_.isNull() || !QRect(QPoint(0, 0), pictureSize).contains(rect()))
        painter.fillRect(rect(), QColor::fromRgb(glass_ ? 0 : colour_));
    if (glass_ && !picture_.isNull()) {
        // Black shows as glass: the desktop's highlight colour, translucent.
        const QRgb tint = qRgba(qRed(glassColour_), qGreen(glassColour_), qBlue(glassColour_), 160);
        painter.fillRect(rect(), QColor::fromRgba(tint));
        painter.drawImage(0, 0, ComposeOverGlass(picture_, tint));
    } else if (!picture_.isNull()) {
        painter.drawImage(0, 0, picture_);
    }
}

void TDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RedrawTheme();
}

void TDisplay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FlushGeometry();
    // Hidden by minimise-to-tray the icon stays; hidden for good (shut-down) it goes.
    if (!isMinimized() || !minimiseToTray_)
        trayIcon_->hide();
}

void TDisplay::closeEvent(QCloseEvent* event) {
    FlushGeometry();
    if (objects_.theme)
        objects_.theme->Composition().RemoveCanvas(this);
    event->accept();
    // The display window is the main window: closing it ends the program.
    QCoreApplication::quit();
}

void TDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SaveGeometry();
    update();
}

void TDisplay::SaveGeometry() {
    // The theme takes the new size at once, so the picture follows the window within this
    // event; the position reaches config.ini once the resize has settled.
    geometryWrite_.start();
    if (objects_.theme)
        if (TThemeElement* main = objects_.theme->Elements().Find(QStringLiteral("main"))) {
            if (main->Width() != width())
                main->SetWidth(width());
            if (main->Height() != height())
                main->SetHeight(height());
        }
}

void TDisplay::FlushGeometry() {
    if (!geometryWrite_.isActive())
        return;
    geometryWrite_.stop();
    // A place config.ini cannot take now is written again at the next move and at the end.
    if (TSettingsFile* settings = objects_.settings) {
        (void)settings->Write(Setting::x, x());
        (void)settings->Write(Setting::y, y());
    }
}

void TDisplay::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!snapping_ || applying_)
        return;
    const QScreen* s = screen();
    if (!s)
        return;
    const QPoint snapped = SnapPosition(frameGeometry(), s->availableGeometry());
    if (snapped != frameGeometry().topLeft())
        move(snapped);
}

QPoint TDisplay::SnapPosition(const QRect& window, const QRect& workArea) {
    QPoint p = window.topLeft();
    if (std::abs(window.left() - workArea.left()) < kSnapDistance)
        p.setX(workArea.left());
    if (std::abs(window.top() - workArea.top()) < kSnapDistance)
        p.setY(workArea.top());
    if (std::abs(window.right() - workArea.right()) < kSnapDistance)
        p.setX(workArea.right() - window.width() + 1);
    if (std::abs(window.bottom() - workArea.bottom()) < kSnapDistance)
        p.setY(workArea.bottom() - window.height() + 1);
    return p;
}

bool TDisplay::PlaceOnScreen() {
    // A position saved on a screen that is gone would leave the window out of reach.
    const QRect probe(pos(), QSize(std::min(width(), 32), std::min(height(), 32)));
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(probe))
            return false;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        move(primary->availableGeometry().topLeft());
    return true;
}

void TDisplay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        return; // the context menu
    if (QWindow* w = windowHandle())
        w->startSystemMove();
}

void TDisplay::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (dimmer_.isActive()) {
        // The idle period counts from the last movement over the window.
        dimmer_.stop();
        dimmer_.start();
    }
    if (fader_.Dimmed() && ReadSetting(objects_.settings, Setting::dimonidle))
        Undim();
}

void TDisplay::mouseDoubleClickEvent(QMouseEvent*) {
    if (ReadSetting(objects_.settings, Setting::cycleadapters))
        if (objects_.dataMine)
            objects_.dataMine->CycleAdapter();
    RedrawTheme();
}

void TDisplay::contextMenuEvent(QContextMenuEvent* event) {
    menu_.Popup()->popup(event->globalPos());
}

void TDisplay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        PaletteChanged();
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        if (objects_.theme)
            objects_.theme->Composition().PaintEnabled = false;
        if (minimiseToTray_ && trayIcon_->isVisible())
            QTimer::singleShot(0, this, [this] { hide(); });
    } else {
        if (objects_.theme)
            objects_.theme->Composition().PaintEnabled = true;
        RedrawTheme();
    }
}

void TDisplay::ApplicationStateChanged(Qt::ApplicationState state) {
    const bool dimOnSwitch = ReadSetting(objects_.settings, Setting::dimonswitch);
    if (state == Qt::ApplicationActive) {
        if (fader_.Dimmed() && dimOnSwitch)
            Undim();
    } else if (state == Qt::ApplicationInactive) {
        if (dimOnSwitch)
            Dim();
    }
}

void TDisplay::TrayActivated(int reason) {
    if (reason == QSystemTrayIcon::DoubleClick)
        RestoreFromTray();
}

void TDisplay::RestoreFromTray() {
    showNormal();
    raise();
    activateWindow();
}
