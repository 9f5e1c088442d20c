/*
 * Runs the Create New Theme command: it prompts for a name, has AcceptThemeName check it, creates
 * the theme and writes it as the active theme.
 */
#include "ui/settings/ThemeCommands.h"

#include "config/SettingsFile.h"
#include "seams/Dialogs.h"
#include "theme/Theme.h"

void CreateNewTheme(TTheme* theme, TSettingsFile* settings) {
    const QString name =
        Dialogs().PromptForText(QStringLiteral("Enter a name for the new theme"),
                                QStringLiteral("Theme Name"), QStringLiteral("Untitled Theme"));
    if (!theme || !AcceptThemeName(name))
        return;
    theme->CreateTheme(name);
    if (settings)
        (void)settings->Write(Setting::activetheme, name); // as for a theme chosen from the menu
}
