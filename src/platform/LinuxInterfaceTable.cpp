/*
 * Lists network interfaces with their traffic counters, their IPv4 addresses and the default
 * routes on Linux. Interfaces and Addresses dump kernel tables over a netlink route socket. Dump
 * opens that socket on first use and keeps it in socket_. When a dump fails, they fall back to
 * /proc/net/dev and getifaddrs. Facts that are slow to gather (description, wireless, speed,
 * permanent address) are cached in details_ by interface index and rebuilt when another name
 * appears at that index. DefaultRoutes parses /proc/net/route, and /proc/net/ipv6_route only when
 * no IPv4 default route is found.
 */
#include "platform/LinuxInterfaceTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// net/if.h before the kernel headers, which then leave out their own copies.
#include <net/if.h>

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/ethtool.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/route.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <linux/wireless.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The trailing slash lets callers append an interface name and a file name directly.
const QString kSysNet = QStringLiteral("/sys/class/net/");

// Reads at most 4096 bytes, trimmed, and returns empty when the file cannot be opened. Callers
// then see a failed or zero number: an unreadable ifindex gives index 0, and an unreadable type
// gives 0.
QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

// Link types that carry no hardware address of their own: their adapters share the key of
// an interface without address.
bool HasNoHardwareAddress(unsigned type) {
    switch (type) {
    case ARPHRD_LOOPBACK:
    case ARPHRD_NONE:
    case ARPHRD_VOID:
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_IP6GRE:
    case ARPHRD_PPP:
        return true;
    default:
        return false;
    }
}

// An empty array counts as all zero, so clearing an empty PhysAddr is harmless.
bool AllZero(const QByteArray& bytes) {
    for (char c : bytes)
        if (c != 0)
            return false;
    return true;
}

// Asks the driver for the permanent hardware address with ETHTOOL_GPERMADDR. The result is empty
// when the name with its terminator does not fit IFNAMSIZ, the socket cannot be made, or the ioctl
// fails.
QByteArray PermanentFromEthtool(const QString& name) {
    const QByteArray local = name.toLocal8Bit();
    if (local.isEmpty() || local.size() >= IFNAMSIZ)
        return {};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    // The request ends in a variable-length array. The buffer keeps MAX_ADDR_LEN bytes after the
    // header, and size tells the driver how many it may fill. On return, size holds the address
    // length, and bytes are copied only when that length stays within the buffer.
    alignas(ethtool_perm_addr) char buffer[sizeof(ethtool_perm_addr) + MAX_ADDR_LEN] = {};
    auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    request->size = MAX_ADDR_LEN;
    ifreq ifr{};
    // The length check above leaves at least one zeroed byte in ifr_name, so the name stays
    // terminated.
    std::memcpy(ifr.ifr_name, local.constData(), static_cast<size_t>(local.size()));
    ifr.ifr_data = buffer;
    QByteArray result;
    if (::ioctl(fd, SIOCETHTOOL, &ifr) == 0 && request->size <= MAX_ADDR_LEN)
        result =
            QByteArray(buffer + sizeof(ethtool_perm_addr), static_cast<qsizetype>(request->size));
    ::close(fd);
    return result;
}

bool IsWireless(const QString& name) {
    return QFileInfo::exists(kSysNet + name + QStringLiteral("/wireless")) ||
           QFileInfo::exists(kSysNet + name + QStringLiteral("/phy80211"));
}

QString DescriptionOf(const QString& name, const QString& alias) {
    // An alias is used only when it is not blank after trimming. An alias of spaces on a wireless
    // link named "wlan0" gives "wlan0 (wireless)".
    QString text = alias.trimmed().isEmpty() ? name : alias.trimmed();
    if (IsWireless(name))
        text += QStringLiteral(" (wireless)");
    return text;
}

quint64 SpeedOf(const QString& name) {
    bool ok = false;
    // sysfs gives Mbit/s and a negative number when the speed is unknown. For example, 1000
    // becomes 1000000000 bit/s; negative, zero or unreadable values give 0.
    const qint64 mbits = ReadSmallFile(kSysNet + name + QStringLiteral("/speed")).toLongLong(&ok);
    return ok && mbits > 0 ? static_cast<quint64>(mbits) * 1000000u : 0;
}

