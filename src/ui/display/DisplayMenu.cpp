/*
 * Builds the display window's context menu and keeps its Select submenu in step with the theme
 * library. Each action with a command runs it through Guarded when triggered. Actions with a
 * shortcut are also added to the window, so the keys work while the menu is closed.
 * RefreshThemeMenu rebuilds the theme list each time the popup is about to show, and whenever the
 * library reports a change through a handler that the constructor registers and the destructor
 * removes.
 */
#include "ui/display/DisplayMenu.h"

#include "theme/Theme.h"
#include "ui/GeneralError.h"
#include "ui/display/DisplayCommands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

// Keeps references to the window and the commands, so both must outlive the menu; the theme
// pointer may be null, which leaves the Select submenu empty.
TDisplayMenu::TDisplayMenu(QWidget& window, TDisplayCommands& commands, TTheme* theme)
    : window_(window), commands_(commands), theme_(theme), popup_(std::make_unique<QMenu>()) {
    popup_->setObjectName(QStringLiteral("PopupMenu"));

    // The icon is looked up when the menu is first opened: searching the icon themes takes
    // tens of millions of instructions, too much for every start.
    QMenu* themes = popup_->addMenu(QStringLiteral("&Themes"));
    // Kept so that RefreshThemeMenu can set the icon on this submenu after its deferred lookup.
    themesMenu_ = themes;
    themes->setObjectName(QStringLiteral("mThemes"));
    AddAction(themes, QStringLiteral("mDesignActive"), QStringLiteral("Design Active.."),
              &TDisplayCommands::DesignActive, QKeySequence(Qt::Key_F2));
    AddAction(themes, QStringLiteral("mCreate"), QStringLiteral("Create.."),
              &TDisplayCommands::CreateNewTheme);
    themes->addSeparator();
    AddAction(themes, QStringLiteral("mInstall"), QStringLiteral("Install.."),
              &TDisplayCommands::Install);
    AddAction(themes, QStringLiteral("mExport"), QStringLiteral("Export.."),
              &TDisplayCommands::Export);
    themes->addSeparator();
    // Starts empty; only RefreshThemeMenu fills it.
    selectMenu_ = themes->addMenu(QStringLiteral("Select"));
    selectMenu_->setObjectName(QStringLiteral("mSelect"));

    AddAction(popup_.get(), QStringLiteral("mSettings"), QStringLiteral("&Settings.."),
              &TDisplayCommands::Settings, QKeySequence(Qt::CTRL | Qt::Key_S));
    AddAction(popup_.get(), QStringLiteral("mLogs"), QStringLiteral("&Logs.."),
              &TDisplayCommands::Logs, QKeySequence(Qt::CTRL | Qt::Key_A));
    // Two entries that exist but are never shown.
    AddAction(popup_.get(), QStringLiteral("mBroadcasts"), QStringLiteral("&Broadcasts.."), nullptr,
              QKeySequence(Qt::CTRL | Qt::Key_B))
        ->setVisible(false);
    AddAction(popup_.get(), QStringLiteral("mHosts"), QStringLiteral("&Hosts.."), nullptr,
              QKeySequence(Qt::CTRL | Qt::Key_H))
        ->setVisible(false);
    AddAction(popup_.get(), QStringLiteral("mFindUpdates"), QStringLiteral("&Find Updates.."),
              &TDisplayCommands::FindUpdates);
    popup_->addSeparator();

    QMenu* help = popup_->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mHelp"));
    AddAction(help, QStringLiteral("mContents"), QStringLiteral("&Contents and Index"),
              &TDisplayCommands::HelpContents);
    AddAction(help, QStringLiteral("mAbout"), QStringLiteral("About.."), &TDisplayCommands::About);
    AddAction(popup_.get(), QStringLiteral("mMinimize"), QStringLiteral("Minimize"),
              &TDisplayCommands::Minimize);
    AddAction(popup_.get(), QStringLiteral("mExit"), QStringLiteral("&Exit"),
              &TDisplayCommands::Exit);

    // Also each time it opens: a theme folder may have been added by hand meanwhile.
    QObject::connect(popup_.get(), &QMenu::aboutToShow, &window_, [this] { RefreshThemeMenu(); });
    // With no theme no handler is registered, and the destructor's matching check then skips the
    // removal.
    if (theme_)
        libraryHandler_ = theme_->Library().AddChangeHandler([this] { RefreshThemeMenu(); });
}

TDisplayMenu::~TDisplayMenu() {
    if (theme_)
        theme_->Library().RemoveChangeHandler(libraryHandler_);
}

// Returns the created action so callers can adjust it, as the hidden entries do; a null command
// leaves the action connected to nothing.
QAction* TDisplayMenu::AddAction(QMenu* menu, const QString& objectName, const QString& caption,
                                 void (TDisplayCommands::*command)(),
                                 const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    // Guarded wraps every trigger, so whatever a command raises goes to the general error report
    // rather than out of the Qt event loop.
    if (command)
        QObject::connect(action, &QAction::triggered, &window_,
                         [this, command] { Guarded([this, command] { (commands_.*command)(); }); });
    // An empty sequence means no shortcut, and the action then stays on the menu alone.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        window_.addAction(action); // shortcuts act while the window has the focus
    }
    return action;
}

void TDisplayMenu::RefreshThemeMenu() {
    // The flag makes the lookup run only once, even if no icon is found; every later entry reuses
    // the stored icon.
    if (!themesIconLooked_) {
        themesIconLooked_ = true;
        themesIcon_ = QIcon::fromTheme(QStringLiteral("folder"));
        themesMenu_->setIcon(themesIcon_);
    }
    // Cleared before the theme check, so with a null theme the submenu ends up empty rather than
    // stale.
    selectMenu_->clear();
    if (!theme_)
        return;
    for (const QString& name : theme_->Library().ListThemes()) {
        // Text before the first '=' becomes the caption: a listed name "A=B" gives "A", and a name
        // without '=' is used whole.
        const QString caption = name.section(QLatin1Char('='), 0, 0);
        QAction* entry = selectMenu_->addAction(themesIcon_, caption);
        // The caption is captured by value because the loop variable is gone when the entry fires;
        // SelectTheme receives this caption, not the full listed name.
        QObject::connect(entry, &QAction::triggered, &window_, [this, caption] {
            Guarded([this, caption] { commands_.SelectTheme(caption); });
        });
    }
}
