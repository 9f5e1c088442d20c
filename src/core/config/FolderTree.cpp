#include "config/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool wiped = false;

// The program makes no trees this deep; refusing deeper ones bounds the folders held open
// (one per level) and the recursion.
constexpr int kMaxDepth = 256;

// Closes a descriptor when it goes.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

QString Shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

[[noreturn]] void Fail(const QByteArray& path, int error) {
    throw EFolderTreeError(QStringLiteral("\"%1\" could not be deleted: %2")
                               .arg(Shown(path), QString::fromLocal8Bit(std::strerror(error))));
}

// Opens a folder below `parent` for reading, never through a symbolic link. A folder its owner
// may not read or search is given those rights first.
int OpenFolder(int parent, const char* name) {
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::openat(parent, name, flags);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // A path descriptor needs no rights and pins the folder itself, so the mode change cannot
    // be steered elsewhere by a rename in between; /proc/self/fd leads chmod to that folder.
    const TDescriptor pinned(::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (pinned.Get() < 0)
        return -1;
    struct stat info {};
    if (::fstat(pinned.Get(), &info) != 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(pinned.Get());
    if (::chmod(self.constData(), (info.st_mode & 07777) | S_IRWXU) != 0)
        return -1;
    return ::openat(pinned.Get(), ".", flags);
}

std::vector<QByteArray> ListFolder(int fd, const QByteArray& path) {
    // The directory stream takes its descriptor over.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        Fail(path, errno);
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        const int error = errno;
        ::close(copy);
        Fail(path, error);
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        Fail(path, error);
    return names;
}

// Removes everything in the open folder `fd`, which lies on `device`.
void EmptyFolder(int fd, const QByteArray& path, dev_t device, int depth) {
    if (depth > kMaxDepth)
        throw EFolderTreeError(
            QStringLiteral("\"%1\" is nested too deeply to be deleted").arg(Shown(path)));
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        Fail(path, errno);
    if (info.st_dev != device)
        throw EFolderTreeError(
            QStringLiteral("\"%1\" is another file system mounted inside, so it is not deleted")
                .arg(Shown(path)));
    // Removing an entry takes write and search rights on its folder. A file's own mode does not
    // matter, and changing it would reach every other hard link to it.
    if ((info.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(fd, (info.st_mode & 07777) | S_IRWXU) != 0)
        Fail(path, errno);

    for (const QByteArray& name : ListFolder(fd, path)) {
        const QByteArray entry = path + '/' + name;
        struct stat item {};
        if (::fstatat(fd, name.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile
            Fail(entry, errno);
        }
        if (S_ISDIR(item.st_mode)) {
            const TDescriptor folder(OpenFolder(fd, name.constData()));
            if (folder.Get() < 0)
                Fail(entry, errno);
            EmptyFolder(folder.Get(), entry, device, depth + 1);
            if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0)
                Fail(entry, errno);
        } else if (::unlinkat(fd, name.constData(), 0) != 0) {
            // Files, symbolic links (never their targets), sockets and the like.
            Fail(entry, errno);
        }
    }
}

// The home folder as the environment and as the user database name it, each also with its
// links resolved.
QStringList HomeFolders() {
    QStringList homes{QDir::homePath()};
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        homes << QFile::decodeName(user->pw_dir);
    QStringList result;
    for (const QString& home : homes) {
        if (home.isEmpty())
            continue;
        result << QDir::cleanPath(QDir(home).absolutePath());
        const QString canonical = QFileInfo(home).canonicalFilePath();
        if (!canonical.isEmpty())
            result << canonical;
    }
    return result;
}

bool IsMountPoint(const QString& canonical) {
    struct stat self {};
    struct stat parent {};
    if (::stat(QFile::encodeName(canonical).constData(), &self) != 0 ||
        ::stat(QFile::encodeName(canonical + QStringLiteral("/..")).constData(), &parent) != 0)
        return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

QString Refusal(const QString& folder, const QString& canonical) {
    QString why;
    if (canonical == QLatin1String("/") || IsMountPoint(canonical))
        why = QStringLiteral("is the root of a file system");
    for (const QString& home : HomeFolders())
        if (why.isEmpty() && (home == canonical || home.startsWith(canonical + QLatin1Char('/'))))
            why = QStringLiteral("is your home folder or holds it");
    if (why.isEmpty())
        return {};
    return QStringLiteral("\"%1\" %2, so it is not deleted. Nothing was deleted.").arg(folder, why);
}
} // namespace

void DeleteFolderTree(const QString& folder) {
    // An empty path would mean the current folder.
    if (folder.trimmed().isEmpty())
        throw EFolderTreeError(QStringLiteral("No folder was named to delete"));
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo given(absolute);
    if (!given.exists())
        return; // nothing there, or a link to nothing
    const QString canonical = given.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        throw EFolderTreeError(
            QStringLiteral("\"%1\" is not a folder, so it is not deleted").arg(folder));
    if (const QString refusal = Refusal(folder, canonical); !refusal.isEmpty())
        throw EFolderTreeError(refusal);

    const QByteArray path = QFile::encodeName(canonical);
    const TDescriptor top(OpenFolder(AT_FDCWD, path.constData()));
    if (top.Get() < 0)
        Fail(path, errno);
    struct stat info {};
    if (::fstat(top.Get(), &info) != 0)
        Fail(path, errno);
    EmptyFolder(top.Get(), path, info.st_dev, 0);
    // A folder reached through a link stays, emptied, and the link with it.
    if (given.isSymLink())
        return;
    if (::rmdir(path.constData()) != 0)
        Fail(path, errno);
}

QString FolderTreeRefusal(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return Refusal(folder, canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
}

bool DataFolderWiped() {
    return wiped;
}

void SetDataFolderWiped(bool value) {
    wiped = value;
}