// A wireless link has no fixed speed; its current transmit bit rate stands for it. Every
// cfg80211 driver answers the wireless-extensions rate request; 0 while not associated.
quint64 WirelessRateOf(const QString& name) {
    const QByteArray local = name.toLocal8Bit();
    if (local.isEmpty() || local.size() >= IFNAMSIZ)
        return 0;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    iwreq request{};
    std::memcpy(request.ifr_ifrn.ifrn_name, local.constData(), static_cast<size_t>(local.size()));
    quint64 rate = 0;
    // The driver reports the bit rate in bit/s. A zero or negative value leaves 0, so DetailsOf
    // asks again on its next call.
    if (::ioctl(fd, SIOCGIWRATE, &request) == 0 && request.u.bitrate.value > 0)
        rate = static_cast<quint64>(request.u.bitrate.value);
    ::close(fd);
    return rate;
}

// Empty text is not all zero, so a blank field is never taken for a zero destination or mask.
// "00000000" is all zero.
bool AllZeroHex(const QByteArray& text) {
    for (char c : text)
        if (c != '0')
            return false;
    return !text.isEmpty();
}

// Parses colon-separated hexadecimal bytes: "02:1a" gives the bytes 0x02 and 0x1A. Any part that
// is empty, not hexadecimal or above 0xFF makes the whole result empty.
QByteArray ParseHexAddress(const QByteArray& text) {
    QByteArray bytes;
    for (const QByteArray& part : text.split(':')) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || value > 0xFF)
            return {};
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

// Steps by the aligned attribute length and takes the same step off remaining, so AttributeFits
// sees only the bytes that are left.
const rtattr* NextAttribute(const rtattr* attr, int& remaining) {
    const int step = static_cast<int>(RTA_ALIGN(attr->rta_len));
    remaining -= step;
    return reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(attr) + step);
}

// Checks the header fits before rta_len is read, by short-circuit. The attribute must then be at
// least a header long and end within the message; a truncated or malformed attribute ends the
// caller's loop.
bool AttributeFits(const rtattr* attr, int remaining) {
    return remaining >= static_cast<int>(sizeof(rtattr)) && attr->rta_len >= sizeof(rtattr) &&
           static_cast<int>(attr->rta_len) <= remaining;
}

QByteArray Payload(const rtattr* attr) {
    return QByteArray(static_cast<const char*>(RTA_DATA(attr)),
                      static_cast<qsizetype>(RTA_PAYLOAD(attr)));
}

// Names arrive NUL-terminated, so the text is cut at the first NUL; without one, the whole payload
// is taken.
QString TextPayload(const rtattr* attr) {
    const QByteArray bytes = Payload(attr);
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
}

// Walks the messages of a dump reply; `visit` gets each message of the wanted type.
// The first attribute after a message body of type Body.
template <typename Body> const rtattr* FirstAttribute(const Body* body) {
    // Attributes start at the body size rounded up to the netlink alignment, not at the raw struct
    // size.
    return reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(body) +
                                           NLMSG_ALIGN(sizeof(Body)));
}

// NLMSG_OK stops the walk at the first header that is too short or claims more bytes than remain,
// so a damaged tail is dropped. Messages of other types are passed over.
template <typename Visit> void ForEachMessage(const QByteArray& reply, int type, Visit visit) {
    int remaining = static_cast<int>(reply.size());
    auto* header = reinterpret_cast<const nlmsghdr*>(reply.constData());
    while (NLMSG_OK(header, static_cast<unsigned>(remaining))) {
        if (header->nlmsg_type == type)
            visit(header);
        header = NLMSG_NEXT(header, remaining);
    }
}
} // namespace

TLinuxInterfaceTable::TLinuxInterfaceTable() = default;

TLinuxInterfaceTable::~TLinuxInterfaceTable() {
    if (socket_ >= 0)
        ::close(socket_);
}

