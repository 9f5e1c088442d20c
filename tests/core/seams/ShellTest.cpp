#include "seams/Shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Puts a stand-in for the desktop's opener first on PATH while it lives.
class FakeOpener {
public:
    explicit FakeOpener(const QByteArray& body) : oldPath_(qgetenv("PATH")) {
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" > '" + QFile::encodeName(Given()) + "'\n" + body +
                     "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    }
    ~FakeOpener() {
        qputenv("PATH", oldPath_);
        SetOpenerVerdictTimeout(5000);
    }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    QString Given() const { return dir_.filePath(QStringLiteral("given")); }
    QString Folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The desktop's opener starts whether or not anything can open the file; only its verdict
// tells. A file nothing opens must not count as opened (the updater would end the program).
TEST(Shell, OpeningAFileTakesTheOpenersVerdict) {
    const QString file = QStringLiteral("/tmp/some installer.deb");
    const struct {
        const char* what;
        QByteArray body;
        bool opened;
    } cases[] = {
        {"opened", "exit 0", true},
        {"no program for the type", "exit 3", false},
        {"the program failed", "exit 4", false},
        {"the opener crashed", "kill -9 $$", false},
    };
    for (const auto& c : cases) {
        FakeOpener opener(c.body);
        EXPECT_EQ(Shell().OpenFile(file), c.opened) << c.what;
        EXPECT_EQ(Read(opener.Given()), QFile::encodeName(file) + '\n') << c.what;
    }
}

// An opener that runs the program it found in the foreground has taken the file; it is left
// running when the wait ends.
TEST(Shell, AnOpenerStillRunningHasOpenedTheFile) {
    FakeOpener opener("echo $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 60");
    SetOpenerVerdictTimeout(50);
    EXPECT_TRUE(Shell().OpenFile(QStringLiteral("/tmp/x.deb")));
    const QString pidFile = opener.Folder() + QStringLiteral("/pid");
    bool ok = false;
    pid_t pid = 0;
    for (QDeadlineTimer deadline(10000); !ok && !deadline.hasExpired();) {
        pid = Read(pidFile).trimmed().toInt(&ok);
        if (!ok)
            QThread::msleep(5);
    }
    ASSERT_TRUE(ok);
    // Still there: it was not ended with the wait. Ended here, by the test that started it.
    EXPECT_EQ(::kill(pid, 0), 0);
    ::kill(pid, SIGKILL);
}
