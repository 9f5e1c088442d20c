/*
 * Wraps POSIX calls Qt lacks: syncing, renaming over a target, bounded reads, file-type checks,
 * opening only regular files, and listing folders. Both open functions open a descriptor
 * non-blocking, check its type with fstat through KeepIfRegular, then hand it to the QFile, which
 * closes it from then on.
 */
#include "seams/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SyncFile(QFile& file) {
    if (!file.isOpen())
        return false;
    // Qt's buffer is flushed first; otherwise bytes still held in it would not be among those
    // synced.
    if (!file.flush())
        return false;
    return ::fdatasync(file.handle()) == 0;
}

bool ReplaceFile(const QString& from, const QString& to) {
    // rename replaces the target in one step on POSIX but fails between file systems.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QByteArray ReadAtMost(QFile& file, qint64 limit) {
    const qint64 size = file.isSequential() ? -1 : file.size() - file.pos();
    // Limit 1000 with 300 bytes left asks for 301 and gets 300; with 5000 left it gets 1001, one
    // past the limit. A sequential device always asks for limit + 1.
    return file.read(size >= 0 && size < limit ? size + 1 : limit + 1);
}

bool IsRegularFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The owner must be the effective user and neither group nor others may write; read and search
    // rights for them are not checked.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString NotARegularFile(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral("does not exist");
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Saved at once, since the string calls below could change errno. ENOTDIR means a part of
        // the path is not a folder.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return QStringLiteral("does not exist");
        return QStringLiteral("cannot be reached (%1)")
            .arg(QString::fromLocal8Bit(strerror(error)));
    }
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("is a folder, not a file");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("is a named pipe, not a file");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("is a device, not a file");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("is a socket, not a file");
    return QStringLiteral("is not a file");
}

namespace {
// Closes a descriptor opened non-blocking unless it is a regular file; a kept one blocks again.
bool KeepIfRegular(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}
} // namespace

bool OpenRegularFile(QFile& file, const QString& path) {
    // Closed first, so every failing return leaves the file closed.
    file.close();
    // Non-blocking, so that opening a FIFO does not wait for a writer; checked on the open
    // descriptor, so nothing can be swapped in between the check and the read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    if (!KeepIfRegular(fd))
        return false;
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool OpenRegularFileForWriting(QFile& file, const QString& path, bool append) {
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                              (append ? O_APPEND : 0),
                          0644);
    if (fd < 0)
        return false;
    if (!KeepIfRegular(fd))
        return false;
    // Unbuffered, so each write goes straight to the descriptor.
    QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (append)
        mode |= QIODevice::Append;
    file.setFileName(path);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

TFolderListing ListFolder(const QString& path) {
    TFolderListing listing;
    DIR* folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder) {
        listing.Missing = errno == ENOENT;
        // Missing is set only for ENOENT; Error holds the system's text in every failing case.
        listing.Error = QString::fromLocal8Bit(std::strerror(errno));
        return listing;
    }
    // readdir returns null both at the end and on error; errno, reset before each call, tells
    // which. Names read before an error are kept.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            listing.Names.append(QFile::decodeName(name));
        errno = 0;
    }
    if (errno != 0)
        listing.Error = QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(folder);
    // Sorted, so the order does not depend on the file system.
    listing.Names.sort();
    return listing;
}
