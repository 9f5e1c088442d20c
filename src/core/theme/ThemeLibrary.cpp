/*
 * Keeps the theme library on disk: it builds folder and document paths under the data folder,
 * checks names before they become folders, and copies, lists, creates and deletes theme folders. A
 * name typed by the user goes through CheckThemeName; ThemeNameResult turns the verdict into a
 * caption and text, and AcceptThemeName shows them. InstallDefaultThemes, CreateThemeFolder and
 * DeleteTheme end in Changed, which notifies the registered handlers. InstallDefaultThemes does so
 * only after a successful rename, while DeleteTheme does so even when nothing was removed.
 */
#include "theme/ThemeLibrary.h"

#include "config/AtomicFile.h"
#include "config/DataFolder.h"
#include "document/ThemeErrors.h"
#include "seams/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Copies a folder tree; false at the first failure.
bool CopyTree(const QString& source, const QString& target) {
    // mkpath also succeeds for a folder that already exists, so copying into an existing target
    // merges into it.
    if (!QDir().mkpath(target))
        return false;
    const QDir dir(source);
    // Hidden and system entries are listed too, so a theme's dot-files come along; NoDotAndDotDot
    // keeps the recursion from looping on "." and "..".
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink())
            continue; // nothing outside the default themes is copied in
        if (entry.isDir()) {
            if (!CopyTree(entry.absoluteFilePath(), to))
                return false;
        } else if (!QFile::copy(entry.absoluteFilePath(), to)) {
            return false;
        }
    }
    return true;
}

} // namespace

QString ThemesFolder() {
    return DataFolder() + QStringLiteral("Themes/");
}

QString ThemeFile(const QString& name) {
    return ThemesFolder() + name + QStringLiteral("/repositary.xml");
}

bool IsPlainThemeName(const QString& name) {
    // For example, "a/b" and ".." fail, while "..a" passes because only the exact dot names are
    // refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

TThemeNameCheck CheckThemeName(const QString& name) {
    if (name.isEmpty())
        return TThemeNameCheck::Empty;
    // The size counts UTF-16 code units, so a 49-unit name is TooLong before any character is
    // looked at.
    if (name.size() > 48)
        return TThemeNameCheck::TooLong;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'a' && u <= u'z');
        if (!allowed)
            return TThemeNameCheck::InvalidCharacters;
    }
    // The check uses the exact spelling, so whether "Dark" clashes with "dark" depends on the file
    // system's case rules.
    if (QFileInfo::exists(ThemesFolder() + name))
        return TThemeNameCheck::Exists;
    return TThemeNameCheck::Ok;
}

TResult ThemeNameResult(const QString& name) {
    switch (CheckThemeName(name)) {
    case TThemeNameCheck::Ok:
    // Empty shares the Ok branch, so the caller has to test for emptiness itself, as
    // AcceptThemeName does.
    case TThemeNameCheck::Empty:
        return TResult::Ok();
    case TThemeNameCheck::TooLong:
        return TResult::Fail(QStringLiteral("Name Too Long"),
                             QStringLiteral("Theme names cannot exceed 48 characters in length"));
    case TThemeNameCheck::InvalidCharacters:
        return TResult::Fail(QStringLiteral("Invalid Name"),
                             QStringLiteral("Theme names cannot contain special characters"));
    case TThemeNameCheck::Exists:
        return TResult::Fail(QStringLiteral("Invalid Name"),
                             QStringLiteral("A theme by this name already exists"));
    }
    return TResult::Ok();
}

bool AcceptThemeName(const QString& name) {
    const TResult result = ThemeNameResult(name);
    if (!result) {
        Messages().Show(result.Caption(), result.Text(), MessageIcon::Warning);
        return false;
    }
    // An empty name passes ThemeNameResult without a warning and is refused here without one as
    // well.
    return !name.isEmpty();
}

void TThemeLibrary::InstallDefaultThemes() {
    const QString library = DataFolder() + QStringLiteral("Themes");
    if (QFileInfo::exists(library))
        return;
    // Copied beside the library first and renamed, so an interrupted copy cannot leave a
    // half-filled library that is never filled again.
    const QString partial = DataFolder() + QStringLiteral("Themes.partial");
    // A leftover from an interrupted earlier run is removed, so the copy starts into an empty
    // folder where QFile::copy cannot meet old files.
    QDir(partial).removeRecursively();
    const QString source = DefaultThemesFolder();
    // The chain stops at the first failure: an empty source skips the copy, and a failed copy
    // skips the rename.
    const bool copied =
        !source.isEmpty() && CopyTree(source, partial) && QDir().rename(partial, library);
    if (!copied) {
        QDir(partial).removeRecursively();
        Messages().Show(QStringLiteral("Could not copy themes"),
                        QStringLiteral("Meterlyn was unable to copy a set of default themes into "
                                       "its themes directory. The application may not be "
                                       "installed correctly"),
                        MessageIcon::Warning);
        return;
    }
    Changed();
}

QStringList TThemeLibrary::ListThemes() const {
    // Sorted by name, as the listing of the system the themes were made for gives them, so
    // that the fallback "first theme" does not depend on the file system's order.
    const QStringList names = QDir(ThemesFolder())
                                  .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                             QDir::Name | QDir::IgnoreCase);
    QStringList result;
    for (const QString& name : names)
        if (!name.startsWith(QLatin1Char('.')))
            result << name;
    return result;
}

QString TThemeLibrary::CreateThemeFolder(const QString& name) {
    QDir().mkpath(ThemesFolder());
    // mkdir fails on an existing folder, so an existing theme is never overwritten, and the name
    // check ensures no folder is made outside the library.
    if (!IsPlainThemeName(name) || !QDir(ThemesFolder()).mkdir(name))
        throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(name));
    const QString file = ThemeFile(name);
    if (!WriteFileAtomically(file, "<?xml version=\"1.0\"?>\n<theme>\n</theme>\n"))
        throw EInOutError(QStringLiteral("Unable to write \"%1\"").arg(file));
    Changed();
    return file;
}

bool TThemeLibrary::DeleteTheme(const QString& name) {
    if (!IsPlainThemeName(name))
        return false;
    QDir folder(ThemesFolder() + name);
    // removeRecursively reports success for a missing folder, hence the exists test: an absent
    // theme gives false.
    const bool deleted = folder.exists() && folder.removeRecursively();
    Changed();
    return deleted;
}

int TThemeLibrary::AddChangeHandler(TChangeHandler handler) {
    return handlers_.Add(std::move(handler));
}

void TThemeLibrary::RemoveChangeHandler(int id) {
    handlers_.Remove(id);
}

void TThemeLibrary::Changed() {
    handlers_.Notify();
}
