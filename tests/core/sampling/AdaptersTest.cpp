/*
 * Tests the per-second network sampler TAdapters. The tests fill a scripted interface table before
 * MakeSampler, and the sampler's adapter list follows those rows. Each Tick takes one sample of
 * every adapter's octet counters; rates are differences between samples, and steps with traffic
 * reach the log callback under the adapter's key. Settings opened through the fixture's
 * environment decide the averaging length and which keys are logged, so they must be opened before
 * MakeSampler.
 */
#include "sampling/Adapters.h"

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {
using Row = ScriptedInterfaceTable;

// One call of the sampler's log callback: the adapter key and the in and out byte counts exactly
// as passed.
struct Logged {
    QString key;
    quint64 in;
    quint64 out;
};

// The tests change `table` rows and counters between Ticks to script what the sampler sees, and
// read `logged` to see which steps reached the log.
class AdaptersTest : public ::testing::Test {
protected:
    // On the settings opened before (if any).
    std::unique_ptr<TAdapters> MakeSampler() {
        // The sampler takes env.Settings() at construction, so a test that writes config.ini must
        // call OpenSettingsFile before this (see the averagedata and performlogs tests).
        return std::make_unique<TAdapters>(
            [this](const QString& key, quint64 in, quint64 out) {
                logged.push_back({key, in, out});
            },
            env.Settings());
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
    std::vector<Logged> logged;
};
} // namespace

TEST_F(AdaptersTest, EnumeratesEveryInterfaceInTableOrder) {
    // The description "  eth0 \t\x01" must come out as "eth0", with surrounding spaces, the tab
    // and the control character dropped. The 0x5E argument becomes the key's last pair "5E".
    table.rows = {Row::Row(7, QStringLiteral("  eth0 \t\x01"), 0x5E, 100, 50, 100000000),
                  Row::Row(1, QStringLiteral("lo"), 0)};
    table.addresses = {{0x0100007F, 1}};
    auto sampler = MakeSampler();
    ASSERT_EQ(sampler->List.size(), 2u);
    const TAdapter& eth = *sampler->List[0];
    EXPECT_EQ(eth.Index, 7u);
    EXPECT_EQ(eth.Description, QStringLiteral("eth0"));
    EXPECT_EQ(eth.PhysicalAddress, QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(eth.Speed, 100000000u);
    EXPECT_EQ(eth.LastIn, 100u);
    EXPECT_TRUE(eth.History.empty());
    EXPECT_EQ(sampler->List[1]->IPAddress, QStringLiteral("127.0.0.1"));
    // Told by the address bytes, not by the key they make.
    EXPECT_TRUE(eth.HasPhysicalAddress);
    EXPECT_FALSE(sampler->List[1]->HasPhysicalAddress);
    // Lookup by address text is case-sensitive: the lower-case form of eth0's key finds nothing.
    EXPECT_EQ(sampler->FindZeroAddress(), sampler->List[1].get());
    EXPECT_EQ(sampler->FindByAddress(QStringLiteral("00-1A-2B-3C-4D-5E")), &eth);
    EXPECT_EQ(sampler->FindByAddress(QStringLiteral("00-1a-2b-3c-4d-5e")), nullptr);

    // An adapter built from an index alone looks up that row: 7 gets eth0's key, and 99, absent
    // from the table, leaves the key empty and LastIn at 0.
    TAdapter byNumber(7);
    EXPECT_EQ(byNumber.PhysicalAddress, eth.PhysicalAddress);
    TAdapter missing(99);
    EXPECT_EQ(missing.PhysicalAddress, QString());
    EXPECT_EQ(missing.LastIn, 0u);
}

// The first Tick is only a baseline: History holds one sample, both rates are 0 and nothing is
// logged. The second gives 3000 − 1000 = 2000 in and 1500 − 1000 = 500 out.
TEST_F(AdaptersTest, RatesStartAtTheSecondTick) {
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E, 1000, 1000)};
    auto sampler = MakeSampler();
    TAdapter& a = *sampler->List[0];
    sampler->Tick();
    EXPECT_EQ(a.History.size(), 1u);
    EXPECT_EQ(a.InRate(false), 0u);
    EXPECT_EQ(a.InRate(true), 0u);
    EXPECT_TRUE(logged.empty());

    table.SetCounters(2, 3000, 1500);
    sampler->Tick();
    EXPECT_EQ(a.InRate(false), 2000u);
    EXPECT_EQ(a.OutRate(false), 500u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].key, QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(logged[0].in, 2000u);
    EXPECT_EQ(logged[0].out, 500u);

    // Equal counters give 0 in and 0 out, and such a step is not logged.
    sampler->Tick(); // a second without traffic reaches no log
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(AdaptersTest, ACounterThatGoesDownCountsAsNoTraffic) {
    // In falls from 4294967000 to 500; the drop gives 0 rather than a wrapped difference, while
    // out's rise of 1000 is still counted and logged.
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E, 4294967000ull, 0)};
    auto sampler = MakeSampler();
    TAdapter& a = *sampler->List[0];
    sampler->Tick();
    table.SetCounters(2, 500, 1000);
    sampler->Tick();
    EXPECT_EQ(a.InRate(false), 0u);
    EXPECT_EQ(a.OutRate(false), 1000u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].in, 0u);
    EXPECT_EQ(logged[0].out, 1000u);
}

