#pragma once

#include <QIcon>

// The program's icon for the window, the tray and the about box: the same picture as the
// installed application icon (a small meter with a download and an upload bar), in every size
// the desktop asks for. The PNGs are compiled in; each is read only when first drawn.
QIcon ProgramIcon();

// The sizes ProgramIcon() carries, in pixels.
inline constexpr int kProgramIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
