#pragma once

#include "theme/DisplayCanvas.h"
#include "theme/DisplayTarget.h"
#include "ui/ProgramObjects.h"
#include "ui/display/DisplayCommands.h"
#include "ui/display/DisplayMenu.h"
#include "ui/display/Fader.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// Window frame styles of a theme's display element.
enum class TBorderStyle { None, Single, Sizeable, ToolWindow, SizeableToolWindow };

// The window never goes below this alpha, by a theme or by dimming.
inline constexpr int MinimumAlpha = 10;

// The window flags of the display window: its frame style, whether it has a taskbar entry, the
// topmost band and the drop shadow.
Qt::WindowFlags DisplayWindowFlags(TBorderStyle style, bool taskbarEntry, bool alwaysOnTop,
                                   bool dropShadow);

// The program's main window: shows the composed theme picture once a second, carries the tray
// icon and the context menu from which every command starts.
class TDisplay final : public QWidget, public IDisplayTarget, public ICanvas {
    Q_OBJECT
public:
    // Draws the theme's picture, reads and writes the window settings and cycles the data mine's
    // adapters; the theme, when there is one, must outlive the window.
    explicit TDisplay(const TProgramObjects& objects = {});
    ~TDisplay() override;

    const TProgramObjects& Objects() const { return objects_; }

    // Applies a theme's display element and the window settings, in that order.
    void ApplyDisplaySettings(TThemeElement& element) override;
    void ApplyDisplaySettings(const TDisplayElementSettings& element);
    void SetAlwaysOnTop(bool onTop);
    void Dim();
    void Undim();
    void RefreshThemeMenu() { menu_.RefreshThemeMenu(); }
    void SetHint(const QString& text) override;
    TSurfaceColour GlassColour() const override { return glassColour_; }
    bool GlassSheetOn() const override { return glass_; }
    void SetDisplayWidth(int width) override;
    void SetDisplayHeight(int height) override;
    // A new glass colour from the desktop palette: refresh at once with it.
    void SetGlassColour(QRgb colour);
    // Writes a position changed by a resize to the settings now instead of when the resize
    // has settled.
    void FlushGeometry();

    // The composed theme picture, copied in by every paint of the theme.
    void CopyFrom(const TBitmap32& surface, const QRect& rect) override;
    // Takes only the changed part, and repaints and sends to the display server only that.
    void CopyRegion(const TBitmap32& surface, const QRegion& region) override;
    const QImage& Picture() const { return picture_; }

    TDisplayCommands& Commands() { return commands_; }
    QMenu* PopupMenu() const { return menu_.Popup(); }
    int Alpha() const { return alpha_; }
    bool Dimmed() const { return fader_.Dimmed(); }
    bool Fading() const { return fader_.Fading(); }
    TFader& Fader() { return fader_; }
    bool TrayIconVisible() const { return trayWanted_; }
    bool TaskbarEntryVisible() const { return taskbarEntry_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    bool Snapping() const { return snapping_; }
    QTimer& Dimmer() { return dimmer_; }

    // Where a window at `window` lands when its edges are within 10 pixels of the work area's.
    static QPoint SnapPosition(const QRect& window, const QRect& workArea);
    // Tests run without a system tray; this lets them say there is one.
    static void SetSystemTrayAvailable(bool available);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyWindowFlags();
    void SaveGeometry();
    void ApplicationStateChanged(Qt::ApplicationState state);
    void RedrawTheme();
    void PaletteChanged();
    void TrayActivated(int reason);
    void RestoreFromTray();
    void SetAlpha(int alpha);
    void SetSize(int width, int height);
    void UpdateMask();
    bool PlaceOnScreen();

    TProgramObjects objects_;
    TDisplayCommands commands_{*this};
    TDisplayMenu menu_{*this, commands_, objects_.theme};
    TFader fader_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    QTimer dimmer_;
    QTimer geometryWrite_;
    QImage picture_;
    QRgb colour_ = 0xFFFFFFFF;
    QRgb transparentColour_ = 0xFFFF00FF;
    TSurfaceColour glassColour_ = 0xFF000000;
    QRegion mask_;
    int alpha_ = 255;
    bool glass_ = false;
    bool doTransparency_ = false;
    bool snapping_ = false;
    bool trayWanted_ = false;
    bool minimiseToTray_ = false;
    bool taskbarEntry_ = true;
    bool alwaysOnTop_ = false;
    bool dropShadow_ = false;
    bool applying_ = false;
    TBorderStyle borderStyle_ = TBorderStyle::Sizeable;
};
