#pragma once

#include "config/ChangeHandlers.h"
#include "config/Errors.h"

#include <QString>
#include <QStringList>
#include <functional>

// The library folder, DataFolder + "Themes/", and a theme's document in it.
QString ThemesFolder();
QString ThemeFile(const QString& name);

// Names of themes made in the program: at most 48 characters of space, digits and letters
// a-z / A-Z, not already in the library.
enum class TThemeNameCheck { Ok, Empty, TooLong, InvalidCharacters, Exists };
TThemeNameCheck CheckThemeName(const QString& name);
// The refusal of a name as the user is told it; Ok for a usable name and, silently, for an
// empty one, which the caller takes as "nothing to do".
TResult ThemeNameResult(const QString& name);
// Shows the warning for a refused name (none for an empty one); true when the name may be used.
bool AcceptThemeName(const QString& name);

// A theme name stays one folder inside the library: not empty, not "." or "..", no separator.
bool IsPlainThemeName(const QString& name);

// The theme folders on disk. Listeners hear of every theme added or deleted through it.
class TThemeLibrary {
public:
    using TChangeHandler = std::function<void()>;

    // Copies the program's default themes into a library folder that does not exist yet.
    void InstallDefaultThemes();
    // Every folder of the library whose name does not begin with "."; sorted by name.
    QStringList ListThemes() const;
    // Makes the folder with a new three-line document and returns the document's path;
    // EInOutError when it cannot be made.
    QString CreateThemeFolder(const QString& name);
    bool DeleteTheme(const QString& name);

    int AddChangeHandler(TChangeHandler handler);
    void RemoveChangeHandler(int id);
    // Tells the listeners the library changed (a package installed a theme, say).
    void Changed();

private:
    TChangeHandlers<> handlers_;
};
