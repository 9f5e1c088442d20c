#include "platform/ServiceLink.h"

#include "platform/LocalSockets.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kMaxLine = 64;
constexpr char kRequest[] = "hand-over\n";
constexpr char kReply[] = "released\n";

bool SameUser(int descriptor) {
    return LocalPeerUser(descriptor) == static_cast<qint64>(::getuid());
}

bool Address(const QString& name, sockaddr_un& address) {
    const QByteArray path = QFile::encodeName(name);
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// Waits for the socket to become ready for `events`; false on a time-out or an error.
bool Await(int descriptor, short events, const QDeadlineTimer& deadline) {
    pollfd entry{descriptor, events, 0};
    for (;;) {
        const int wait = static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
        const int ready = ::poll(&entry, 1, wait);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connection to whatever listens at the name; an empty one when nothing does.
TServiceLink::TConnection Connect(const QString& name) {
    sockaddr_un address;
    if (!Address(name, address))
        return {};
    TServiceLink::TConnection socket(
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket)
        return {};
    if (::connect(socket.Descriptor(), reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == 0)
        return socket;
    if (errno != EINPROGRESS ||
        !Await(socket.Descriptor(), POLLOUT, QDeadlineTimer(kConnectTimeoutMs)))
        return {};
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.Descriptor(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error)
        return {};
    return socket;
}

bool SendAll(int descriptor, const char* bytes, size_t size, const QDeadlineTimer& deadline) {
    while (size > 0) {
        const ssize_t sent = ::send(descriptor, bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!Await(descriptor, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

// One connection the service accepted. Its notifier belongs to the link (a Qt child), so that it
// can be let go of while it is signalling.
struct TServiceLink::TPeer {
    int descriptor = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray pending;  // bytes of a line not yet complete
    bool window = false; // asked for the logs
};

TServiceLink::TConnection::~TConnection() {
    Close();
}

TServiceLink::TConnection::TConnection(TConnection&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)) {}

TServiceLink::TConnection& TServiceLink::TConnection::operator=(TConnection&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

void TServiceLink::TConnection::Close() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

QString TServiceLink::Name(const QString& dataFolder) {
    // A name of its own beside the instance socket: the window program answers at that one.
    return LocalSocketName(dataFolder, QStringLiteral("service"));
}

TServiceLink::TServiceLink(QString name) : name_(std::move(name)) {}

TServiceLink::~TServiceLink() {
    for (const auto& peer : peers_) {
        peer->notifier->setEnabled(false);
        ::close(peer->descriptor);
    }
    if (listener_ >= 0) {
        accepting_.reset();
        ::close(listener_);
        ::unlink(QFile::encodeName(name_).constData());
    }
}

TServiceLink::TListen TServiceLink::Listen() {
    sockaddr_un address;
    if (listener_ >= 0 || !Address(name_, address))
        return TListen::Failed;
    // Asked first: a socket at the name is replaced below, another service's too.
    const auto answered = [this] {
        const TConnection probe = Connect(name_);
        return probe && SameUser(probe.Descriptor());
    };
    if (answered())
        return TListen::AlreadyRunning;
    TConnection listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener)
        return TListen::Failed;
    const auto bind = [&] {
        return ::bind(listener.Descriptor(), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0;
    };
    if (!bind()) {
        if (errno != EADDRINUSE)
            return TListen::Failed;
        // A service that started in the same instant may have made it meanwhile.
        if (answered())
            return TListen::AlreadyRunning;
        // Left behind by a service that did not end cleanly: nobody answers on it.
        ::unlink(address.sun_path);
        if (!bind())
            return TListen::Failed;
    }
    // Nobody can connect before listen(): the mode is set in time.
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(listener.Descriptor(), 8)) {
        ::unlink(address.sun_path);
        return TListen::Failed;
    }
    listener_ = listener.Release();
    accepting_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    connect(accepting_.get(), &QSocketNotifier::activated, this, &TServiceLink::Accept);
    return TListen::Listening;
}

bool TServiceLink::WindowPresent() const {
    return std::any_of(peers_.begin(), peers_.end(), [](const auto& peer) { return peer->window; });
}

void TServiceLink::Accept() {
    for (;;) {
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none left (or none to be had now: the notifier says when)
        }
        if (!SameUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        auto peer = std::make_unique<TPeer>();
        peer->descriptor = descriptor;
        peer->notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        TPeer* const heard = peer.get();
        connect(peer->notifier, &QSocketNotifier::activated, this, [this, heard] { Read(heard); });
        peers_.push_back(std::move(peer));
    }
}

void TServiceLink::Read(TPeer* peer) {
    char bytes[kMaxLine];
    for (;;) {
        const ssize_t got = ::recv(peer->descriptor, bytes, sizeof bytes, 0);
        if (got > 0) {
            peer->pending.append(bytes, got);
            if (peer->pending.size() > kMaxLine)
                break;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        Gone(peer); // the other end closed (a window that ended or died), or it failed
        return;
    }
    const qsizetype end = peer->pending.indexOf('\n');
    if (end < 0) {
        if (peer->pending.size() > kMaxLine)
            Gone(peer);
        return;
    }
    const QByteArray line = peer->pending.left(end + 1);
    peer->pending.remove(0, end + 1);
    if (line != kRequest) {
        Gone(peer);
        return;
    }
    peer->window = true;
    if (OnHandOver)
        OnHandOver();
    // The handler runs the service's own code; the peer is looked for again all the same.
    const auto at = std::find_if(peers_.begin(), peers_.end(),
                                 [peer](const auto& kept) { return kept.get() == peer; });
    if (at != peers_.end() &&
        !SendAll(peer->descriptor, kReply, sizeof kReply - 1, QDeadlineTimer(kConnectTimeoutMs)))
        Gone(peer);
}

void TServiceLink::Gone(TPeer* peer) {
    const auto at = std::find_if(peers_.begin(), peers_.end(),
                                 [peer](const auto& kept) { return kept.get() == peer; });
    if (at == peers_.end())
        return;
    const bool window = peer->window;
    // Freed by the event loop: it may be the notifier that is signalling now.
    peer->notifier->setEnabled(false);
    peer->notifier->deleteLater();
    ::close(peer->descriptor);
    peers_.erase(at);
    if (window && !WindowPresent() && OnWindowGone)
        OnWindowGone();
}

TServiceLink::TAsk TServiceLink::AskHandOver(const QString& name, TConnection& link,
                                             QString* problem, int timeoutMs) {
    const auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        return TAsk::Failed;
    };
    if (name.isEmpty())
        return TAsk::NoService;
    TConnection socket = Connect(name);
    if (!socket)
        return TAsk::NoService;
    if (!SameUser(socket.Descriptor()))
        return fail(QStringLiteral("A program of another user answers at %1.").arg(name));
    const QString late = QStringLiteral("The logging service did not let the usage logs go within "
                                        "%1 seconds.")
                             .arg(timeoutMs / 1000);
    const QDeadlineTimer deadline(timeoutMs);
    if (!SendAll(socket.Descriptor(), kRequest, sizeof kRequest - 1, deadline))
        return fail(late);
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kMaxLine) {
        char bytes[kMaxLine];
        const ssize_t got = ::recv(socket.Descriptor(), bytes, sizeof bytes, 0);
        if (got > 0)
            answer.append(bytes, got);
        else if (got < 0 && errno == EINTR)
            continue;
        else if (got < 0 && errno == EAGAIN && Await(socket.Descriptor(), POLLIN, deadline))
            continue;
        else
            break;
    }
    if (answer != kReply)
        return fail(late);
    link = std::move(socket);
    return TAsk::HandedOver;
}
