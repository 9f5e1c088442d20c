#include "theme/ThemeInstaller.h"

#include "config/AtomicFile.h"
#include "config/Product.h"
#include "packages/Installables.h"
#include "packages/ZLibCompression.h"
#include "seams/FileSystem.h"
#include "seams/Messages.h"
#include "theme/Theme.h"
#include "theme/ThemeLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kInstallCaption = QStringLiteral("Install Theme");

// Copies a file by atomic replace of the target; false when anything failed.
bool CopyFileReplacing(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    TAtomicFile out(to);
    if (!out.Open())
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!out.Write(buffer.constData(), got))
            return false;
    }
    return out.Commit();
}

// The folder of the loaded theme document, resolved; empty without one.
QString ActiveThemeFolder(const TTheme* theme) {
    if (!theme || !theme->Document() || theme->FileName().isEmpty())
        return {};
    return QFileInfo(QFileInfo(theme->FileName()).absolutePath()).canonicalFilePath();
}

TResult Failed(const EMeterlynError& error) {
    return TResult::Fail(QString::fromLatin1(kApplicationTitle), error.Message());
}
} // namespace

TResult InstallThemePackage(const QString& path, TTheme* theme, QString* pendingStartUpTheme) {
    const QFileInfo given(path);
    if (path.isEmpty() || !IsRegularFile(path))
        return TResult::Ok();

    const QString cleanedName = CleanPackageName(given.fileName());
    const QString themeName = PackageThemeName(cleanedName);
    // Checked before anything is written: the name becomes a folder of the library, and one that
    // is empty, "." or ".." or holds a separator would put the files somewhere else.
    if (!IsPlainThemeName(themeName))
        return TResult::Fail(
            kInstallCaption,
            QStringLiteral("The theme package \"%1\" cannot be installed: a theme is named after "
                           "its package up to the first \".\", and \"%2\" cannot be the name of a "
                           "theme folder.")
                .arg(VisibleName(given.fileName()), VisibleName(themeName)));

    // A mangled download name gets a copy under the mended name, which is then installed. A copy
    // that fails is not reported: unpacking the mended name then tells.
    QString packagePath = path;
    if (cleanedName != given.fileName()) {
        packagePath = given.dir().filePath(cleanedName);
        CopyFileReplacing(path, packagePath);
    }

    if (!Messages().Ask(kInstallCaption,
                        QStringLiteral("Are you sure you want to install theme package '") +
                            QFileInfo(packagePath).fileName() + QStringLiteral("'?"),
                        MessageIcon::Question))
        return TResult::Ok();

    // Started before the theme object exists, the install may be the first thing to touch the
    // library; the default themes go in first, as the theme object would have put them there
    // into a library that did not exist.
    if (!theme && !QFileInfo::exists(ThemesFolder()))
        TThemeLibrary().InstallDefaultThemes();

    const QString target = ThemesFolder() + themeName;
    try {
        TZLibCompression().DecompressFiles(packagePath, target);
    } catch (const EPackageError& error) {
        return Failed(error);
    }

    // The loaded document is the old version of files just replaced: it must not be saved over
    // them at the next switch or at shut-down.
    QString activeFile;
    if (const QString active = ActiveThemeFolder(theme);
        !active.isEmpty() && active == QFileInfo(target).canonicalFilePath()) {
        activeFile = theme->FileName();
        theme->ForgetDocument();
    }
    if (theme)
        theme->Library().Changed();

    const bool switchNow =
        Messages().Ask(QStringLiteral("Theme Installed"),
                       QStringLiteral("Theme installed! Switch to it now?"), MessageIcon::Question);
    const QString themeFile = ThemeFile(themeName);
    try {
        if (switchNow && theme)
            theme->LoadTheme(themeFile);
        else if (switchNow && pendingStartUpTheme)
            *pendingStartUpTheme = themeFile;
        else if (theme && !activeFile.isEmpty())
            // The active theme stays, in its installed version, so that what is shown and
            // edited is what is on disk.
            theme->LoadTheme(activeFile);
    } catch (const EMeterlynError& error) {
        return Failed(error);
    }
    return TResult::Ok();
}
