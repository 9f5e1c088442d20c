#include "platform/ServiceLink.h"

#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr qint64 kMaxLine = 64;
constexpr char kRequest[] = "hand-over\n";
constexpr char kReply[] = "released\n";

bool SameUser(const QLocalSocket& socket) {
    return TSingleInstance::PeerUser(socket.socketDescriptor()) == static_cast<qint64>(::getuid());
}
} // namespace

QString TServiceLink::Name(const QString& dataFolder) {
    // A name of its own beside the instance socket: the window program answers at that one.
    return TSingleInstance::Name(dataFolder, QStringLiteral("service"));
}

TServiceLink::TServiceLink(QString name) : name_(std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &TServiceLink::Accept);
}

TServiceLink::~TServiceLink() {
    // The server frees its sockets after this object's members are gone, and a socket that is
    // freed says it disconnected: nothing of this object may hear that.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>())
        socket->disconnect(this);
    server_.close();
}

TServiceLink::TListen TServiceLink::Listen() {
    if (name_.isEmpty())
        return TListen::Failed;
    // Asked first: a listen with access options replaces a socket at the name, another
    // service's too.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(kConnectTimeoutMs) && SameUser(probe))
        return TListen::AlreadyRunning;
    probe.abort();
    if (server_.listen(name_))
        return TListen::Listening;
    // A socket left behind by a service that did not end cleanly: nobody answers on it.
    QLocalServer::removeServer(name_);
    return server_.listen(name_) ? TListen::Listening : TListen::Failed;
}

void TServiceLink::Accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!SameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Gone(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLine)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxLine);
            if (line != kRequest) {
                socket->abort();
                return;
            }
            if (std::find(windows_.begin(), windows_.end(), socket) == windows_.end())
                windows_.push_back(socket);
            if (OnHandOver)
                OnHandOver();
            socket->write(kReply);
            socket->flush();
        });
    }
}

void TServiceLink::Gone(QLocalSocket* socket) {
    socket->deleteLater();
    const auto at = std::find(windows_.begin(), windows_.end(), socket);
    if (at == windows_.end())
        return;
    windows_.erase(at);
    if (windows_.empty() && OnWindowGone)
        OnWindowGone();
}

TServiceLink::TAsk TServiceLink::AskHandOver(const QString& name,
                                             std::unique_ptr<QLocalSocket>& link, QString* problem,
                                             int timeoutMs) {
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return TAsk::Failed;
    };
    if (name.isEmpty())
        return TAsk::NoService;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(name);
    if (!socket->waitForConnected(kConnectTimeoutMs))
        return TAsk::NoService;
    if (!SameUser(*socket))
        return fail(QStringLiteral("A program of another user answers at %1.").arg(name));
    socket->write(kRequest);
    socket->waitForBytesWritten(kConnectTimeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (socket->state() == QLocalSocket::ConnectedState && !socket->canReadLine() &&
           !deadline.hasExpired())
        socket->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    if (!socket->canReadLine() || socket->readLine(kMaxLine) != kReply)
        return fail(QStringLiteral("The logging service did not let the usage logs go within %1 "
                                   "seconds.")
                        .arg(timeoutMs / 1000));
    link = std::move(socket);
    return TAsk::HandedOver;
}