// Sends one dump request and gathers every message of that dump into reply, each padded to its
// aligned length. Only messages with the current sequence number are kept, up to NLMSG_DONE. It
// returns false on a socket error, a receive timeout or an NLMSG_ERROR; reply may then hold a
// partial dump.
bool TLinuxInterfaceTable::Dump(int type, int family, QByteArray& reply) const {
    if (socket_ < 0) {
        socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (socket_ < 0)
            return false;
        // A kernel that never answers must not stall the user interface.
        timeval timeout{1, 0};
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        // A zeroed nl_pid lets the kernel pick the port. On failure, the socket is closed and
        // reset so the next call tries again from scratch.
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(socket_);
            socket_ = -1;
            return false;
        }
    }

    // rtgenmsg holds only the family, but the declared length covers an ifinfomsg or ifaddrmsg.
    // The pad keeps those extra bytes inside this zeroed struct.
    struct {
        nlmsghdr header;
        rtgenmsg body;
        char pad[16];
    } request{};
    request.header.nlmsg_len =
        NLMSG_LENGTH(type == RTM_GETLINK ? sizeof(ifinfomsg) : sizeof(ifaddrmsg));
    request.header.nlmsg_type = static_cast<quint16>(type);
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // A new number per dump lets the loop below discard any answers still queued from a dump that
    // timed out earlier.
    request.header.nlmsg_seq = ++sequence_;
    request.body.rtgen_family = static_cast<unsigned char>(family);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket_, &request, request.header.nlmsg_len, 0,
                 reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return false;

    reply.clear();
    QByteArray buffer(32768, Qt::Uninitialized);
    for (;;) {
        // A zero-length peek with MSG_TRUNC returns the full size of the pending datagram. The
        // buffer can then grow before the real read, so no message is cut short.
        const ssize_t peek = ::recv(socket_, buffer.data(), 0, MSG_PEEK | MSG_TRUNC);
        if (peek < 0 && errno == EINTR)
            continue;
        if (peek < 0)
            return false;
        if (peek > buffer.size())
            buffer.resize(peek);
        const ssize_t got = ::recv(socket_, buffer.data(), static_cast<size_t>(buffer.size()), 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes, or the one-second SO_RCVTIMEO expiring with an error, end the dump as
        // failed.
        if (got <= 0)
            return false;
        int remaining = static_cast<int>(got);
        auto* header = reinterpret_cast<const nlmsghdr*>(buffer.constData());
        for (; NLMSG_OK(header, static_cast<unsigned>(remaining));
             header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_seq != sequence_)
                continue; // the tail of an earlier, abandoned dump
            if (header->nlmsg_type == NLMSG_DONE)
                return true;
            if (header->nlmsg_type == NLMSG_ERROR)
                return false;
            reply.append(reinterpret_cast<const char*>(header),
                         static_cast<qsizetype>(NLMSG_ALIGN(header->nlmsg_len)));
        }
    }
}

// An entry is reused while the same name holds the index; a different name rebuilds it. The
// permanent address is settled once per entry. When the dump carried the attribute it is used,
// even if empty. Otherwise ethtool is asked, and a failure there is also kept, so ethtool is not
// run again on later refreshes.
const TLinuxInterfaceTable::Details& TLinuxInterfaceTable::DetailsOf(quint32 index,
                                                                     const QString& name,
                                                                     const QByteArray& netlinkPerm,
                                                                     bool netlinkPermGiven) const {
    auto it = details_.find(index);
    if (it == details_.end() || it->name != name) {
        Details d;
        d.name = name;
        d.description =
            DescriptionOf(name, ReadSmallFile(kSysNet + name + QStringLiteral("/ifalias")));
        d.wireless = IsWireless(name);
        d.speed = SpeedOf(name);
        it = details_.insert(index, d);
    }
    // Asked again until a wireless link has associated and reports a rate.
    if (it->speed == 0 && it->wireless)
        it->speed = WirelessRateOf(name);
    if (!it->permanentKnown) {
        it->permanent = netlinkPermGiven ? netlinkPerm : PermanentFromEthtool(name);
        it->permanentKnown = true;
    }
    return *it;
}

