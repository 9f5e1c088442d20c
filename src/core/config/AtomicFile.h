#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Replaces a file as a whole or not at all: the content goes into a new file beside it, which is
// renamed over the old one only when every byte was written. A crash, a full disk or a short
// write at any moment leaves either the old file or the new one, never a part of either. A
// symbolic link at the path is replaced itself: its target is never written.
class TAtomicFile {
public:
    explicit TAtomicFile(QString path);
    // Drops the new file unless it was committed.
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Creates the new file beside the path. False when the folder cannot take one.
    bool Open();
    // False on any short or failed write; the file is then unusable and Commit fails.
    [[nodiscard]] bool Write(const QByteArray& bytes);
    [[nodiscard]] bool Write(const char* data, qint64 size);
    qint64 Size() const { return written_; }
    // Brings the new file to disk (unless `sync` is false: it then reaches the disk when the
    // system gets to it) and puts it in place of the old one.
    [[nodiscard]] bool Commit(bool sync = true);
    void Cancel();
    const QString& Path() const { return path_; }

private:
    QString path_;
    QFile file_;
    qint64 written_ = 0;
    bool failed_ = false;
};

// Replaces the file at the path with these bytes, as TAtomicFile does. False, with the old file
// untouched, when anything failed.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes,
                                       bool sync = true);
