#pragma once

class TSettingsFile;
class TTheme;

// Asks for a name, checks it, creates the theme in the library, loads it and stores it as the
// active theme. An empty or cancelled answer ends the command silently; a refused one says why.
// Errors of the creation are raised to the caller.
void CreateNewTheme(TTheme* theme, TSettingsFile* settings);