QList<TInterfaceRow> TLinuxInterfaceTable::Interfaces() const {
    QByteArray reply;
    if (!Dump(RTM_GETLINK, AF_UNSPEC, reply))
        return InterfacesFromProc();

    QList<TInterfaceRow> rows;
    ForEachMessage(reply, RTM_NEWLINK, [&](const nlmsghdr* header) {
        // Messages too short to hold the interface header are skipped.
        if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return;
        const auto* info = reinterpret_cast<const ifinfomsg*>(
            reinterpret_cast<const char*>(header) + NLMSG_HDRLEN);
        QString name;
        QByteArray address;
        QByteArray permanent;
        bool permanentGiven = false;
        TInterfaceRow row;
        row.Index = static_cast<quint32>(info->ifi_index);
        bool have64 = false;
        // The bytes left for attributes after the header and the ifinfomsg body.
        int remaining = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(ifinfomsg)));
        for (const rtattr* attr = FirstAttribute(info); AttributeFits(attr, remaining);
             attr = NextAttribute(attr, remaining)) {
            switch (attr->rta_type) {
            case IFLA_IFNAME:
                name = TextPayload(attr);
                break;
            case IFLA_ADDRESS:
                address = Payload(attr);
                break;
            case IFLA_PERM_ADDRESS:
                permanent = Payload(attr);
                permanentGiven = true;
                break;
            // The 64-bit counters win over the 32-bit ones in either order. When IFLA_STATS comes
            // later, have64 keeps it from overwriting; when it comes earlier, this case overwrites
            // it.
            case IFLA_STATS64:
                if (RTA_PAYLOAD(attr) >= sizeof(rtnl_link_stats64)) {
                    rtnl_link_stats64 stats;
                    // The counters are copied out because the attribute payload need not be
                    // aligned for 64-bit fields.
                    std::memcpy(&stats, RTA_DATA(attr), sizeof stats);
                    row.InOctets = stats.rx_bytes;
                    row.OutOctets = stats.tx_bytes;
                    have64 = true;
                }
                break;
            case IFLA_STATS:
                if (!have64 && RTA_PAYLOAD(attr) >= sizeof(rtnl_link_stats)) {
                    rtnl_link_stats stats;
                    std::memcpy(&stats, RTA_DATA(attr), sizeof stats);
                    row.InOctets = stats.rx_bytes;
                    row.OutOctets = stats.tx_bytes;
                }
                break;
            default:
                break;
            }
        }
        const Details& d = DetailsOf(row.Index, name, permanent, permanentGiven);
        row.Name = name;
        // Loopback is recognised by link type or by the IFF_LOOPBACK flag.
        row.Loopback = info->ifi_type == ARPHRD_LOOPBACK || (info->ifi_flags & IFF_LOOPBACK) != 0;
        row.Description = d.description;
        row.Speed = d.speed;
        // Link types without hardware addresses keep PhysAddr empty.
        if (!HasNoHardwareAddress(info->ifi_type)) {
            // The permanent address keeps one log per card when the current one is randomised.
            row.PhysAddr = !d.permanent.isEmpty() && !AllZero(d.permanent) ? d.permanent : address;
            // A current address of all zero bytes, with no usable permanent one, is treated as no
            // address.
            if (AllZero(row.PhysAddr))
                row.PhysAddr.clear();
        }
        rows.append(row);
    });
    return rows;
}

// Header lines hold no colon and are skipped. After the colon come the receive fields and then the
// transmit fields, so field 0 holds bytes received and field 8 bytes sent. For example, "eth0:
// 1234 10 0 0 0 0 0 0 5678 ..." gives 1234 in and 5678 out.
QList<TInterfaceRow> TLinuxInterfaceTable::InterfacesFromProc() const {
    QFile file(QStringLiteral("/proc/net/dev"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<TInterfaceRow> rows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QString name = QString::fromLocal8Bit(line.left(colon).trimmed());
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        if (name.isEmpty() || fields.size() < 9)
            continue;
        TInterfaceRow row;
        row.InOctets = fields[0].toULongLong();
        row.OutOctets = fields[8].toULongLong();
        const QString dir = kSysNet + name + QLatin1Char('/');
        row.Index = ReadSmallFile(dir + QStringLiteral("ifindex")).toUInt();
        // There is no netlink permanent address here, so the cache entry asks ethtool.
        const Details& d = DetailsOf(row.Index, name, {}, false);
        const unsigned type = ReadSmallFile(dir + QStringLiteral("type")).toUInt();
        row.Name = name;
        // Only the sysfs link type marks loopback here; no flags are available.
        row.Loopback = type == ARPHRD_LOOPBACK;
        row.Description = d.description;
        row.Speed = d.speed;
        if (!HasNoHardwareAddress(type)) {
            const QByteArray address =
                ParseHexAddress(ReadSmallFile(dir + QStringLiteral("address")));
            row.PhysAddr = !d.permanent.isEmpty() && !AllZero(d.permanent) ? d.permanent : address;
            if (AllZero(row.PhysAddr))
                row.PhysAddr.clear();
        }
        rows.append(row);
    }
    return rows;
}

// Skips the heading line. A default route has an all-zero destination and mask, the RTF_UP flag
// set and RTF_REJECT clear. The flags are hexadecimal, while the metric is read as decimal. A line
// "eth0 00000000 … 0003 0 0 100 00000000" gives eth0 with metric 100 and false for IPv6.
QList<TRouteRow> TLinuxInterfaceTable::ParseIPv4Routes(const QByteArray& text) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ..., numbers in hexadecimal.
    QList<TRouteRow> routes;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool flagsOk = false;
        bool metricOk = false;
        const uint flags = fields[3].toUInt(&flagsOk, 16);
        const uint metric = fields[6].toUInt(&metricOk, 10);
        if (!flagsOk || !metricOk || (flags & RTF_UP) == 0 || (flags & RTF_REJECT) != 0)
            continue;
        if (!AllZeroHex(fields[1]) || !AllZeroHex(fields[7]))
            continue;
        routes.append({QString::fromLocal8Bit(fields[0]), metric, false});
    }
    return routes;
}

