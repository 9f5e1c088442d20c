/*
 * Keeps the main window through a weak pointer. Places a window centred over another window, or
 * over its screen's work area, and then pulls it inside the work area of the screen under that
 * centre.
 */
#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// A QPointer, so MainWindow() returns null once the window has been destroyed.
QPointer<QWidget> mainWindow;

// Moves `frame` by as little as it takes to lie inside `area`, its top left corner first.
QRect Inside(QRect frame, const QRect& area) {
    // With a work area from 0 to 1919 and a 300-wide frame at 1800, the frame moves to 1620; a
    // 2000-wide frame goes to 0, so its left edge stays visible.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    return frame;
}
} // namespace

QWidget* MainWindow() {
    return mainWindow.data();
}

void SetMainWindow(QWidget* window) {
    mainWindow = window;
}

void CentreWindow(QWidget& window, const QWidget* over) {
    const QScreen* own = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (own)
        area = own->availableGeometry();
    // Nothing to centre on: no window given and no screen known.
    if (area.isEmpty())
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    // The centre can lie on another screen than the window's own, and that screen's work area is
    // the one used.
    const QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = own;
    if (screen)
        frame = Inside(frame, screen->availableGeometry());
    window.move(frame.topLeft());
}
