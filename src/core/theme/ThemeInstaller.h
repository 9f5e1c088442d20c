#pragma once

#include "config/Errors.h"

#include <QString>

// Installs the package at `path` into the theme library after asking the user, then offers to
// switch to the new theme: at once when the theme object exists, else as the theme start-up
// loads first (PendingStartUpTheme). A path that names no file does nothing. A failure the user
// must hear of (a name that gives no theme folder, a damaged package, a target that cannot take
// it, a theme that does not load) is returned for the caller to show.
TResult InstallThemePackage(const QString& path);