TEST_F(AdaptersTest, CountersKeepSixtyFourBits) {
    // Both the base and the 5'000'000'000 step exceed 32 bits, so a rate, LastIn or log value held
    // in 32 bits would show up here as a wrong number.
    const quint64 base = 0x2'0000'0000ull; // past 4 GB
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E, base, base)};
    auto sampler = MakeSampler();
    sampler->Tick();
    table.SetCounters(2, base + 5'000'000'000ull, base + 1);
    sampler->Tick();
    EXPECT_EQ(sampler->List[0]->InRate(false), 5'000'000'000ull);
    EXPECT_EQ(sampler->List[0]->LastIn, base + 5'000'000'000ull);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].in, 5'000'000'000ull);
}

// History keeps averageData + 2 samples, and InRate(true) sums the rises between them and divides
// by the intervals. With 5, the last seven counters 60…280 give 60+60+0+60+60+60 = 300 over 6 =
// 50; with 1, 10, 20, 21 give 11 / 2 = 5.
TEST_F(AdaptersTest, AveragingCoversTheWholeHistory) {
    struct Case {
        int averageData;
        std::vector<quint64> counters; // oldest first
        size_t historySize;
        quint64 averaged;
    };
    const Case cases[] = {
        // Two samples: the average is the last difference.
        {0, {0, 100, 300}, 2, 200},
        // Six intervals, one of them a decrease that adds nothing but still divides.
        {5, {0, 60, 120, 180, 100, 160, 220, 280}, 7, (60 + 60 + 0 + 60 + 60 + 60) / 6},
        // Rounded down.
        {1, {0, 10, 20, 21}, 3, 11 / 2},
    };
    for (const Case& c : cases) {
        const auto averageData = static_cast<quint8>(c.averageData);
        table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E)};
        TAdapter a(2);
        for (quint64 value : c.counters) {
            table.SetCounters(2, value, 0);
            a.AddSample(table.rows[0], averageData);
        }
        EXPECT_EQ(a.History.size(), c.historySize) << c.averageData;
        EXPECT_EQ(a.InRate(true), c.averaged) << c.averageData;
        EXPECT_EQ(a.OutRate(true), 0u);
    }
}

// Ten samples at averageData 5 leave 7; dropping to 1 trims the history to 3 only when the next
// sample is added.
TEST_F(AdaptersTest, LoweringTheAverageShortensTheHistoryAtTheNextSample) {
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E)};
    TAdapter a(2);
    quint8 averageData = 5;
    for (int i = 0; i < 10; ++i)
        a.AddSample(table.rows[0], averageData);
    EXPECT_EQ(a.History.size(), 7u);
    averageData = 1;
    a.AddSample(table.rows[0], averageData);
    EXPECT_EQ(a.History.size(), 3u);
}

TEST_F(AdaptersTest, AnAdapterWithLoggingOffKeepsItsRatesButLogsNothing) {
    // performlogs with key …5E set to 0 turns off eth0's log only; its rate below is still 1000.
    env.WriteFile(QStringLiteral("config.ini"), "[performlogs]\n00-1A-2B-3C-4D-5E=0\n");
    env.OpenSettingsFile();
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E),
                  Row::Row(3, QStringLiteral("eth1"), 0x5F)};
    auto sampler = MakeSampler();
    sampler->Tick();
    table.SetCounters(2, 1000, 0);
    table.SetCounters(3, 1000, 0);
    sampler->Tick();
    EXPECT_EQ(sampler->List[0]->InRate(false), 1000u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].key, QStringLiteral("00-1A-2B-3C-4D-5F"));
    EXPECT_EQ(logged[0].in, 1000u);
    EXPECT_EQ(logged[0].out, 0u);
}

