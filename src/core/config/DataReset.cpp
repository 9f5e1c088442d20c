#include "config/DataReset.h"

#include "config/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(const QString& path, int error) {
    throw EFolderTreeError(QStringLiteral("\"%1\" could not be deleted: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// Files the program writes directly in the data folder.
bool IsProgramFile(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(config\.ini|addons\.htm|meterlyn\.xml(\..*)?|meterlynsetup.*|meterlyn-[0-9a-f]+(-[a-z]+)?\.socket)$)"));
    return pattern.match(name).hasMatch();
}

// Files the program writes in Logs/: a log, its journal, its damaged copies and whatever else
// it keeps under the log's name (its hours too), and the counters the logs last took.
bool IsLogFile(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([^.][^/]*\.(dat|hours)(\..+)?|counters\.state(\..+)?)$)"));
    return pattern.match(name).hasMatch();
}

// The temporary file of an atomic replace: "." + the file's name + "." + a random part + ".new".
bool IsPartialFile(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\..+\.[0-9a-z]+\.new$)"));
    return pattern.match(name).hasMatch();
}

bool IsLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

void RemoveFile(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        Fail(path, errno);
}

// Removes an empty folder; one that still holds something stays.
void RemoveIfEmpty(const QString& path) {
    if (::rmdir(QFile::encodeName(path).constData()) != 0 && errno != ENOENT &&
        errno != ENOTEMPTY && errno != EEXIST)
        Fail(path, errno);
}

// A folder of the program's: a link is removed as a link, a folder with everything in it.
void RemoveTree(const QString& path) {
    if (IsLink(path))
        RemoveFile(path);
    else if (QFileInfo(path).isDir())
        DeleteFolderTree(path);
    else if (QFileInfo::exists(path))
        RemoveFile(path);
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QString SharedRefusal(const QString& folder) {
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return {};
    if ((info.st_mode & S_IWOTH) == 0 && (info.st_mode & S_ISVTX) == 0)
        return {};
    return QStringLiteral("\"%1\" is a folder others may write into, so what it holds may not be "
                          "Meterlyn's. Nothing was deleted.")
        .arg(folder);
}
} // namespace

void ResetDataFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        throw EFolderTreeError(QStringLiteral("No folder was named to delete"));
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(path).isDir())
        return; // nothing there
    for (const QString& refusal : {SharedRefusal(path), FolderTreeRefusal(path)})
        if (!refusal.isEmpty())
            throw EFolderTreeError(refusal);

    const QString prefix = path + QLatin1Char('/');
    for (const QString& name : Entries(path)) {
        const QString entry = prefix + name;
        if (name == QLatin1String("Themes") || name == QLatin1String("Themes.partial"))
            RemoveTree(entry);
        else if ((IsProgramFile(name) || IsPartialFile(name)) && !QFileInfo(entry).isDir())
            RemoveFile(entry);
    }

    const QString logs = prefix + QStringLiteral("Logs");
    if (IsLink(logs)) {
        RemoveFile(logs);
    } else if (QFileInfo(logs).isDir()) {
        for (const QString& name : Entries(logs)) {
            const QString entry = logs + QLatin1Char('/') + name;
            if ((IsLogFile(name) || IsPartialFile(name)) &&
                (IsLink(entry) || !QFileInfo(entry).isDir()))
                RemoveFile(entry);
        }
        RemoveIfEmpty(logs);
    }
    RemoveIfEmpty(path);
}
