#pragma once

#include <QString>

// Passing notices the desktop shows without stopping the user (a notification bubble). The
// window layer installs the real one; until then, and in runs without a window, notices are
// dropped: what must not be missed is written to standard error by whoever tells it.
class INotifications {
public:
    virtual ~INotifications() = default;
    virtual void Notify(const QString& title, const QString& text) = 0;
};

INotifications& Notifications();
// nullptr restores the fallback.
void SetNotifications(INotifications* notifications);
