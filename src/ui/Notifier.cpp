/*
 * Sends desktop notifications over D-Bus without waiting for the reply. When no session bus runs,
 * the connection fails, or the reply is an error, it falls back to a tray balloon. Without a
 * visible tray icon that can show messages, it posts a message box instead. Only the fallback path
 * touches the tray callback.
 */
#include "ui/Notifier.h"

#include "config/Product.h"
#include "seams/Messages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Used both as the D-Bus expiry time and as the balloon's duration, in milliseconds.
constexpr int kShownForMs = 15000;
} // namespace

TNotifier::TNotifier(std::function<QSystemTrayIcon*()> tray) : tray_(std::move(tray)) {}

bool TNotifier::SessionBusRuns() {
    // Checked before any connection is tried, so a session without a bus is recognised from the
    // environment alone.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // "none:" is what start-up sets when there is no bus, so the library never launches one.
    if (!address.isEmpty())
        return !address.startsWith("none:");
    // With the address unset, the bus is looked for as the socket $XDG_RUNTIME_DIR/bus.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void TNotifier::Notify(const QString& title, const QString& text) {
    if (!SessionBusRuns()) {
        Fallback(title, text);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Fallback(title, text);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The Notify arguments in order: application name, id 0 for a new notice, icon name, summary,
    // body, no actions, no hints, and the expiry time.
    call << QString::fromLatin1(kApplicationTitle) << quint32(0) << QStringLiteral("meterlyn")
         << title << text << QStringList() << QVariantMap() << qint32(kShownForMs);
    // Asynchronous: a desktop without a notification service answers with an error, and the
    // step that told the notice is long over by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // The watcher is parented to this notifier and deletes itself after the reply. Title and text
    // are captured by value because the caller's strings may be gone by then.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, text] {
        if (watcher->isError())
            Fallback(title, text);
        watcher->deleteLater();
    });
}

void TNotifier::Fallback(const QString& title, const QString& text) {
    // tray_ may be empty, or may give null while there is no display window.
    QSystemTrayIcon* tray = tray_ ? tray_() : nullptr;
    if (tray && tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
        tray->showMessage(title, text, QSystemTrayIcon::Warning, kShownForMs);
        return;
    }
    PostMessage(title, text, MessageIcon::Warning);
}
