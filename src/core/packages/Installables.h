#pragma once

#include "config/Errors.h"

#include <QString>

// The package file type as the file choosers offer it.
inline constexpr const char* kPackageFilter = "Darvelo Theme Package (*.dtp) | *.dtp";
inline constexpr const char* kPackageSuffix = "dtp";

// A name as the user can read it in a message: control characters shown by their code.
QString VisibleName(const QString& name);

// A package's file name as a browser's download cache may have mangled it, mended: "%20"
// becomes a blank, and from a "[" on everything goes, with blanks and control characters
// trimmed from what is left. Blue%20Glass[1].dtp becomes "Blue Glass".
QString CleanPackageName(const QString& fileName);
// The theme a package installs as: its file name up to the first ".".
QString PackageThemeName(const QString& fileName);

// Packs every file directly in `themeFolder` (sub-folders left out) into the package at
// `packagePath`, replacing it. A folder without files writes nothing. A file whose name a package
// cannot carry is named in the returned failure, and then nothing is written.
TResult ExportTheme(const QString& themeFolder, const QString& packagePath);
