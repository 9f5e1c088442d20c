#include "ui/display/DisplayCommands.h"

#include "config/DataFolder.h"
#include "config/Product.h"
#include "config/SettingsFile.h"
#include "packages/Installables.h"
#include "seams/Dialogs.h"
#include "seams/Messages.h"
#include "seams/Shell.h"
#include "theme/Theme.h"
#include "theme/ThemeInstaller.h"
#include "ui/GeneralError.h"
#include "ui/designer/Designer.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/AutoUpdate.h"
#include "ui/display/Display.h"
#include "ui/logs/LogManager.h"
#include "ui/settings/Settings.h"
#include "ui/settings/ThemeCommands.h"

#include <QDebug>
#include <QFileInfo>

namespace {
void Report(const TResult& result) {
    if (!result)
        Messages().Show(result.Caption(), result.Text(), MessageIcon::Error);
}
} // namespace

void TDisplayCommands::DesignActive() {
    OpenDesigner(display_.Objects().theme, &display_);
}

void TDisplayCommands::CreateNewTheme() {
    // The theme menu follows the library by itself.
    ::CreateNewTheme(display_.Objects().theme, display_.Objects().settings);
}

void TDisplayCommands::Install() {
    const QString path = Dialogs().OpenFile(QStringLiteral("Install Theme Package"),
                                            QString::fromLatin1(kPackageFilter),
                                            QString::fromLatin1(kPackageSuffix), QString());
    if (path.isEmpty())
        return;
    Report(InstallThemePackage(path, display_.Objects().theme));
}

void TDisplayCommands::Export() {
    // The folder of the loaded document is the theme's; without one there is nothing to pack.
    const TTheme* theme = display_.Objects().theme;
    if (!theme || theme->FileName().isEmpty())
        return;
    const QString folder = QFileInfo(theme->FileName()).absolutePath();
    const QString path = Dialogs().SaveFile(
        QStringLiteral("Export Theme Package"), QString::fromLatin1(kPackageFilter),
        QString::fromLatin1(kPackageSuffix), QStringLiteral("New Theme"));
    if (path.isEmpty())
        return;
    Report(ExportTheme(folder, path));
}

void TDisplayCommands::SelectTheme(const QString& caption) {
    TTheme* theme = display_.Objects().theme;
    if (!theme)
        return;
    theme->LoadTheme(ThemeFile(caption));
    // Only a theme that loaded becomes the active one.
    // The theme is the active one for this run whether or not config.ini takes the choice.
    if (TSettingsFile* settings = display_.Objects().settings)
        (void)settings->Write(Setting::activetheme, caption);
}

void TDisplayCommands::Settings() {
    {
        TFSettings dialog(display_.Objects(), &display_);
        dialog.exec();
    }
    // The dialog may have changed it; a reset leaves the default.
    if (const TSettingsFile* settings = display_.Objects().settings)
        display_.SetAlwaysOnTop(settings->Read(Setting::alwaysontop));
}

void TDisplayCommands::Logs() {
    TLogManager manager(display_.Objects(), &display_);
    manager.exec();
}

void TDisplayCommands::FindUpdates() {
    CheckForUpdates(false, display_.Objects().settings);
}

void TDisplayCommands::HelpContents() {
    Shell().Open(QStringLiteral("http://") + QString::fromLatin1(kMakerHost) +
                 QString::fromLatin1(kHelpPath));
}

void TDisplayCommands::About() {
    TAbout about(&display_);
    about.exec();
}

void TDisplayCommands::Minimize() {
    display_.showMinimized();
}

void TDisplayCommands::Exit() {
    display_.close();
}

void TDisplayCommands::HandOver(const QString& path) {
    qInfo().noquote() << QStringLiteral("Package handed over: %1").arg(path);
    display_.raise();
    display_.activateWindow();
    // The second start waits until this returns: whatever the install raises is reported here.
    Guarded([this, &path] { Report(InstallThemePackage(path, display_.Objects().theme)); });
}
