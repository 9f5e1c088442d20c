#pragma once

#include <QString>

// An exclusive lock on a folder, held by one process at a time (flock on the folder itself).
// The system drops it when the process ends, however it ends, so a crash never leaves the
// folder locked. Two locks on one folder exclude each other in one process too.
class TFolderLock {
public:
    explicit TFolderLock(QString folder);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    // Takes the lock without waiting; true when it is held now. A missing folder is never
    // locked; a symbolic link to a folder locks the folder it names, so that the link and the
    // folder's own name exclude each other.
    bool TryLock();
    void Unlock();
    bool Held() const { return fd_ >= 0; }
    const QString& Folder() const { return folder_; }

private:
    QString folder_;
    int fd_ = -1;
};