// Both rows have address 0 and no name, so they share a key. Still each adapter keeps its own
// history, giving 400 and 20 rather than a mix. The test sums the two log entries to stay
// independent of their order.
TEST_F(AdaptersTest, InterfacesWithoutPhysicalAddressKeepSeparateHistories) {
    table.rows = {Row::Row(1, QStringLiteral("lo"), 0, 1'000'000, 1'000'000),
                  Row::Row(9, QStringLiteral("tun0"), 0, 10, 10)};
    auto sampler = MakeSampler();
    sampler->Tick();
    table.SetCounters(1, 1'000'400, 1'000'400);
    table.SetCounters(9, 30, 10);
    sampler->Tick();
    TAdapter& lo = *sampler->List[0];
    TAdapter& tun = *sampler->List[1];
    EXPECT_EQ(lo.PhysicalAddress, tun.PhysicalAddress);
    EXPECT_EQ(lo.InRate(false), 400u);
    EXPECT_EQ(tun.InRate(false), 20u);
    EXPECT_EQ(lo.History.size(), 2u);
    EXPECT_EQ(tun.History.size(), 2u);
    // Both still reach the one log of their shared key.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].in + logged[1].in, 420u);
}

TEST_F(AdaptersTest, ACardBackUnderANewNumberKeepsItsAdapter) {
    // The same address returning as index 11 with counters reset to 0 counts as a drop, so nothing
    // is logged. The adapter stays first in List with its Index moved to 11.
    table.rows = {Row::Row(4, QStringLiteral("usb0"), 0x60, 5000, 0)};
    auto sampler = MakeSampler();
    sampler->Tick();
    table.rows = {Row::Row(11, QStringLiteral("usb0"), 0x60, 0, 0)};
    sampler->Tick(); // counters restarted: no traffic
    table.SetCounters(11, 700, 0);
    sampler->Tick();
    EXPECT_EQ(sampler->List[0]->Index, 11u);
    EXPECT_EQ(sampler->List[0]->InRate(false), 700u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].in, 700u);
}

// A USB tether or a VPN started after log-in is counted from the step after it appeared: its
// first sample is a baseline, whatever its counters hold already.
TEST_F(AdaptersTest, InterfacesThatAppearLaterAreTakenInAtTheNextStep) {
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E)};
    auto sampler = MakeSampler();
    std::vector<TAdapter*> added;
    // The callback is set after construction, so the eth0 found then is not reported; only the row
    // appearing during Tick is.
    sampler->OnAdapterAdded = [&](TAdapter* a) { added.push_back(a); };
    table.rows.append(Row::Row(3, QStringLiteral("usb0"), 0x5F, 5000000, 7000000));
    sampler->Tick();
    ASSERT_EQ(sampler->List.size(), 2u);
    EXPECT_EQ(added, std::vector<TAdapter*>{sampler->List[1].get()});
    EXPECT_EQ(sampler->List[1]->PhysicalAddress, QStringLiteral("00-1A-2B-3C-4D-5F"));
    EXPECT_TRUE(logged.empty());
    table.SetCounters(3, 5000100, 7000200);
    sampler->Tick();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].key, QStringLiteral("00-1A-2B-3C-4D-5F"));
    EXPECT_EQ(logged[0].in, 100u);
    EXPECT_EQ(logged[0].out, 200u);
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(AdaptersTest, AVanishedInterfaceShowsNoTrafficAndIsCountedAgainWhenItComesBack) {
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E, 1000, 1000)};
    auto sampler = MakeSampler();
    // `eth` is held across the unplug and return: the tests expect this same object to be reused
    // rather than replaced.
    TAdapter* eth = sampler->List[0].get();
    sampler->Tick();
    table.SetCounters(2, 3000, 1500);
    sampler->Tick();
    EXPECT_EQ(eth->InRate(true), 2000u);
    table.rows.clear(); // unplugged
    // With the row gone, both the current and the averaged rate fall to 0, yet the adapter stays
    // in List.
    sampler->Tick();
    EXPECT_EQ(eth->InRate(false), 0u);
    EXPECT_EQ(eth->InRate(true), 0u);
    EXPECT_EQ(sampler->List.size(), 1u);
    // Back under a new number, its counters started again: a baseline first, then traffic.
    logged.clear();
    // Returning under index 9 with 400 already counted is a baseline; the next step logs 900 − 400
    // = 500.
    table.rows = {Row::Row(9, QStringLiteral("eth0"), 0x5E, 400, 0)};
    sampler->Tick();
    EXPECT_EQ(sampler->List.size(), 1u);
    EXPECT_EQ(eth->Index, 9u);
    EXPECT_TRUE(logged.empty());
    table.SetCounters(9, 900, 0);
    sampler->Tick();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].in, 500u);
}