// A 32-character destination is a full IPv6 address in hexadecimal. The default route is the one
// with prefix length 0 and an all-zero destination. Here the metric is hexadecimal too, and the
// name is the tenth field.
QList<TRouteRow> TLinuxInterfaceTable::ParseIPv6Routes(const QByteArray& text) {
    // Destination, prefix length, source, its prefix length, next hop, metric, reference count,
    // use, flags (all hexadecimal), interface name; no heading line.
    QList<TRouteRow> routes;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10 || fields[0].size() != 32)
            continue;
        bool lengthOk = false;
        bool metricOk = false;
        bool flagsOk = false;
        const uint length = fields[1].toUInt(&lengthOk, 16);
        const uint metric = fields[5].toUInt(&metricOk, 16);
        const uint flags = fields[8].toUInt(&flagsOk, 16);
        if (!lengthOk || !metricOk || !flagsOk || length != 0 || !AllZeroHex(fields[0]))
            continue;
        if ((flags & RTF_UP) == 0 || (flags & RTF_REJECT) != 0)
            continue;
        routes.append({QString::fromLocal8Bit(fields[9]), metric, true});
    }
    return routes;
}

// IPv6 defaults are read only when no IPv4 default exists, so a dual-stack host reports only its
// IPv4 routes.
QList<TRouteRow> TLinuxInterfaceTable::DefaultRoutes() const {
    const auto read = [](const char* path) {
        QFile file(QString::fromLatin1(path));
        // Routing tables of a busy router can be long; the default routes come first anyway.
        return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
    };
    QList<TRouteRow> routes = ParseIPv4Routes(read("/proc/net/route"));
    if (routes.isEmpty())
        routes = ParseIPv6Routes(read("/proc/net/ipv6_route"));
    return routes;
}

// IFA_LOCAL is preferred over IFA_ADDRESS, which on point-to-point links names the peer. Only
// four-byte values are kept, copied in network byte order. A successful dump with no IPv4
// addresses returns empty and does not fall back to getifaddrs.
QList<TAddressRow> TLinuxInterfaceTable::Addresses() const {
    QList<TAddressRow> rows;
    QByteArray reply;
    if (Dump(RTM_GETADDR, AF_INET, reply)) {
        ForEachMessage(reply, RTM_NEWADDR, [&](const nlmsghdr* header) {
            if (header->nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
                return;
            const auto* info = reinterpret_cast<const ifaddrmsg*>(
                reinterpret_cast<const char*>(header) + NLMSG_HDRLEN);
            if (info->ifa_family != AF_INET)
                return;
            QByteArray local;
            QByteArray address;
            int remaining = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(ifaddrmsg)));
            for (const rtattr* attr = FirstAttribute(info); AttributeFits(attr, remaining);
                 attr = NextAttribute(attr, remaining)) {
                if (attr->rta_type == IFA_LOCAL)
                    local = Payload(attr);
                else if (attr->rta_type == IFA_ADDRESS)
                    address = Payload(attr);
            }
            const QByteArray& chosen = local.size() == 4 ? local : address;
            if (chosen.size() != 4)
                return;
            TAddressRow row;
            std::memcpy(&row.Addr, chosen.constData(), 4);
            row.Index = info->ifa_index;
            rows.append(row);
        });
        return rows;
    }

    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return rows;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        TAddressRow row;
        sockaddr_in in;
        // The copy reads the IPv4 form without accessing the generic sockaddr through another
        // type.
        std::memcpy(&in, entry->ifa_addr, sizeof in);
        std::memcpy(&row.Addr, &in.sin_addr, 4);
        // if_nametoindex gives 0 when the name no longer exists.
        row.Index = ::if_nametoindex(entry->ifa_name);
        rows.append(row);
    }
    ::freeifaddrs(list);
    return rows;
}
