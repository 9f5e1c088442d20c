#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {
QPointer<QWidget> mainWindow;
} // namespace

QWidget* MainWindow() {
    return mainWindow.data();
}

void SetMainWindow(QWidget* window) {
    mainWindow = window;
}

void CentreWindow(QWidget& window, const QWidget* over) {
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (const QScreen* screen =
                 window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}
