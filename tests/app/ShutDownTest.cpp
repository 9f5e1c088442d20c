// The orderly end of the real program: what it has logged reaches the disk, and a termination
// signal ends it in order whatever window is open.
#include "app/ProgramRun.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>

namespace {
const QByteArray kKnownSettings = "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nmonthoffset=0\n"
                                  "activeadapter=00-00-00-00-00-99\n";

using Program = ProgramRun;

// The bytes received in every record of a usage log.
quint64 ReceivedBytes(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    quint64 in = 0;
    for (qsizetype at = 0; at + 24 <= bytes.size(); at += 24)
        in += qFromLittleEndian<quint64>(bytes.constData() + at + 8);
    return in;
}

// An X server of our own, so window titles can be read back.
class XServer {
public:
    XServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            return;
        for (int number = 93; number < 120 && display_.isEmpty(); ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            server_.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                 QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server_.waitForStarted(5000))
                continue;
            // Up once its socket answers.
            QDeadlineTimer deadline(5000);
            while (!deadline.hasExpired() && server_.state() == QProcess::Running &&
                   !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                server_.waitForFinished(50);
            if (server_.state() == QProcess::Running)
                display_ = QStringLiteral(":%1").arg(number);
        }
    }
    ~XServer() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    const QString& Display() const { return display_; }
    // The names of every window on the screen.
    QString WindowNames() const {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        info.setProcessEnvironment(env);
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        info.waitForFinished(10000);
        return QString::fromUtf8(info.readAllStandardOutput());
    }

private:
    QProcess server_;
    QString display_;
};

// Answers the update check with a newer release, so the program asks a question at start.
class UpdateServer {
public:
    UpdateServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The definition is not signed with the program's key: its signature is
                    // missing.
                    if (socket->peek(64).contains(".sig ")) {
                        socket->write("HTTP/1.0 404 Not Found\r\n\r\n");
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray body =
                        "<software><meterlyn version=\"21\"><changes><c>Faster</c></changes>"
                        "<mirrors/></meterlyn></software>";
                    socket->write("HTTP/1.0 200 OK\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};
} // namespace

// Loopback traffic is logged; each second reaches the log's journal at once, and the shut-down
// brings everything into the log file itself.
TEST(ShutDown, TheUsageLogsKeepWhatWasLoggedBeforeTheSignal) {
    QTemporaryDir data;
    QFile ini(data.path() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kKnownSettings + "autocheck=0\n");
    ini.close();
    Program program(data.path());
    program.Start();
    ASSERT_TRUE(program.WaitForOutput(QStringLiteral("Meterlyn running")))
        << qPrintable(program.output);

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    // Traffic until the program has logged some of it: the loopback log appears, still empty
    // on disk.
    const QString log = data.path() + QStringLiteral("/Logs/00-00-00-00-00-00.dat");
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(log) && !deadline.hasExpired()) {
        client.write(QByteArray(64 * 1024, 'x'));
        client.waitForBytesWritten(1000);
        while (peer->waitForReadyRead(20))
            peer->readAll();
    }
    ASSERT_TRUE(QFile::exists(log)) << "the program never logged the loopback traffic";

    ASSERT_TRUE(program.Terminate()) << qPrintable(program.output);
    EXPECT_GE(ReceivedBytes(log), 64u * 1024u);
    // The exit brought the journal into the log: the log alone holds everything.
    EXPECT_EQ(QFileInfo(log + QStringLiteral(".journal")).size(), 0);
}

// The program raises a box at start (a newer release whose definition is not signed) on a real
// X screen: the box bears its caption alone, and SIGTERM while it is open ends the program in
// order.
TEST(ShutDown, ASignalWhileABoxIsOpenEndsTheProgramInOrder) {
    XServer x;
    if (x.Display().isEmpty())
        GTEST_SKIP() << "needs Xvfb and xwininfo";
    UpdateServer updates;
    QTemporaryDir data;
    QFile ini(data.path() + QStringLiteral("/config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(kKnownSettings +
              "autocheck=1\nupdatehost=127.0.0.1:" + QByteArray::number(updates.Port()) + "\n");
    ini.close();
    Program program(data.path(), x.Display());
    program.Start();
    const QString box = QStringLiteral("Message: Update Failed");
    // The test's own event loop serves the update server meanwhile.
    QDeadlineTimer deadline(30000);
    while (!program.output.contains(box) && !deadline.hasExpired() &&
           program.process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        program.WaitForOutput(box, 50);
    }
    ASSERT_TRUE(program.output.contains(box)) << qPrintable(program.output);
    QString names;
    deadline.setRemainingTime(10000);
    while (!names.contains(QStringLiteral("\"Update Failed\"")) && !deadline.hasExpired())
        names = x.WindowNames();
    EXPECT_TRUE(names.contains(QStringLiteral("\"Update Failed\""))) << qPrintable(names);
    EXPECT_FALSE(names.contains(QStringLiteral("Update Failed \u2014"))) << qPrintable(names);

    ASSERT_TRUE(program.Terminate()) << qPrintable(program.output);
    EXPECT_FALSE(program.output.contains(QStringLiteral("Answer: Yes")));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/config.ini")));
}