// A re-created veth or a USB adapter moved to another port takes over the key of one that is
// gone: its whole counter is no traffic of this second.
TEST_F(AdaptersTest, AnInterfaceTakingOverAKeyStartsWithABaseline) {
    table.rows = {Row::Row(2, QStringLiteral("veth0"), 0x5E, 1000, 1000)};
    auto sampler = MakeSampler();
    sampler->Tick();
    // The counters rose from 1000 to 49000000, yet the new index makes this step a baseline rather
    // than a rise of 48999000.
    table.rows = {Row::Row(5, QStringLiteral("veth0"), 0x5E, 49000000, 3000000)};
    sampler->Tick();
    EXPECT_TRUE(logged.empty());
    table.SetCounters(5, 49000100, 3000000);
    sampler->Tick();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].in, 100u);
}

// Interfaces without a hardware address keep logs of their own: the loopback interface keeps
// the all-zero key, a VPN gets one made from its name, the same after every restart.
TEST_F(AdaptersTest, InterfacesWithoutAHardwareAddressHaveKeysOfTheirOwn) {
    auto named = [](quint32 index, const char* name, bool loopback) {
        // Address 0 with a name set and the loopback flag chosen: only the loopback row gets the
        // bare all-zero key, the rest append "-" and their name.
        TInterfaceRow row = Row::Row(index, QString::fromLatin1(name), 0);
        row.Name = QString::fromLatin1(name);
        row.Loopback = loopback;
        return row;
    };
    table.rows = {named(1, "lo", true), named(7, "tun0", false), named(8, "wg-home", false),
                  named(9, "we+ird:1", false), Row::Row(2, QStringLiteral("eth0"), 0x5E)};
    auto sampler = MakeSampler();
    ASSERT_EQ(sampler->List.size(), 5u);
    EXPECT_EQ(sampler->List[0]->PhysicalAddress, QStringLiteral("00-00-00-00-00-00"));
    EXPECT_EQ(sampler->List[1]->PhysicalAddress, QStringLiteral("00-00-00-00-00-00-tun0"));
    EXPECT_EQ(sampler->List[2]->PhysicalAddress, QStringLiteral("00-00-00-00-00-00-wg-home"));
    // '+' and ':' in a name are percent-encoded in the key as %2B and %3A.
    EXPECT_EQ(sampler->List[3]->PhysicalAddress, QStringLiteral("00-00-00-00-00-00-we%2Bird%3A1"));
    EXPECT_EQ(sampler->FindZeroAddress(), sampler->List[0].get());
    EXPECT_FALSE(sampler->List[0]->HasPhysicalAddress);
    EXPECT_FALSE(sampler->List[1]->HasPhysicalAddress);
    EXPECT_TRUE(sampler->List[4]->HasPhysicalAddress);

    // Each is logged under its own key.
    sampler->Tick();
    // Each in counter rises by ten times its index, so lo logs 10 and tun0 70, in list order.
    for (TInterfaceRow& row : table.rows)
        row.InOctets += row.Index * 10;
    sampler->Tick();
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_EQ(logged[0].key, QStringLiteral("00-00-00-00-00-00"));
    EXPECT_EQ(logged[0].in, 10u);
    EXPECT_EQ(logged[1].key, QStringLiteral("00-00-00-00-00-00-tun0"));
    EXPECT_EQ(logged[1].in, 70u);
}

TEST_F(AdaptersTest, AverageDataIsReadWhenTheSamplerIsCreated) {
    // averagedata is read from the [settings] section when the sampler is built.
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\naveragedata=3\n");
    env.OpenSettingsFile();
    auto sampler = MakeSampler();
    EXPECT_EQ(sampler->AverageData, 3);
}

TEST_F(AdaptersTest, ASwitchedOffLogIsNoticedAtTheNextStep) {
    const QString ini = env.DataPath() + QStringLiteral("config.ini");
    env.WriteFile(QStringLiteral("config.ini"), "[settings]\n");
    env.OpenSettingsFile(ini);
    table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E)};
    auto sampler = MakeSampler();
    quint64 counter = 0;
    // Each step raises in by 100, so every Tick after the first has traffic and should be logged
    // unless the key is switched off.
    auto step = [&] {
        counter += 100;
        table.SetCounters(2, counter, 0);
        sampler->Tick();
    };
    step();
    step();
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_TRUE(env.Settings()->WriteBool(QStringLiteral("performlogs"),
                                          QStringLiteral("00-1A-2B-3C-4D-5E"), false));
    step();
    EXPECT_EQ(logged.size(), 1u);
    // Switched on again: same length, so only the file's time tells.
    EXPECT_TRUE(env.Settings()->WriteBool(QStringLiteral("performlogs"),
                                          QStringLiteral("00-1A-2B-3C-4D-5E"), true));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The modification time is moved 5 seconds ahead so it differs from the time of the previous
    // write, which left the file the same length.
    file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    file.close();
    step();
    EXPECT_EQ(logged.size(), 2u);
}
