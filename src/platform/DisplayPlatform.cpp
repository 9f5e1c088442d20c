/*
 * Picks Qt's platform plugin before the application object exists. CurrentDisplaySession reads
 * QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY, and looks for the xcb and Wayland plugin files in
 * Qt's library paths. ChooseDisplayPlatform turns that snapshot into a choice and reads nothing
 * else. PrepareDisplayPlatform then applies the choice by setting QT_QPA_PLATFORM, or prints the
 * problem and refuses to start.
 */
#include "platform/DisplayPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {
bool AsksForWayland(const QByteArray& requested) {
    return requested.startsWith("wayland");
}

bool AsksForXcb(const QByteArray& requested) {
    return requested.startsWith("xcb");
}

bool HasPlugin(const QStringList& folders, const QString& prefix) {
    for (const QString& folder : folders) {
        // Only file names are compared: any "<prefix>*.so" in a platforms subfolder counts, and
        // the first folder that has one ends the search.
        const QStringList found = QDir(folder + QStringLiteral("/platforms"))
                                      .entryList({prefix + QStringLiteral("*.so")}, QDir::Files);
        if (!found.isEmpty())
            return true;
    }
    return false;
}
} // namespace

TDisplayChoice ChooseDisplayPlatform(const TDisplaySession& session) {
    const QByteArray& requested = session.Requested;
    // A request counts only when it is set and does not name a platform whose plugin is missing.
    // For example, "wayland-egl" with no Wayland plugin is unusable. A name matching neither
    // prefix, such as "offscreen", is kept.
    const bool requestUsable = !requested.isEmpty() &&
                               !(AsksForWayland(requested) && !session.HaveWaylandPlugin) &&
                               !(AsksForXcb(requested) && !session.HaveXcbPlugin);
    // Without WAYLAND_DISPLAY this is not a Wayland session, so the empty choice leaves Qt's own
    // selection alone.
    if (requestUsable || session.WaylandDisplay.isEmpty())
        return {};
    // XWayland is preferred and needs both the xcb plugin and a DISPLAY to connect to.
    if (session.HaveXcbPlugin && !session.X11Display.isEmpty())
        return {"xcb", {}};
    if (session.HaveWaylandPlugin)
        return {"wayland", {}};
    return {{},
            QStringLiteral("Meterlyn: this Wayland session runs no XWayland and Qt's Wayland "
                           "platform plugin is not installed; install the package qt6-wayland")};
}

TDisplaySession CurrentDisplaySession() {
    TDisplaySession session;
    session.Requested = qgetenv("QT_QPA_PLATFORM");
    session.WaylandDisplay = qgetenv("WAYLAND_DISPLAY");
    session.X11Display = qgetenv("DISPLAY");
    // The folders Qt looks in: QT_PLUGIN_PATH and its own plugin folder.
    const QStringList folders = QCoreApplication::libraryPaths();
    session.HaveXcbPlugin = HasPlugin(folders, QStringLiteral("libqxcb"));
    session.HaveWaylandPlugin = HasPlugin(folders, QStringLiteral("libqwayland"));
    return session;
}

bool PrepareDisplayPlatform() {
    const TDisplayChoice choice = ChooseDisplayPlatform(CurrentDisplaySession());
    if (!choice.Problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(choice.Problem));
        return false;
    }
    if (!choice.Platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.Platform);
    return true;
}
