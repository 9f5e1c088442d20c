#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// File operations Qt leaves to the system.

// Brings a written file's content to the disk (fdatasync). False when the system refused.
bool SyncFile(QFile& file);
// Renames `from` to `to`, replacing what is at `to` in one step (a file, or a symbolic link,
// which is replaced itself and whose target stays untouched).
bool ReplaceFile(const QString& from, const QString& to);
// Opens a regular file for reading; a folder, FIFO, device or socket (or a link to one) is
// refused without waiting on it. False, with the file closed, when the file cannot be read.
bool OpenRegularFile(QFile& file, const QString& path);
// Opens a regular file for writing in place, created when missing; with `append` every write
// goes to its end. A symbolic link at the path, or anything but a regular file, is refused.
bool OpenRegularFileForWriting(QFile& file, const QString& path, bool append);
// Whether the path names a regular file (after following links), as opposed to a folder, a
// FIFO, a device or a socket, which must not be opened as data.
bool IsRegularFile(const QString& path);
// Whether the path names a folder (after following links) that belongs to this process's user
// and that no one else may write: a place where a link may lead the program's own files.
bool IsPrivateFolder(const QString& path);
// Why the path (after following links) is not a regular file that can be read as data, as the
// end of a sentence about it: "does not exist", "is a folder, not a file", "is a named pipe,
// not a file", "is a device, not a file"... Empty for a regular file.
QString NotARegularFile(const QString& path);
// At most `limit` + 1 bytes of an open file, one past the limit being enough to tell a file
// that is too large. Read to the file's size when it has one: a read of the limit would reserve
// that much memory for a file of a few kilobytes.
QByteArray ReadAtMost(QFile& file, qint64 limit);

// The names of a folder's entries (without "." and ".."), or the system's reason why the folder
// cannot be read. A missing folder is a reason too ("No such file or directory").
struct TFolderListing {
    QStringList Names;
    QString Error; // empty when the folder was read
    bool Missing = false;
};
TFolderListing ListFolder(const QString& path);
