#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What decides which of Qt's platform plugins shows the windows.
struct TDisplaySession {
    QByteArray Requested;      // QT_QPA_PLATFORM as the user set it; empty when unset
    QByteArray WaylandDisplay; // WAYLAND_DISPLAY
    QByteArray X11Display;     // DISPLAY: set where an X server (XWayland too) runs
    bool HaveXcbPlugin = false;
    bool HaveWaylandPlugin = false;
};

struct TDisplayChoice {
    QByteArray Platform; // the plugin to ask Qt for; empty leaves Qt's own choice
    QString Problem;     // not empty: no window can be shown; one line saying what to install
};

// Wayland gives ordinary windows no always-on-top, no chosen position and no colour key, so a
// Wayland session goes through XWayland where it runs, and through Qt's Wayland plugin only
// without it. Where neither can work, Qt would abort; the problem says what is missing instead.
// A platform the user asked for is kept unless its plugin is missing.
TDisplayChoice ChooseDisplayPlatform(const TDisplaySession& session);

// The session of this process: its environment and the platform plugins Qt would find.
TDisplaySession CurrentDisplaySession();

// Sets QT_QPA_PLATFORM for the choice; false, with the problem on standard error, when no
// window can be shown. Call before the application object exists.
bool PrepareDisplayPlatform();
