/*
 * Returns the installed notifier or, until one is set or after nullptr is passed, a fallback whose
 * Notify drops every notice.
 */
#include "seams/Notifications.h"

namespace {
class LogNotifications final : public INotifications {
public:
    void Notify(const QString&, const QString&) override {}
};

LogNotifications fallback;
INotifications* installed = nullptr;
} // namespace

INotifications& Notifications() {
    return installed ? *installed : fallback;
}

void SetNotifications(INotifications* notifications) {
    installed = notifications;
}
