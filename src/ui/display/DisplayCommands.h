#pragma once

#include <QString>

class TDisplay;

// The commands of the display window's menu, one handler each. A handler that opens a dialog
// opens it here; errors it raises reach the general error report of the menu.
class TDisplayCommands {
public:
    explicit TDisplayCommands(TDisplay& display) : display_(display) {}

    void DesignActive();
    // Asks for a name, checks it, creates the theme and makes it the active one.
    void CreateNewTheme();
    void Install();
    void Export();
    // Loads a theme of the library by its menu caption and, once it loaded, stores it as the
    // active theme.
    void SelectTheme(const QString& caption);
    void Settings();
    void Logs();
    void FindUpdates();
    void HelpContents();
    void About();
    void Minimize();
    void Exit();
    // A second start handed over its argument (a package path).
    void HandOver(const QString& path);

private:
    TDisplay& display_;
};
