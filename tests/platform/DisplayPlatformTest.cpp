/*
 * Checks ChooseDisplayPlatform, which looks at the session and picks a Qt platform plugin to
 * force, or none to leave Qt its own choice. When nothing usable is left it adds a one-line
 * problem message.
 */
#include "platform/DisplayPlatform.h"

#include <gtest/gtest.h>

TEST(DisplayPlatform, AWaylandSessionGoesThroughXWaylandWhereItRuns) {
    struct Case {
        const char* what;
        TDisplaySession session;
        QByteArray platform;
        bool problem;
    };
    // The session fields are, in order: the platform the user asked for, the Wayland display, the
    // X display, whether the xcb plugin is present and whether the Wayland plugin is present.
    const Case cases[] = {
        {"plain X11: Qt's own choice", {{}, {}, ":0", true, false}, {}, false},
        {"no display at all: Qt's own message", {{}, {}, {}, true, false}, {}, false},
        {"Wayland with XWayland", {{}, "wayland-0", ":0", true, true}, "xcb", false},
        {"Wayland with XWayland, no Wayland plugin",
         {{}, "wayland-0", ":1", true, false},
         "xcb",
         false},
        {"Wayland without XWayland", {{}, "wayland-0", {}, true, true}, "wayland", false},
        {"Wayland without XWayland or plugin", {{}, "wayland-0", {}, true, false}, {}, true},
        {"Wayland, XWayland, but no xcb plugin",
         {{}, "wayland-0", ":0", false, true},
         "wayland",
         false},
        {"nothing usable at all", {{}, "wayland-0", ":0", false, false}, {}, true},
        {"the user's choice is kept", {"offscreen", "wayland-0", {}, false, false}, {}, false},
        {"asked for wayland without its plugin",
         {"wayland", "wayland-0", ":0", true, false},
         "xcb",
         false},
        {"asked for wayland, nothing else", {"wayland", "wayland-0", {}, true, false}, {}, true},
        {"asked for wayland with its plugin",
         {"wayland", "wayland-0", ":0", true, true},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TDisplayChoice choice = ChooseDisplayPlatform(c.session);
        EXPECT_EQ(choice.Platform, c.platform);
        // A problem appears exactly when expected, names the Wayland plugin package and stays on
        // one line.
        EXPECT_EQ(!choice.Problem.isEmpty(), c.problem);
        if (c.problem) {
            EXPECT_TRUE(choice.Problem.contains(QStringLiteral("qt6-wayland")));
            EXPECT_FALSE(choice.Problem.contains(QLatin1Char('\n')));
        }
    }
}
