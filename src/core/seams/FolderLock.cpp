#include "seams/FolderLock.h"

#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TFolderLock::TFolderLock(QString folder) : folder_(std::move(folder)) {}

TFolderLock::~TFolderLock() {
    Unlock();
}

bool TFolderLock::TryLock() {
    if (fd_ >= 0)
        return true;
    // Not inherited by programs this one starts: they would hold the folder after it ended.
    const int fd =
        ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void TFolderLock::Unlock() {
    if (fd_ < 0)
        return;
    // Closing the only descriptor of the open folder drops the lock.
    ::close(fd_);
    fd_ = -1;
}
