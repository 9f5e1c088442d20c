#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TDisplayCommands;
class TTheme;

// The display window's context menu, also shown by the tray icon. Each entry runs one command;
// shortcuts act while the window has the focus. Themes > Select follows the theme library: it is
// rebuilt whenever a theme is added or deleted, whoever did it.
class TDisplayMenu {
public:
    // The theme, when there is one, must outlive the menu.
    TDisplayMenu(QWidget& window, TDisplayCommands& commands, TTheme* theme);
    ~TDisplayMenu();

    QMenu* Popup() const { return popup_.get(); }
    // Rebuilds Themes > Select from the theme library.
    void RefreshThemeMenu();

private:
    QAction* AddAction(QMenu* menu, const QString& objectName, const QString& caption,
                       void (TDisplayCommands::*command)(), const QKeySequence& shortcut = {});

    QWidget& window_;
    TDisplayCommands& commands_;
    TTheme* theme_;
    int libraryHandler_ = 0;
    std::unique_ptr<QMenu> popup_;
    QMenu* selectMenu_ = nullptr;
    QMenu* themesMenu_ = nullptr;
    QIcon themesIcon_;
    bool themesIconLooked_ = false;
};
