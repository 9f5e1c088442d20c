// One process writes the logs: the lock on their folder excludes every other holder, and the
// system drops it with the process that held it, however that process ended.
#include "seams/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(FolderLock, OneHolderAtATimeUntilItLetsGo) {
    QTemporaryDir dir;
    TFolderLock first(dir.path());
    TFolderLock second(dir.path());
    EXPECT_FALSE(first.Held());
    ASSERT_TRUE(first.TryLock());
    EXPECT_TRUE(first.TryLock()); // held already
    EXPECT_FALSE(second.TryLock());
    EXPECT_FALSE(second.Held());
    first.Unlock();
    EXPECT_FALSE(first.Held());
    EXPECT_TRUE(second.TryLock());
    EXPECT_FALSE(first.TryLock());
}

TEST(FolderLock, IsDroppedWhenItsHolderIsFreed) {
    QTemporaryDir dir;
    TFolderLock other(dir.path());
    {
        TFolderLock holder(dir.path());
        ASSERT_TRUE(holder.TryLock());
        EXPECT_FALSE(other.TryLock());
    }
    EXPECT_TRUE(other.TryLock());
}

// A Logs folder may be a link to a folder elsewhere: the lock is on the folder itself.
TEST(FolderLock, LocksTheFolderALinkNamesAndNeverAMissingOne) {
    QTemporaryDir dir;
    TFolderLock missing(dir.filePath(QStringLiteral("none")));
    EXPECT_FALSE(missing.TryLock());
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(TFolderLock(file.fileName()).TryLock());
    const QString real = dir.filePath(QStringLiteral("real"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    TFolderLock throughLink(link);
    ASSERT_TRUE(throughLink.TryLock());
    EXPECT_FALSE(TFolderLock(real).TryLock());
}

// A holder killed outright (a crash) leaves the folder free.
TEST(FolderLock, AKilledHolderLeavesTheFolderFree) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child of a threaded test program.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        [[maybe_unused]] const auto written = ::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    TFolderLock lock(dir.path());
    const bool lockedBeside = lock.TryLock();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(ok, 1);
    EXPECT_FALSE(lockedBeside);
    EXPECT_TRUE(lock.TryLock());
}
