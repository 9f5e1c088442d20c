#pragma once

class TDataMine;
class TSettingsFile;
class TTheme;

// The program's objects a window works on, handed to it by whoever opens it. Any of them may be
// absent (a test, a run before the theme exists): the window then skips what needs it.
struct TProgramObjects {
    TTheme* theme = nullptr;
    TSettingsFile* settings = nullptr;
    TDataMine* dataMine = nullptr;
};
