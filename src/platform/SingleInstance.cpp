#include "platform/SingleInstance.h"

#include "platform/LocalSockets.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPointer>
#include <unistd.h>

namespace {
// An argument is a path; anything longer than this is not one and is dropped.
constexpr qint64 kMaxArgument = 64 * 1024;
constexpr int kConnectTimeoutMs = 1000;
} // namespace

QString TSingleInstance::Name(const QString& dataFolder) {
    return LocalSocketName(dataFolder);
}

TSingleInstance::THandOver TSingleInstance::HandOver(const QString& name, const QString& argument,
                                                     QString* problem, int answerTimeoutMs) {
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return THandOver::Failed;
    };
    if (name.isEmpty())
        return THandOver::NoInstance;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return THandOver::NoInstance;
    // Only a program of this same user is told anything.
    if (LocalPeerUser(socket.socketDescriptor()) != static_cast<qint64>(::getuid()))
        return fail(QStringLiteral("A program of another user answers at %1; nothing was handed "
                                   "to it.")
                        .arg(name));
    if (argument.isEmpty()) {
        socket.disconnectFromServer();
        return THandOver::HandedOver;
    }
    socket.write(argument.toUtf8() + '\n');
    socket.waitForBytesWritten(kConnectTimeoutMs);
    // It says at once that it took the argument...
    QDeadlineTimer deadline(answerTimeoutMs);
    while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine() &&
           !deadline.hasExpired())
        socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    if (!socket.canReadLine())
        return fail(QStringLiteral("The running Meterlyn did not answer within %1 seconds, so it "
                                   "did not take %2.")
                        .arg(answerTimeoutMs / 1000)
                        .arg(argument));
    const QByteArray first = socket.readLine(64).trimmed();
    if (first == "done")
        return THandOver::HandedOver; // an instance that answers only when done
    // ...and again when it has handled it, after whatever questions the user answers meanwhile.
    while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine())
        socket.waitForReadyRead(-1);
    return THandOver::HandedOver;
}

TSingleInstance::TSingleInstance(QString name) : name_(std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
}

TSingleInstance::~TSingleInstance() {
    server_.close();
}

bool TSingleInstance::Listen() {
    if (name_.isEmpty())
        return false;
    if (server_.listen(name_))
        return true;
    // A socket left behind by an instance that did not end cleanly: nobody answers on it.
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

void TSingleInstance::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only this user's own second starts are heard.
        if (LocalPeerUser(socket->socketDescriptor()) != static_cast<qint64>(::getuid())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxArgument)
                    socket->abort();
                return;
            }
            const QString argument = QString::fromUtf8(socket->readLine(kMaxArgument)).trimmed();
            socket->write("taken\n");
            socket->flush();
            // The handler asks the user; a second start that went away meanwhile takes its
            // socket with it.
            const QPointer<QLocalSocket> alive(socket);
            if (OnArgument && !argument.isEmpty())
                OnArgument(argument);
            if (!alive)
                return;
            socket->write("done\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
