#pragma once

#include "seams/Notifications.h"

#include <QObject>
#include <functional>

class QSystemTrayIcon;

// The desktop's notifications: org.freedesktop.Notifications where a session bus runs (one is
// never started for it); else a balloon of the tray icon; else a message box, posted so that it
// opens only after the step that told it has ended.
class TNotifier final : public QObject, public INotifications {
    Q_OBJECT
public:
    // `tray` gives the tray icon when there is one (it comes and goes with the display window).
    explicit TNotifier(std::function<QSystemTrayIcon*()> tray = {});
    void Notify(const QString& title, const QString& text) override;

    // Whether a session bus is there to be used: named in the environment, or at its usual
    // place in the runtime folder.
    static bool SessionBusRuns();

private:
    // The balloon, or the message box.
    void Fallback(const QString& title, const QString& text);

    std::function<QSystemTrayIcon*()> tray_;
};
