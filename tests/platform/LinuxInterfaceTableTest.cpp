/*
 * Checks TLinuxInterfaceTable against what the running Linux machine reports about itself:
 * interface names and indexes from /sys/class/net, loopback byte counters from the statistics
 * files there, and the default route as the ip tool prints it. Tests that build a TDataMine first
 * register the table with SetInterfaceTable and clear it with nullptr at the end, because the
 * table is a local that dies with the test. Route parsing is checked separately on fixed text laid
 * out like the kernel's IPv4 and IPv6 route tables, with rows that must be kept and rows that must
 * be dropped.
 */
#include "platform/LinuxInterfaceTable.h"

#include "config/SettingsFile.h"
#include "support/TestSupport.h"
#include "usage/DataMine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Returns 0 when the file cannot be opened (interface gone, wrong counter name); toULongLong also
// gives 0 for text it cannot parse.
quint64 SysCounter(const QString& name, const char* file) {
    QFile f(QStringLiteral("/sys/class/net/%1/statistics/%2").arg(name, QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toULongLong() : 0;
}

// Gives 0 when the ifindex file is missing or unreadable.
quint32 SysIndex(const QString& name) {
    QFile f(QStringLiteral("/sys/class/net/%1/ifindex").arg(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toUInt() : 0;
}

// Sends `total` bytes of UDP datagrams to a socket of our own on 127.0.0.1; returns the payload
// bytes sent.
quint64 LoopbackTransfer(quint64 total) {
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    // sin_port stays 0 here, so bind lets the kernel pick a free port; getsockname then writes
    // that port back into address, which becomes the destination for sendto.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint64 sent = 0;
    if (receiver >= 0 && sender >= 0 &&
        ::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // With 8192-byte chunks a total of 1 << 20 takes 128 sends; the loop stops early if sendto
        // fails, so the result can fall short of total and callers must check it.
        QByteArray chunk(8192, 'm');
        QByteArray sink(65536, '\0');
        while (sent < total) {
            const ssize_t n = ::sendto(sender, chunk.constData(), static_cast<size_t>(chunk.size()),
                                       0, reinterpret_cast<sockaddr*>(&address), sizeof address);
            if (n <= 0)
                break;
            // Only bytes sendto accepted are counted; the non-blocking recv that follows drains at
            // most one queued datagram and never waits when none has arrived yet.
            sent += static_cast<quint64>(n);
            ::recv(receiver, sink.data(), static_cast<size_t>(sink.size()), MSG_DONTWAIT);
        }
    }
    // Each descriptor is closed on its own, so a half-failed setup (one socket made, bind failed)
    // still releases what was opened.
    if (receiver >= 0)
        ::close(receiver);
    if (sender >= 0)
        ::close(sender);
    return sent;
}
} // namespace

// Rows are matched to sysfs entries by index rather than by position, and the row count must equal
// the number of entries under /sys/class/net.
TEST(LinuxInterfaceTable, ListsEveryInterfaceOfTheMachine) {
    TLinuxInterfaceTable table;
    const QList<TInterfaceRow> rows = table.Interfaces();
    const QStringList names = QDir(QStringLiteral("/sys/class/net"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(rows.size(), names.size());
    for (const QString& name : names) {
        const quint32 index = SysIndex(name);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const TInterfaceRow& r) { return r.Index == index; });
        ASSERT_NE(row, rows.end()) << name.toStdString();
        EXPECT_TRUE(row->Description.startsWith(name)) << row->Description.toStdString();
        EXPECT_EQ(row->Name, name);
        EXPECT_EQ(row->Loopback, name == QLatin1String("lo")) << name.toStdString();
        // Interfaces without a hardware address other than loopback get keys of their own.
        if (row->PhysAddr.isEmpty() && !row->Loopback) {
            // For an interface named tun0 with no hardware address the expected key is
            // 00-00-00-00-00-00-tun0, keeping it apart from other such interfaces.
            EXPECT_EQ(AdapterKey(*row), QStringLiteral("00-00-00-00-00-00-") + name);
        }
    }
    const auto lo = std::find_if(rows.begin(), rows.end(), [](const TInterfaceRow& r) {
        return r.Index == SysIndex(QStringLiteral("lo"));
    });
    ASSERT_NE(lo, rows.end());
    EXPECT_TRUE(lo->PhysAddr.isEmpty());
    // Loopback alone gets the bare all-zero key, without its name appended.
    EXPECT_EQ(AdapterKey(*lo), QStringLiteral("00-00-00-00-00-00"));
}

TEST(LinuxInterfaceTable, LoopbackHasItsAddress) {
    TLinuxInterfaceTable table;
    // InterfaceIPAddress looks interfaces up through the table registered here; it is cleared
    // again before the local table is destroyed.
    SetInterfaceTable(&table);
    EXPECT_EQ(InterfaceIPAddress(SysIndex(QStringLiteral("lo"))), QStringLiteral("127.0.0.1"));
    SetInterfaceTable(nullptr);
}

TEST(LinuxInterfaceTable, LoopbackTrafficReachesTheCountersAndTheLog) {
    TestEnvironment env;
    TLinuxInterfaceTable table;
    SetInterfaceTable(&table);
    // config.ini is written before OpenSettingsFile so TDataMine starts from these settings.
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\nlogsmigrated=1\nlogsmigrated2=1\n");
    env.OpenSettingsFile();
    {
        // The inner scope destroys mine while the table is still registered, before
        // SetInterfaceTable(nullptr) runs.
        TDataMine mine(env.Settings());
        const quint32 loIndex = SysIndex(QStringLiteral("lo"));
        const auto it = std::find_if(mine.Adapters->List.begin(), mine.Adapters->List.end(),
                                     [&](const auto& a) { return a->Index == loIndex; });
        ASSERT_NE(it, mine.Adapters->List.end());
        TAdapter& lo = **it;
        EXPECT_EQ(lo.PhysicalAddress, QStringLiteral("00-00-00-00-00-00"));

        // Other programs may use the loopback interface at the same time, so each sample is
        // checked against the system's counter read just before and just after it.
        const quint64 before1 = SysCounter(QStringLiteral("lo"), "rx_bytes");
        // Tick samples the counters; LastIn must lie between the sysfs readings taken around it.
        mine.Adapters->Tick();
        const quint64 before2 = SysCounter(QStringLiteral("lo"), "rx_bytes");
        const quint64 first = lo.LastIn;
        EXPECT_GE(first, before1);
        EXPECT_LE(first, before2);

        // rx_bytes also counts IP and UDP headers, so the counter grows by more than the payload
        // and the check below is GE, not EQ.
        const quint64 payload = LoopbackTransfer(1 << 20);
        ASSERT_GE(payload, quint64(1) << 20);

        const quint64 after1 = SysCounter(QStringLiteral("lo"), "rx_bytes");
        mine.Adapters->Tick();
        const quint64 after2 = SysCounter(QStringLiteral("lo"), "rx_bytes");
        EXPECT_GE(lo.LastIn, after1);
        EXPECT_LE(lo.LastIn, after2);
        EXPECT_GE(lo.LastIn - first, payload);
        // After two ticks, InRate(false) is exactly the growth between the two samples.
        EXPECT_EQ(lo.InRate(false), lo.LastIn - first);

        // Other interfaces without address share the log, so it holds at least this much.
        const TArchive* log = mine.Archives->Find(lo.PhysicalAddress);
        // All interfaces sharing the zero key land in one archive with a single record.
        ASSERT_EQ(log->Count(), 1);
        EXPECT_GE(log->RecordAt(0)->In, lo.LastIn - first);
    }
    SetInterfaceTable(nullptr);
}

TEST(LinuxInterfaceTable, ReadsTheDefaultRoutesOfTheRoutingTables) {
    const QByteArray v4 =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        // a route to one network, a default route that is down, one that rejects
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth1\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth2\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"
        "short line\n\n";
    // The header, the route to one network, eth1 (flags 0002, no up bit), eth2 (0201, reject bit)
    // and the malformed lines are all dropped; the two up default routes keep file order and their
    // decimal metrics.
    const QList<TRouteRow> routes4 = TLinuxInterfaceTable::ParseIPv4Routes(v4);
    ASSERT_EQ(routes4.size(), 2);
    EXPECT_EQ(routes4[0].Name, QStringLiteral("wlan0"));
    EXPECT_EQ(routes4[0].Metric, 600u);
    EXPECT_FALSE(routes4[0].IPv6);
    EXPECT_EQ(routes4[1].Name, QStringLiteral("eth0"));
    EXPECT_EQ(routes4[1].Metric, 100u);

    const QByteArray v6 =
        "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
        "garbage\n";
    // Only the second row survives: the first has prefix length 40, and the lo row carries the
    // 0x200 reject flag; the metric column is hex, so 00000400 reads as 1024.
    const QList<TRouteRow> routes6 = TLinuxInterfaceTable::ParseIPv6Routes(v6);
    ASSERT_EQ(routes6.size(), 1);
    EXPECT_EQ(routes6[0].Name, QStringLiteral("eth0"));
    EXPECT_EQ(routes6[0].Metric, 0x400u);
    EXPECT_TRUE(routes6[0].IPv6);

    // Empty input yields no routes for either family rather than an error.
    EXPECT_TRUE(TLinuxInterfaceTable::ParseIPv4Routes({}).isEmpty());
    EXPECT_TRUE(TLinuxInterfaceTable::ParseIPv6Routes({}).isEmpty());
}

// The interface of the default route as iproute2 reports it: the lowest metric, IPv4 first.
QString DefaultRouteByIp() {
    // IPv4 is asked first; a family whose ip call does not finish within 10 s, or which has no
    // usable default, falls through to IPv6, and an empty string means neither had one.
    for (const char* family : {"-4", "-6"}) {
        QProcess ip;
        ip.start(QStringLiteral("ip"),
                 {QLatin1String(family), QStringLiteral("-o"), QStringLiteral("route"),
                  QStringLiteral("show"), QStringLiteral("default")});
        if (!ip.waitForFinished(10000))
            continue;
        QString best;
        qint64 bestMetric = -1;
        for (const QString& line : QString::fromLocal8Bit(ip.readAllStandardOutput()).split('\n')) {
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            const qsizetype dev = words.indexOf(QStringLiteral("dev"));
            // Lines without a device name after dev, and unreachable routes, are skipped.
            if (dev < 0 || dev + 1 >= words.size() || words.contains(QStringLiteral("unreachable")))
                continue;
            const qsizetype m = words.indexOf(QStringLiteral("metric"));
            // A line without metric counts as metric 0; with dev eth0 metric 100 and dev wlan0
            // metric 600, eth0 wins, and on a tie the first line stays because the comparison is
            // strict.
            const qint64 metric = m >= 0 ? words.value(m + 1).toLongLong() : 0;
            if (bestMetric < 0 || metric < bestMetric) {
                best = words[dev + 1];
                bestMetric = metric;
            }
        }
        if (!best.isEmpty())
            return best;
    }
    return {};
}

TEST(LinuxInterfaceTable, AFirstStartHereWatchesTheInterfaceOfTheDefaultRoute) {
    const QString expected = DefaultRouteByIp();
    TestEnvironment env;
    TLinuxInterfaceTable table;
    SetInterfaceTable(&table);
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\nlogsmigrated=1\nlogsmigrated2=1\n");
    env.OpenSettingsFile();
    {
        TDataMine mine(env.Settings());
        ASSERT_NE(mine.ActiveAdapter, nullptr);
        // Without a default route, or with one through lo, the watched adapter is expected to be
        // the loopback one, under the zero key.
        if (expected.isEmpty() || expected == QLatin1String("lo")) {
            EXPECT_EQ(mine.ActiveAdapter->PhysicalAddress, QStringLiteral("00-00-00-00-00-00"));
        } else {
            // Otherwise the library's own default-route lookup must agree with ip, and that
            // interface's adapter must be both the active one and the one DefaultRouteAdapter
            // returns.
            EXPECT_EQ(DefaultRouteInterface(), expected);
            EXPECT_EQ(mine.ActiveAdapter->Index, SysIndex(expected)) << expected.toStdString();
            EXPECT_EQ(mine.DefaultRouteAdapter(), mine.ActiveAdapter);
        }
    }
    SetInterfaceTable(nullptr);
}
