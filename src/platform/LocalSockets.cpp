/*
 * Chooses a per-user socket path for a data folder and reads the user id of a local socket's peer.
 * LocalSocketName derives a file name from the folder, then tries $XDG_RUNTIME_DIR and then the
 * data folder, taking the first that PrivateFolder accepts and whose full path fits
 * kMaxSocketPath.
 */
#include "platform/LocalSockets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A socket path must fit into sockaddr_un.
constexpr qsizetype kMaxSocketPath = 100;

// A folder in which nobody but this user can make or replace a socket: a real folder (no
// link), this user's, writable by nobody else.
bool PrivateFolder(const QString& folder) {
    struct stat info {};
    // lstat, not stat, so a symbolic link is seen as a link and rejected rather than followed.
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    // 022 masks the group and other write bits: mode 0755 passes, 0775 fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 022) == 0;
}
} // namespace

QString LocalSocketName(const QString& dataFolder, const QString& role) {
    // Twelve hex digits of the folder's SHA-1 keep the name short while differing per data folder.
    const QByteArray hash =
        QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString socket =
        role.isEmpty()
            ? QStringLiteral("meterlyn-%1.socket").arg(QString::fromLatin1(hash))
            : QStringLiteral("meterlyn-%1-%2.socket").arg(QString::fromLatin1(hash), role);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && PrivateFolder(QDir::cleanPath(runtime))) {
        const QString path = QDir::cleanPath(runtime) + QLatin1Char('/') + socket;
        // A path that is too long falls through to the data folder instead of failing.
        if (path.size() <= kMaxSocketPath)
            return path;
    }
    const QString folder = QDir::cleanPath(dataFolder);
    if (PrivateFolder(folder)) {
        const QString path = folder + QLatin1Char('/') + socket;
        if (path.size() <= kMaxSocketPath)
            return path;
    }
    // Empty when neither place is private or both paths are too long.
    return {};
}

qint64 LocalPeerUser(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A negative descriptor returns -1 without calling getsockopt.
    if (socketDescriptor < 0 || ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET,
                                             SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return credentials.uid;
}
