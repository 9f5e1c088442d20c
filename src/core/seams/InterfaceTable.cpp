/*
 * Keeps one installed interface table, or an empty one until a table is set, and derives from it
 * the sorted IPv4 address list, the interface of the preferred default route, and text for
 * hardware addresses, adapter keys and IPv4 addresses. Every function reads through
 * InterfaceTable() on each call, so a table installed later is seen by every following call. Only
 * the table's pointer is kept here; it is neither copied nor deleted.
 */
#include "seams/InterfaceTable.h"

#include <algorithm>

namespace {
// Serves until a table is installed: no interfaces, no addresses, and, through the base class, no
// default routes.
class EmptyTable final : public IInterfaceTable {
public:
    QList<TInterfaceRow> Interfaces() const override { return {}; }
    QList<TAddressRow> Addresses() const override { return {}; }
};

const EmptyTable kEmptyTable;
const IInterfaceTable* installed = nullptr;

// The address as a number whose most significant byte is the first octet.
quint32 HostOrder(quint32 address) {
    // Reads the four bytes in memory order, so the result does not depend on the machine's byte
    // order: bytes 192, 168, 0, 1 give 0xC0A80001.
    const quint8* b = reinterpret_cast<const quint8*>(&address);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}
} // namespace

const IInterfaceTable& InterfaceTable() {
    return installed ? *installed : kEmptyTable;
}
void SetInterfaceTable(const IInterfaceTable* table) {
    installed = table;
}

QList<TInterfaceRow> GetInterfaceTable() {
    return InterfaceTable().Interfaces();
}

QList<TAddressRow> GetAddressTable() {
    QList<TAddressRow> rows = InterfaceTable().Addresses();
    std::stable_sort(rows.begin(), rows.end(), [](const TAddressRow& a, const TAddressRow& b) {
        const quint32 x = HostOrder(a.Addr);
        const quint32 y = HostOrder(b.Addr);
        return x != y ? x < y : a.Index < b.Index;
    });
    return rows;
}

QString DefaultRouteInterface() {
    const TRouteRow* best = nullptr;
    const QList<TRouteRow> routes = InterfaceTable().DefaultRoutes();
    for (const TRouteRow& route : routes) {
        // A route that names no interface has no name to return, so it never becomes the choice.
        if (route.Name.isEmpty())
            continue;
        // Any IPv4 route beats every IPv6 one; within a family the lowest metric, the first
        // listed among equals.
        if (!best || (best->IPv6 && !route.IPv6) ||
            (best->IPv6 == route.IPv6 && route.Metric < best->Metric))
            best = &route;
    }
    return best ? best->Name : QString();
}

QString PhysicalAddressText(const quint8* bytes, int count) {
    // A null pointer or a count of zero or less gives the all-zero text.
    if (count <= 0 || !bytes)
        return QStringLiteral("00-00-00-00-00-00");
    static const char kHex[] = "0123456789ABCDEF";
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char('-');
        // High nibble, then low nibble, in upper case: bytes 0x0A, 0xFF give "0A-FF".
        text += QLatin1Char(kHex[bytes[i] >> 4]);
        text += QLatin1Char(kHex[bytes[i] & 0xF]);
    }
    return text;
}

QString PhysicalAddressText(const QByteArray& bytes) {
    return PhysicalAddressText(reinterpret_cast<const quint8*>(bytes.constData()),
                               static_cast<int>(bytes.size()));
}

QString AdapterKey(const TInterfaceRow& row) {
    // With a hardware address, for loopback, or without a name, the key is just the address text,
    // all zeros when there are no bytes.
    if (!row.PhysAddr.isEmpty() || row.Loopback || row.Name.isEmpty())
        return PhysicalAddressText(row.PhysAddr);
    QString key = PhysicalAddressText(QByteArray()) + QLatin1Char('-');
    static const char kHex[] = "0123456789ABCDEF";
    // Each UTF-8 byte is judged alone, so a non-ASCII letter becomes several escapes; the name
    // "tun 0" gives "00-00-00-00-00-00-tun%200".
    for (const char c : row.Name.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        if (plain) {
            key += QLatin1Char(c);
        } else {
            key += QLatin1Char('%');
            key += QLatin1Char(kHex[u >> 4]);
            key += QLatin1Char(kHex[u & 0xF]);
        }
    }
    return key;
}

QString IPAddressText(quint32 address) {
    const quint8* b = reinterpret_cast<const quint8*>(&address);
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

QString InterfaceIPAddress(quint32 index) {
    // Because this walks the sorted table, an interface with several addresses returns its
    // numerically lowest one.
    for (const TAddressRow& row : GetAddressTable())
        if (row.Index == index)
            return IPAddressText(row.Addr);
    return {};
}
