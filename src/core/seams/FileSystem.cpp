#include "seams/FileSystem.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

bool SyncFile(QFile& file) {
    if (!file.isOpen())
        return false;
    if (!file.flush())
        return false;
    return ::fdatasync(file.handle()) == 0;
}

bool ReplaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool IsRegularFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode);
}
