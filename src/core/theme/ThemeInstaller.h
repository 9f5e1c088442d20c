#pragma once

#include "config/Errors.h"

#include <QString>

class TTheme;

// Installs the package at `path` into the theme library after asking the user, then offers to
// switch to the new theme: at once when the program's `theme` exists, else by naming it in
// `pendingStartUpTheme` (when given) for start-up to load first. A path that names no file does
// nothing. A failure the user must hear of (a name that gives no theme folder, a damaged package,
// a target that cannot take it, a theme that does not load) is returned for the caller to show.
TResult InstallThemePackage(const QString& path, TTheme* theme,
                            QString* pendingStartUpTheme = nullptr);
