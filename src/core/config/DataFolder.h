#pragma once

#include <QString>

// The per-user folder holding config.ini, Logs/ and Themes/, ending with "/". It is
// $XDG_DATA_HOME/Darvelo/Meterlyn 2/ (default ~/.local/share/...); the environment variable
// METERLYN_DATA names another folder instead (tests, portable use).
const QString& DataFolder();
// The folder of the program file, ending with "/".
const QString& ProgramFolder();

// The folder of the default themes shipped with the program: ProgramFolder + "Defaults/Themes"
// when it runs from a build folder, ProgramFolder + "../share/meterlyn/Themes" when it is
// installed (bin/ beside share/). The first that exists, cleaned; empty when neither does.
QString DefaultThemesFolder();

// Determines both folders and creates the data folder with all its parents (unless told not to:
// runs that only read). Called once at start; a data folder that cannot be created is not an
// error here.
void InitFolders(bool createDataFolder = true);
// Points the folders elsewhere (tests). Creates the data folder.
void SetFolders(const QString& dataFolder, const QString& programFolder);

// Appends "/" when missing.
QString WithSlash(const QString& path);
