#include "seams/Shell.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {
int verdictTimeout = 5000;

class DesktopShell final : public IShell {
public:
    bool Open(const QString& target) override {
        const QUrl url =
            target.contains(QStringLiteral("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
        return QDesktopServices::openUrl(url);
    }

    // The desktop's own opener only says whether it could be started; xdg-open also says
    // whether anything opened the file (exit status 0), or that nothing could (3, 4).
    bool OpenFile(const QString& path) override {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return Open(path);
        auto* process = new QProcess;
        process->setProgram(opener);
        process->setArguments({path});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        QEventLoop wait;
        bool decided = false;
        bool opened = false;
        QObject::connect(process, &QProcess::finished, &wait,
                         [&](int code, QProcess::ExitStatus status) {
                             decided = true;
                             opened = status == QProcess::NormalExit && code == 0;
                             wait.quit();
                         });
        QObject::connect(process, &QProcess::errorOccurred, &wait,
                         [&](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             decided = true;
                             wait.quit();
                         });
        QTimer::singleShot(verdictTimeout, &wait, &QEventLoop::quit);
        process->start();
        if (!decided)
            wait.exec();
        if (decided) {
            delete process;
            return opened;
        }
        // Still running: it has found a program for the file and runs it in the foreground.
        // It is left to itself, since ending it would end that program too, and listed until it
        // ends: a process object that outlives the program is not lost memory.
        static auto* running = new std::vector<QProcess*>;
        running->push_back(process);
        QObject::connect(process, &QProcess::finished, process, [process] {
            running->erase(std::remove(running->begin(), running->end(), process), running->end());
            process->deleteLater();
        });
        return true;
    }
};

DesktopShell desktop;
IShell* installed = nullptr;
} // namespace

IShell& Shell() {
    return installed ? *installed : desktop;
}
void SetShell(IShell* shell) {
    installed = shell;
}
void SetOpenerVerdictTimeout(int milliseconds) {
    verdictTimeout = std::max(1, milliseconds);
}
