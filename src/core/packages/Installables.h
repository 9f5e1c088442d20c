#pragma once

#include "config/Errors.h"

#include <QString>

// The package file type as the file choosers offer it.
inline constexpr const char* kPackageFilter = "Darvelo Theme Package (*.dtp) | *.dtp";
inline constexpr const char* kPackageSuffix = "dtp";

// A package's file name as a browser's download cache may have mangled it, mended: "%20"
// becomes a blank, and from a "[" on everything goes, with blanks and control characters
// trimmed from what is left. Blue%20Glass[1].dtp becomes "Blue Glass".
QString CleanPackageName(const QString& fileName);
// The theme a package installs as: its file name up to the first ".".
QString PackageThemeName(const QString& fileName);

// Installs the package at `path` into the theme library after asking the user, then offers to
// switch to the new theme: at once when the theme object exists, else as the theme start-up
// loads first (PendingStartUpTheme). A path that names no file does nothing. A failure the user
// must hear of (a name that gives no theme folder, a damaged package, a target that cannot take
// it, a theme that does not load) is returned for the caller to show.
TResult InstallThemePackage(const QString& path);

// Packs every file directly in `themeFolder` (sub-folders left out) into the package at
// `packagePath`, replacing it. A folder without files writes nothing. A file whose name a package
// cannot carry is named in the returned failure, and then nothing is written.
TResult ExportTheme(const QString& themeFolder, const QString& packagePath);
