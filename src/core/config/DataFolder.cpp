/*
 * Works out the per-user data folder and the program folder, each ending in "/", and keeps them in
 * two file-level strings. DataFolder and ProgramFolder fill these on first use through InitFolders
 * with its default, so a first read also creates the data folder; SetFolders overrides both.
 */
#include "config/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty means not yet determined, which is the only test the accessors make.
QString dataFolder;
QString programFolder;

QString DefaultDataFolder() {
    const QString fromEnv = qEnvironmentVariable("METERLYN_DATA").trimmed();
    if (!fromEnv.isEmpty())
        return WithSlash(QDir::cleanPath(QDir(fromEnv).absolutePath()));
    QString base = qEnvironmentVariable("XDG_DATA_HOME").trimmed();
    // A relative value is ignored like an empty one: "data" falls back to home + "/.local/share".
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(QDir::cleanPath(base)) + QStringLiteral("Darvelo/Meterlyn 2/");
}

QString DefaultProgramFolder() {
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    // Before the application object exists (the entry asks for the folders first).
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // On Linux this link points at the running program file, so its target's folder is the program
    // folder.
    if (self.isSymLink())
        return WithSlash(QFileInfo(self.symLinkTarget()).absolutePath());
    return WithSlash(QDir::currentPath());
}
} // namespace

QString WithSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

const QString& DataFolder() {
    if (dataFolder.isEmpty())
        InitFolders();
    return dataFolder;
}

const QString& ProgramFolder() {
    if (programFolder.isEmpty())
        InitFolders();
    return programFolder;
}

QString DefaultThemesFolder() {
    const QString program = ProgramFolder();
    for (const QString& candidate : {program + QStringLiteral("Defaults/Themes"),
                                     program + QStringLiteral("../share/meterlyn/Themes")}) {
        // The program folder holds no symbolic links (it comes from /proc/self/exe), so ".."
        // can be taken away by text.
        const QString path = QDir::cleanPath(candidate);
        if (QFileInfo(path).isDir())
            return path;
    }
    return {};
}

void InitFolders(bool createDataFolder) {
    if (createDataFolder) {
        SetFolders(DefaultDataFolder(), DefaultProgramFolder());
        return;
    }
    // Assigned directly, since SetFolders would create the data folder.
    dataFolder = DefaultDataFolder();
    programFolder = DefaultProgramFolder();
}

void SetFolders(const QString& data, const QString& program) {
    dataFolder = WithSlash(data);
    programFolder = WithSlash(program);
    // The result of mkpath is ignored, so a folder that cannot be created leaves no error.
    QDir().mkpath(dataFolder);
}
