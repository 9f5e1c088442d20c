// One instance per user: the socket lives where only the user can make one, each side checks the
// other runs as the same user, and a hand-over that gets no answer fails instead of waiting.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Runs a little Python program as the user "nobody"; only root can do that.
bool CanRunAsAnotherUser() {
    return ::getuid() == 0 && QFile::exists(QStringLiteral("/usr/bin/setpriv")) &&
           QFile::exists(QStringLiteral("/usr/bin/python3"));
}

QProcess* RunAsNobody(const QString& script, QObject* parent) {
    auto* process = new QProcess(parent);
    process->start(QStringLiteral("/usr/bin/setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                    QStringLiteral("-c"), script});
    process->waitForStarted(5000);
    return process;
}

void ServeEvents(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~EnvironmentVariable() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};
} // namespace

TEST(SingleInstance, TheSocketLivesWhereOnlyTheUserCanMakeOne) {
    QTemporaryDir runtime;
    QTemporaryDir data;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    ::chmod(QFile::encodeName(data.path()).constData(), 0700);
    {
        EnvironmentVariable xdg("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        EXPECT_TRUE(TSingleInstance::Name(data.path()).startsWith(runtime.path() + '/'));
        // A runtime folder others may write into is passed over for the data folder.
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0777);
        EXPECT_TRUE(TSingleInstance::Name(data.path()).startsWith(data.path() + '/'));
        // Neither is safe: no socket at all rather than one another user could have made.
        ::chmod(QFile::encodeName(data.path()).constData(), 0777);
        EXPECT_TRUE(TSingleInstance::Name(data.path()).isEmpty());
        EXPECT_EQ(TSingleInstance::HandOver(QString(), QStringLiteral("x"), nullptr),
                  TSingleInstance::THandOver::NoInstance);
    }
    // Different data folders, different sockets.
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    ::chmod(QFile::encodeName(data.path()).constData(), 0700);
    EnvironmentVariable xdg("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    EXPECT_NE(TSingleInstance::Name(data.path()), TSingleInstance::Name(runtime.path()));
}

TEST(SingleInstance, TheRunningInstanceTakesWhatASecondStartHandsOver) {
    QTemporaryDir folder;
    const QString name = folder.path() + QStringLiteral("/test.socket");
    TSingleInstance running(name);
    ASSERT_TRUE(running.Listen());
    QString received;
    running.OnArgument = [&](const QString& argument) { received = argument; };
    QProcess* second = nullptr;
    // The second start runs in a process of its own, as it does for real.
    second = new QProcess(&running);
    second->start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import socket;s=socket.socket(socket.AF_UNIX);s.connect('%1');"
                                  "s.sendall(b'/tmp/a theme.dtp\\n');print(s.recv(100).decode())")
                       .arg(name)});
    QDeadlineTimer deadline(10000);
    while (received.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, QStringLiteral("/tmp/a theme.dtp"));
    ServeEvents(100);
    second->waitForFinished(5000);
    EXPECT_TRUE(second->readAllStandardOutput().startsWith("taken"));
}

// Something that accepts the connection and never answers (a hung program): the second start
// says so after a while instead of waiting for ever.
TEST(SingleInstance, AHandOverWithoutAnAnswerFailsAfterItsTimeOut) {
    QTemporaryDir folder;
    const QString name = folder.path() + QStringLiteral("/mute.socket");
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(name));
    QString problem;
    EXPECT_EQ(TSingleInstance::HandOver(name, QStringLiteral("/tmp/x.dtp"), &problem, 300),
              TSingleInstance::THandOver::Failed);
    EXPECT_TRUE(problem.contains(QStringLiteral("did not answer"))) << qPrintable(problem);
}

// A listener of another user at the socket's place is told nothing; and a second start of
// another user is not heard by the running instance.
TEST(SingleInstance, AnotherUsersProgramIsNeverTrusted) {
    if (!CanRunAsAnotherUser())
        GTEST_SKIP() << "needs root, setpriv and /usr/bin/python3 to run a program as another user";
    QTemporaryDir folder;
    ::chmod(QFile::encodeName(folder.path()).constData(), 0777);
    QObject owner;

    // A squatter: it listens and writes down whatever it is sent.
    const QString squatted = folder.path() + QStringLiteral("/squat.socket");
    const QString heard = folder.path() + QStringLiteral("/heard");
    QProcess* squatter = RunAsNobody(
        QStringLiteral("import socket,os\n"
                       "s=socket.socket(socket.AF_UNIX);s.bind('%1');os.chmod('%1',0o777);"
                       "s.listen(1)\n"
                       "print('listening',flush=True)\n"
                       "c,_=s.accept();c.settimeout(5)\n"
                       "try:\n data=c.recv(1000)\nexcept Exception:\n data=b''\n"
                       "open('%2','wb').write(data)\n")
            .arg(squatted, heard),
        &owner);
    // The socket file appears at bind(), before the squatter listens: a connection then would
    // be refused and the hand-over fail for the wrong reason. It says when it listens.
    QDeadlineTimer deadline(10000);
    QByteArray said;
    while (!said.contains("listening") && squatter->state() == QProcess::Running &&
           !deadline.hasExpired()) {
        squatter->waitForReadyRead(100);
        said += squatter->readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("listening"))
        << said.toStdString() << squatter->readAllStandardError().toStdString();
    QString problem;
    EXPECT_EQ(TSingleInstance::HandOver(squatted, QStringLiteral("/tmp/secret.dtp"), &problem),
              TSingleInstance::THandOver::Failed);
    EXPECT_TRUE(problem.contains(QStringLiteral("another user"))) << qPrintable(problem);
    squatter->waitForFinished(10000);
    QFile squatterHeard(heard);
    ASSERT_TRUE(squatterHeard.open(QIODevice::ReadOnly));
    EXPECT_TRUE(squatterHeard.readAll().isEmpty());

    // The other way round: our instance, reachable by anyone, hears nothing from another user.
    const QString ours = folder.path() + QStringLiteral("/ours.socket");
    TSingleInstance running(ours);
    ASSERT_TRUE(running.Listen());
    ::chmod(QFile::encodeName(ours).constData(), 0777);
    bool called = false;
    running.OnArgument = [&](const QString&) { called = true; };
    QProcess* intruder =
        RunAsNobody(QStringLiteral("import socket\ns=socket.socket(socket.AF_UNIX);s.connect('%1');"
                                   "s.sendall(b'/tmp/evil.dtp\\n');s.settimeout(5)\n"
                                   "try:\n print(s.recv(100))\nexcept Exception as e:\n print(e)\n")
                        .arg(ours),
                    &owner);
    deadline.setRemainingTime(10000);
    while (intruder->state() != QProcess::NotRunning && !deadline.hasExpired())
        ServeEvents(20);
    EXPECT_FALSE(called);
    EXPECT_FALSE(intruder->readAllStandardOutput().contains("taken"));
}
