/*
 * Drives TDataMine through a TestEnvironment and a scripted interface table. Each test writes
 * config.ini, creates the mine and feeds counter samples through Adapters->Tick(). It then checks
 * what Expand returns, which adapter is watched, what is stored in the settings and the Logs
 * folder, and which messages reach the user. SetUp gives a watched eth0 row, a loopback row and
 * settings that mark both log migrations as done. A test that wants a migration, or no stored
 * adapter, rewrites the settings before CreateDataMine. TearDown destroys the mine and restores
 * the C locale, because several tests change the default locale.
 */
#include "usage/DataMine.h"

#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {
using Row = ScriptedInterfaceTable;
// kEth is the key the eth0 row gets, and kZero the key the loopback row gets, as
// ListAdaptersGivesOneLinePerAdapter shows.
const QString kEth = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString kZero = QStringLiteral("00-00-00-00-00-00");

class DataMineTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        // The last argument of the eth0 row shows up as "100" for %Adapter:Speed% in
        // ExpandsDataItems.
        table.rows = {Row::Row(2, QStringLiteral("eth0"), 0x5E, 0, 0, 100000000),
                      Row::Row(1, QStringLiteral("lo"), 0)};
        // Settings that skip the migrations unless a test asks for them.
        Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=" + kEth.toUtf8() +
                 "\naveragedata=0\n");
    }
    void TearDown() override {
        // The mine is destroyed before the locale is reset, so nothing it does on teardown sees a
        // changed locale.
        env.DestroyDataMine();
        QLocale::setDefault(QLocale::c());
    }

    // The settings file is reopened after each write, so a data mine created afterwards reads
    // these settings.
    void Settings(const QByteArray& ini) {
        env.WriteFile(QStringLiteral("config.ini"), ini);
        env.OpenSettingsFile();
    }
    QString Setting(const char* name) const {
        return env.Settings()->ReadString(QStringLiteral("settings"), QLatin1String(name),
                                          QStringLiteral("<none>"));
    }
    // Two samples whose difference is the wanted rate on the watched eth0.
    void GiveRates(TDataMine& mine, quint64 in, quint64 out) {
        // The first tick at 1000 sets a baseline, and the second tick's difference becomes the
        // rate. For example, in = 1536 moves the counter from 1000 to 2536, a rate of 1536 B/s,
        // which gives "1.50" KB/s at accuracy 2.
        table.SetCounters(2, 1000, 1000);
        mine.Adapters->Tick();
        table.SetCounters(2, 1000 + in, 1000 + out);
        mine.Adapters->Tick();
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};
} // namespace

TEST_F(DataMineTest, ExpandsDataItems) {
    struct Case {
        int accuracy;
        quint64 inRate;
        QString text;
        QString expected;
    };
    // Worked cases: 1536/1024 = 1.5 gives "1.50". 1792/1024 = 1.75 rounds to "2" at accuracy 0.
    // 131072 B/s is 1048576 bit/s, which gives "1024.00" Kbit, though at twelve decimals the Mbit
    // figure is not exactly 1. In "%Adapter:Bogus%%Adapter:Name%", the bogus token is written
    // back, the empty "%%" token drops, the name is then plain text and the last percent vanishes.
    // 2^60/1024 = 2^50 ≈ 1.13e15 is written as "1.13E+15".
    const Case cases[] = {
        {2, 1536, QStringLiteral("Down: %Adapter:KBInPerSec% KB/s"),
         QStringLiteral("Down: 1.50 KB/s")},
        {0, 1792, QStringLiteral("%Adapter:KBInPerSec%"), QStringLiteral("2")},
        {2, 131072, QStringLiteral("%Adapter:MbitInPerSec%"), QStringLiteral("1.00")},
        {2, 131072, QStringLiteral("%Adapter:KbitInPerSec%"), QStringLiteral("1024.00")},
        {12, 131072, QStringLiteral("%Adapter:MbitInPerSec%"), QStringLiteral("0.999999999836")},
        {3, 3 * 1048576, QStringLiteral("%Adapter:MBInPerSec%|%Adapter:MBOutPerSec%"),
         QStringLiteral("3.000|0.000")},
        {2, 0, QStringLiteral("%Adapter:Speed%"), QStringLiteral("100")},
        {2, 0, QStringLiteral("%ADAPTER:NAME%=%adapter:name%"), QStringLiteral("eth0=eth0")},
        {2, 0, QStringLiteral("%foo% x"), QStringLiteral("%foo% x")},
        {2, 0, QStringLiteral("%foo%"), QStringLiteral("%foo")},
        {2, 0, QStringLiteral("50% done"), QStringLiteral("50% done")},
        {2, 0, QStringLiteral("50%"), QStringLiteral("50")},
        {2, 0, QStringLiteral("%%"), QString()},
        {2, 0, QStringLiteral("%"), QString()},
        {2, 0, QStringLiteral("a%Times:Day"), QStringLiteral("aFriday")}, // 11 Dec 2026
        {2, 0, QStringLiteral("%Times:Day%"), QStringLiteral("Friday")},
        {2, 0, QStringLiteral("%Adapter:Bogus%%Adapter:Name%"),
         QStringLiteral("%Adapter:BogusAdapter:Name")},
        {2, 0, QStringLiteral("%Theme:Path%!"), QStringLiteral("%Theme:Path%!")},
        {2, 0, QStringLiteral("no items"), QStringLiteral("no items")},
        // A value of 10^14 or more is written in scientific notation.
        {2, 1ull << 60, QStringLiteral("%Adapter:KBInPerSec%"), QStringLiteral("1.13E+15")},
    };
    // One mine serves every case, with Accuracy set before each case's rates are given.
    env.CreateDataMine();
    for (const Case& c : cases) {
        env.Mine()->Accuracy = static_cast<quint8>(c.accuracy);
        GiveRates(*env.Mine(), c.inRate, 0);
        EXPECT_EQ(env.Mine()->Expand(c.text), c.expected) << c.text.toStdString();
    }
}

TEST_F(DataMineTest, NumbersUseTheUsersDecimalSeparatorWithoutGrouping) {
    // In German, 1536*1024*2 B/s / 1024 = 3072 KB/s is written "3072,00", with a comma and no
    // thousands separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    env.CreateDataMine();
    GiveRates(*env.Mine(), 1536 * 1024 * 2, 0);
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Adapter:KBInPerSec%")),
              QStringLiteral("3072,00"));
}

TEST_F(DataMineTest, SinceRebootFiguresKeepSixtyFourBits) {
    // 3<<30 bytes each way exceeds 32 bits. Both directions together give 6 GB, "In" gives 3 *
    // 1024 = 3072 MB, and 3 GB is about 0.003 TB, which rounds to "0.00".
    const quint64 three = 3ull << 30;
    table.SetCounters(2, three, three);
    env.CreateDataMine();
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Adapter:GBBothSinceReboot%")),
              QStringLiteral("6.00"));
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Adapter:MBInSinceReboot%")),
              QStringLiteral("3072.00"));
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Adapter:TBOutSinceReboot%")),
              QStringLiteral("0.00"));
}

TEST_F(DataMineTest, WithoutAWatchedAdapterArchiveItemsAreNotAvailable) {
    // "AA-BB" matches no row, so nothing is watched, yet the stored value is not overwritten.
    Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=AA-BB\n");
    env.CreateDataMine();
    EXPECT_EQ(env.Mine()->ActiveAdapter, nullptr);
    EXPECT_EQ(Setting("activeadapter"), QStringLiteral("AA-BB")); // kept
    // Without a watched adapter, any Archive token, even an unknown one, becomes "N/A". Adapter
    // tokens stay as written.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Archive:MBInToday% MB")),
              QStringLiteral("N/A MB"));
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Archive:Whatever% MB")),
              QStringLiteral("N/A MB"));
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Adapter:Name% is idle")),
              QStringLiteral("%Adapter:Name% is idle"));
    // A source without ":" is its own category: the whole of it names the category ARCHIVE or
    // it does not.
    const struct {
        const char* text;
        const char* expanded;
    } sources[] = {
        {"%ARCHIVE% MB", "N/A MB"},
        {"%archive% MB", "N/A MB"},
        {"%Archive", "N/A"},
        {"%Archive:% MB", "N/A MB"},
        {"%Archives% MB", "%Archives% MB"},
        {"%ArchiveMBInToday% MB", "%ArchiveMBInToday% MB"},
        {"% Archive% MB", "% Archive% MB"},
        {"%Adapter% MB", "%Adapter% MB"},
    };
    for (const auto& source : sources)
        EXPECT_EQ(env.Mine()->Expand(QString::fromUtf8(source.text)),
                  QString::fromUtf8(source.expanded))
            << source.text;
}

TEST_F(DataMineTest, ArchiveItemsShowTheWatchedAdaptersTotals) {
    env.CreateDataMine();
    // The second tick logs 3 MiB in and 1 MiB out. Both directions this hour give 4.00, and this
    // month gives 4/1024 GB, which rounds to "0.00".
    GiveRates(*env.Mine(), 3 * 1048576, 1048576); // logged by the second tick
    EXPECT_EQ(
        env.Mine()->Expand(QStringLiteral("%Archive:MBInToday%/%Archive:MBOutToday%/"
                                          "%Archive:MBBothThisHour%/%Archive:GBBothThisMonth%")),
        QStringLiteral("3.00/1.00/4.00/0.00"));
    env.Mine()->Accuracy = 6;
    // 3 MiB is 3/1048576 TB ≈ 0.00000286, which gives "0.000003" at six decimals.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Archive:TBInThisYear%")),
              QStringLiteral("0.000003"));
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Archive:MBInThisYear%")),
              QStringLiteral("%Archive:MBInThisYear")); // not an item
    // With a watched adapter, the bare category is not an item and is written back whole, unlike
    // the case with no adapter above.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Archive% x")), QStringLiteral("%Archive% x"));
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/") + kEth + ".dat"));
}

TEST_F(DataMineTest, TextItemsAndTheThemeFolder) {
    env.CreateDataMine();
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%App:Path%")), DataFolder());
    // The expected date and time come from the test environment's fixed clock.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Times:Date%")),
              QLocale().toString(QDate(2026, 12, 11), QLocale::ShortFormat));
    // The long time format names no time zone.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Times:Time%")), QStringLiteral("12:00:00"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%Times:Time%")), QStringLiteral("12:00:00 PM"));
    // Only a theme knows its folder: to the data mine alone the item is unknown.
    EXPECT_EQ(env.Mine()->Expand(QStringLiteral("%THEME:PATH%x.bmp")),
              QStringLiteral("%THEME:PATH%x.bmp"));
}

TEST_F(DataMineTest, ExpandSurvivesAnyText) {
    env.CreateDataMine();
    // An unterminated unknown token is returned unchanged. In 100001 percents, each pair is an
    // empty token that is dropped, and the last lone percent is dropped too, leaving an empty
    // string.
    const QString lone = QStringLiteral("%") + QString(100000, QLatin1Char('a'));
    EXPECT_EQ(env.Mine()->Expand(lone), lone);
    const QString percents(100001, QLatin1Char('%'));
    EXPECT_EQ(env.Mine()->Expand(percents), QString());
    // A long token: only its first 255 characters form the source, and one more character
    // goes as its closing sign.
    const QString longArchive =
        QStringLiteral("%Archive:") + QString(300, QLatin1Char('x')) + QStringLiteral("%tail");
    // Clearing the watched adapter makes the long Archive token expand to "N/A".
    env.Mine()->ActiveAdapter = nullptr;
    EXPECT_EQ(env.Mine()->Expand(longArchive), QStringLiteral("N/A") +
                                                   QString(300 - 247 - 1, QLatin1Char('x')) +
                                                   QStringLiteral("%tail"));
    QString binary;
    // The codes stay below 0xD800, so the text holds no surrogate halves. Only the trailing
    // unterminated token is parsed.
    for (int i = 0; i < 5000; ++i)
        binary += QChar(static_cast<char16_t>((i * 7919) % 0xD800));
    binary += QStringLiteral("%Adapter:Name");
    EXPECT_FALSE(env.Mine()->Expand(binary).isNull());
}

TEST_F(DataMineTest, ListAdaptersGivesOneLinePerAdapter) {
    env.CreateDataMine();
    // ListAdapters replaces the list's contents, which drops "old". It writes one "description
    // @key" line per row and returns the index of the watched adapter: 0 for eth0, and 1 once
    // loopback is selected.
    QStringList lines{QStringLiteral("old")};
    EXPECT_EQ(env.Mine()->ListAdapters(&lines), 0);
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("eth0 @") + kEth, QStringLiteral("lo @") + kZero}));
    env.Mine()->SelectAdapter(kZero);
    EXPECT_EQ(env.Mine()->ListAdapters(&lines), 1);
    // With a null list, the call returns 0.
    EXPECT_EQ(env.Mine()->ListAdapters(nullptr), 0);
    // An unknown key clears the watched adapter. SelectAdapter does not write the setting.
    env.Mine()->SelectAdapter(QStringLiteral("nothing"));
    EXPECT_EQ(env.Mine()->ActiveAdapter, nullptr);
    EXPECT_EQ(Setting("activeadapter"), kEth); // selecting leaves the setting to the caller
}

TEST_F(DataMineTest, AFirstStartWatchesTheLoopbackInterface) {
    // With no stored adapter and no default route in the table, the mine falls back to loopback
    // and stores its key.
    Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\n");
    env.CreateDataMine();
    ASSERT_NE(env.Mine()->ActiveAdapter, nullptr);
    EXPECT_EQ(env.Mine()->ActiveAdapter->Description, QStringLiteral("lo"));
    EXPECT_EQ(Setting("activeadapter"), kZero);
}

TEST_F(DataMineTest, AFirstStartWatchesTheInterfaceOfTheDefaultRoute) {
    // Only Name and Loopback are changed, the fields that the route rows are matched against.
    const auto named = [](TInterfaceRow row, const char* name, bool loopback = false) {
        row.Name = QLatin1String(name);
        row.Loopback = loopback;
        return row;
    };
    const QString kWlan = QStringLiteral("00-1A-2B-3C-4D-6F");
    const QString kVpn = kZero + QStringLiteral("-wg0");
    struct Case {
        const char* what;
        QList<TRouteRow> routes;
        QByteArray stored; // activeadapter line, empty for none
        QString expected;
    };
    const auto v4 = [](const char* name, quint32 metric) {
        return TRouteRow{QLatin1String(name), metric, false};
    };
    const auto v6 = [](const char* name, quint32 metric) {
        return TRouteRow{QLatin1String(name), metric, true};
    };
    // Traced choices: the lowest metric wins, and on a tie the first listed route wins. Any IPv4
    // route beats IPv6 whatever the metrics, so 600 beats 1. wg0 has no address, so its key is
    // kZero plus "-wg0". A route through an unknown interface or through loopback falls back to
    // loopback. A stored key overrides every route.
    const Case cases[] = {
        {"no default route", {}, {}, kZero},
        {"one IPv4 route", {v4("eth0", 100)}, {}, kEth},
        {"the lowest metric wins", {v4("eth0", 100), v4("wlan0", 50)}, {}, kWlan},
        {"equal metrics: the first listed", {v4("wlan0", 0), v4("eth0", 0)}, {}, kWlan},
        {"IPv6 only", {v6("wlan0", 1024)}, {}, kWlan},
        {"IPv4 before IPv6", {v6("wlan0", 1), v4("eth0", 600)}, {}, kEth},
        {"a VPN carries it", {v4("wg0", 0), v4("eth0", 100)}, {}, kVpn},
        {"an interface not in the table", {v4("ppp7", 0)}, {}, kZero},
        {"a route through loopback", {v4("lo", 0)}, {}, kZero},
        {"a stored choice keeps its meaning",
         {v4("eth0", 0)},
         "activeadapter=" + kWlan.toUtf8(),
         kWlan},
        {"a stored loopback too", {v4("eth0", 0)}, "activeadapter=" + kZero.toUtf8(), kZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table.rows = {named(Row::Row(1, QStringLiteral("lo"), 0), "lo", true),
                      named(Row::Row(2, QStringLiteral("eth0"), 0x5E), "eth0"),
                      named(Row::Row(3, QStringLiteral("wlan0"), 0x6F), "wlan0"),
                      named(Row::Row(4, QStringLiteral("wg0"), 0), "wg0")};
        table.routes = c.routes;
        Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\n" + c.stored + "\n");
        env.CreateDataMine();
        ASSERT_NE(env.Mine()->ActiveAdapter, nullptr);
        EXPECT_EQ(env.Mine()->ActiveAdapter->PhysicalAddress, c.expected);
        EXPECT_EQ(Setting("activeadapter"), c.expected);
        QStringList lines;
        // The line at the returned index names the watched key after '@', so the list and the
        // watched adapter agree.
        EXPECT_EQ(lines.value(env.Mine()->ListAdapters(&lines)).section(QLatin1Char('@'), 1),
                  c.expected);
        // Each case ends by destroying the mine, so the next CreateDataMine reads the new rows,
        // routes and settings afresh.
        env.DestroyDataMine();
    }
}

TEST_F(DataMineTest, AnInterfaceNumberFromAnOlderVersionIsForgotten) {
    // A plain interface number is not a key. It is dropped, loopback is watched and its key is
    // stored.
    Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=2\n");
    env.CreateDataMine();
    EXPECT_EQ(env.Mine()->ActiveAdapter, env.Mine()->Adapters->FindZeroAddress());
    EXPECT_EQ(Setting("activeadapter"), kZero);
}

TEST_F(DataMineTest, CycleAdapterWalksTheListAndStoresTheKey) {
    env.CreateDataMine();
    ASSERT_EQ(env.Mine()->ActiveAdapter->PhysicalAddress, kEth);
    // CycleAdapter moves to the next row and wraps from loopback back to eth0, storing each key.
    // From no watched adapter, it starts at the first row.
    env.Mine()->CycleAdapter();
    EXPECT_EQ(env.Mine()->ActiveAdapter->PhysicalAddress, kZero);
    EXPECT_EQ(Setting("activeadapter"), kZero);
    env.Mine()->CycleAdapter();
    EXPECT_EQ(env.Mine()->ActiveAdapter->PhysicalAddress, kEth);
    env.Mine()->ActiveAdapter = nullptr;
    env.Mine()->CycleAdapter();
    EXPECT_EQ(env.Mine()->ActiveAdapter->PhysicalAddress, kEth);
}

TEST_F(DataMineTest, TrafficReachesTheAdaptersLog) {
    env.CreateDataMine();
    GiveRates(*env.Mine(), 1000, 0);
    const TArchive* log = env.Mine()->Archives->Find(kEth);
    // One tick of traffic makes one record, and a saved log holding that single record is 24 bytes
    // long.
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ(log->RecordAt(0)->In, 1000u);
    EXPECT_EQ(log->RecordAt(0)->Out, 0u);
    env.Mine()->Archives->SaveAll();
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/") + kEth + ".dat").size(), 24);
}

TEST_F(DataMineTest, ProgramFolderLogsAreImportedOnYes) {
    // Without logsmigrated, the import from the program folder runs at creation. Answering yes
    // copies A.dat over the data folder's "newer" file, copies B.dat, empties the old folder and
    // sets the flag.
    Settings("[settings]\nlogsmigrated2=1\n");
    QDir().mkpath(env.ProgramPath() + QStringLiteral("Logs"));
    for (const char* name : {"A.dat", "B.dat"}) {
        QFile f(env.ProgramPath() + QStringLiteral("Logs/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds 24 bytes, the size of one record.
        f.write(QByteArray(24, name[0]));
    }
    env.WriteFile(QStringLiteral("Logs/A.dat"), "newer");
    env.messages.answers = {true};
    env.CreateDataMine();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    const auto& q = env.messages.messages.front();
    EXPECT_TRUE(q.question);
    EXPECT_EQ(q.caption, QStringLiteral("Import Logs"));
    EXPECT_EQ(q.icon, MessageIcon::Question);
    EXPECT_EQ(q.text, QStringLiteral("Meterlyn no longer stores logs in the system's Program Files "
                                     "directory. Would you like to import their contents before "
                                     "they are deleted?\r\n\r\nChoosing not to import will erase "
                                     "all log data"));
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/A.dat")), QByteArray(24, 'A'));
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/B.dat")), QByteArray(24, 'B'));
    EXPECT_TRUE(QDir(env.ProgramPath() + QStringLiteral("Logs")).isEmpty());
    EXPECT_EQ(Setting("logsmigrated"), QStringLiteral("1"));
}

// A copy that fails (a full disk) loses no log: the old one stays, the data folder's log is as
// it was, and the migration asks again at the next start.
TEST_F(DataMineTest, AFailedImportOfProgramFolderLogsLosesNothing) {
    // Without logsmigrated the import runs. FileSizeLimit holds only while the mine is created, so
    // the 48-byte copy fails partway. Both logs stay as they were and the flag stays unset.
    Settings("[settings]\nlogsmigrated2=1\n");
    QDir().mkpath(env.ProgramPath() + QStringLiteral("Logs"));
    const QByteArray old(48, 'o');
    {
        QFile f(env.ProgramPath() + QStringLiteral("Logs/A.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    env.WriteFile(QStringLiteral("Logs/A.dat"), QByteArray(24, 'n'));
    env.messages.answers = {true};
    {
        FileSizeLimit full(8);
        env.CreateDataMine();
    }
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/A.dat")), QByteArray(24, 'n'));
    QFile kept(env.ProgramPath() + QStringLiteral("Logs/A.dat"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_FALSE(
        env.Settings()->ValueExists(QStringLiteral("settings"), QStringLiteral("logsmigrated")));
    // The next start asks again, and now the copy goes through.
    env.DestroyDataMine();
    env.messages.messages.clear();
    env.messages.answers = {true};
    // With no limit in force, the same question is asked and the copy replaces the data folder's
    // log.
    env.CreateDataMine();
    EXPECT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/A.dat")), old);
    EXPECT_FALSE(QFile::exists(env.ProgramPath() + QStringLiteral("Logs/A.dat")));
    EXPECT_EQ(Setting("logsmigrated"), QStringLiteral("1"));
}

TEST_F(DataMineTest, ProgramFolderLogsAreErasedOnNoAndNotAskedForTwice) {
    Settings("[settings]\nlogsmigrated2=1\n");
    QDir().mkpath(env.ProgramPath() + QStringLiteral("Logs"));
    QFile f(env.ProgramPath() + QStringLiteral("Logs/A.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Answering no deletes the old logs without copying them and still sets the flag.
    env.messages.answers = {false};
    env.CreateDataMine();
    EXPECT_EQ(env.messages.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(env.ProgramPath() + QStringLiteral("Logs/A.dat")));
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/A.dat")));
    EXPECT_EQ(Setting("logsmigrated"), QStringLiteral("1"));

    // Reopening for writing recreates an empty A.dat. The second start asks nothing and leaves it
    // in place.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    env.CreateDataMine();
    EXPECT_EQ(env.messages.messages.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(env.ProgramPath() + QStringLiteral("Logs/A.dat")));
}

TEST_F(DataMineTest, NoProgramFolderLogsMeansNoQuestion) {
    Settings("[settings]\nlogsmigrated2=1\n");
    env.CreateDataMine();
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_EQ(Setting("logsmigrated"), QStringLiteral("1"));
}

TEST_F(DataMineTest, LogsNamedByInterfaceNumberAreRenamedToTheirKey) {
    // Without logsmigrated2, numbered logs are renamed. 2.dat replaces the existing log of
    // interface 2's key, and 7.dat matches no row and is left as it is.
    Settings("[settings]\nlogsmigrated=1\n");
    env.WriteFile(QStringLiteral("Logs/2.dat"), QByteArray(24, 'n'));
    env.WriteFile(QStringLiteral("Logs/") + kEth + ".dat", QByteArray(48, 'o'));
    env.WriteFile(QStringLiteral("Logs/7.dat"), QByteArray(24, 's')); // no such interface
    env.CreateDataMine();
    EXPECT_EQ(env.ReadFile(QStringLiteral("Logs/") + kEth + ".dat"), QByteArray(24, 'n'));
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/2.dat")));
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/7.dat")));
    EXPECT_EQ(Setting("logsmigrated2"), QStringLiteral("1"));
}

// A VPN or tether watched in an earlier run, but started after this one: watched once it is up.
TEST_F(DataMineTest, TheWatchedAdapterIsWatchedOnceItComesUp) {
    // The stored key matches no row, so nothing is watched and the setting is kept until a tun0
    // row appears and the next Tick picks it up.
    Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-00-00-00-00-00-tun0\n");
    TDataMine& mine = env.CreateDataMine();
    EXPECT_EQ(mine.ActiveAdapter, nullptr);
    EXPECT_EQ(Setting("activeadapter"), QStringLiteral("00-00-00-00-00-00-tun0"));
    TInterfaceRow tun = Row::Row(7, QStringLiteral("tun0"), 0);
    tun.Name = QStringLiteral("tun0");
    table.rows.append(tun);
    mine.Adapters->Tick();
    ASSERT_NE(mine.ActiveAdapter, nullptr);
    EXPECT_EQ(mine.ActiveAdapter->PhysicalAddress, QStringLiteral("00-00-00-00-00-00-tun0"));
    EXPECT_EQ(mine.Expand(QStringLiteral("%Adapter:Name%")), QStringLiteral("tun0"));
}

// Loopback keeps the key logs and settings stored before interfaces without an address got keys
// of their own.
TEST_F(DataMineTest, AStoredAllZeroKeyStillMeansLoopback) {
    // tun0 is listed first and also has no address, yet the stored kZero picks the loopback row,
    // index 1.
    TInterfaceRow lo = Row::Row(1, QStringLiteral("lo"), 0);
    lo.Name = QStringLiteral("lo");
    lo.Loopback = true;
    TInterfaceRow tun = Row::Row(7, QStringLiteral("tun0"), 0);
    tun.Name = QStringLiteral("tun0");
    table.rows = {tun, lo};
    Settings("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-00-00-00-00-00\n");
    TDataMine& mine = env.CreateDataMine();
    ASSERT_NE(mine.ActiveAdapter, nullptr);
    EXPECT_EQ(mine.ActiveAdapter->Index, 1u);
}

// A log that cannot be read loses that adapter's traffic: the user is told once, naming it, and
// every other adapter goes on being recorded.
TEST_F(DataMineTest, AnUnusableLogIsReportedOnceAndTheOtherAdaptersGoOn) {
    // A second adapter, eth1, whose log below is refused.
    table.rows.append(Row::Row(3, QStringLiteral("eth1"), 0x5F));
    TDataMine& mine = env.CreateDataMine();
    // Larger than any usage log: refused, never read.
    QDir().mkpath(env.DataPath() + QStringLiteral("Logs"));
    QFile huge(env.DataPath() + QStringLiteral("Logs/00-1A-2B-3C-4D-5F.dat"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Larger than kMaxFileSize, so the log is refused without being read.
    ASSERT_TRUE(huge.resize(TArchive::kMaxFileSize + 24));
    huge.close();
    quint64 counter = 0;
    // The first of the five ticks is the baseline, and the other four add 1000 each, so eth0's
    // record reaches 4000.
    for (int second = 0; second < 5; ++second) {
        counter += 1000;
        table.SetCounters(2, counter, 0);
        table.SetCounters(3, counter, 0);
        mine.Adapters->Tick();
    }
    // The error is posted, so it reaches the message list only when posted messages are delivered,
    // and only once for the five ticks.
    DeliverPostedMessages();
    ASSERT_EQ(env.messages.messages.size(), 1u);
    EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Log Error"));
    EXPECT_TRUE(env.messages.messages.front().text.contains(QStringLiteral("00-1A-2B-3C-4D-5F")));
    EXPECT_EQ(mine.Archives->Find(kEth)->RecordAt(0)->In, 4000u);
    // Mended: recorded again from the next second on.
    ASSERT_TRUE(QFile::remove(huge.fileName()));
    // After the file is removed, the next tick's 500 are recorded in a new log.
    counter += 500;
    table.SetCounters(3, counter, 0);
    mine.Adapters->Tick();
    EXPECT_EQ(mine.Archives->Find(QStringLiteral("00-1A-2B-3C-4D-5F"))->RecordAt(0)->In, 500u);
}

// A Logs folder that is a symbolic link is followed only to a folder of the user's that no one
// else can write (logs moved to another disk); through any other link nothing is written and
// the user is told, as for any log that cannot be used.
TEST_F(DataMineTest, ALinkedLogsFolderIsFollowedOnlyToAPrivateFolder) {
    enum Kind { Folder, File, Nothing };
    struct Case {
        const char* what;
        Kind kind;
        QFile::Permissions permissions;
        bool otherOwner;
        bool followed;
    };
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions all = own | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const Case cases[] = {
        {"a folder only its owner can write", Folder, own, false, true},
        {"a folder readable by others", Folder, own | QFile::ReadOther | QFile::ExeOther, false,
         true},
        {"a folder everyone can write", Folder, all, false, false},
        {"a folder its group can write", Folder, own | QFile::WriteGroup, false, false},
        {"a folder of another user", Folder, own, true, false},
        {"a file", File, own, false, false},
        {"nothing", Nothing, own, false, false},
    };
    // With a known boot the counters of the logs are kept in that folder too.
    env.boot.boot = {QStringLiteral("boot"), 46000};
    for (const Case& c : cases) {
        // chown to another owner's ids needs root, so that case is skipped for other users.
        if (c.otherOwner && ::geteuid() != 0)
            continue; // only root can give a folder away
        // Each case gets its own target, named by its index in cases.
        const QString target =
            env.DataPath() + QStringLiteral("disk-") + QString::number(&c - cases);
        if (c.kind == Folder) {
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(QFile::setPermissions(target, c.permissions));
            if (c.otherOwner) {
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
            }
        } else if (c.kind == File) {
            env.WriteFile(QFileInfo(target).fileName(), "x");
        }
        // The link from the previous case is removed, since QFile::link does not replace an
        // existing entry.
        QFile::remove(env.DataPath() + QStringLiteral("Logs"));
        ASSERT_TRUE(QFile::link(target, env.DataPath() + QStringLiteral("Logs"))) << c.what;
        env.messages.messages.clear();
        TDataMine& mine = env.CreateDataMine();
        GiveRates(mine, 1000, 0);
        DeliverPostedMessages();
        const QString log = target + QStringLiteral("/") + kEth + QStringLiteral(".dat");
        if (c.followed) {
            EXPECT_TRUE(env.messages.messages.empty()) << c.what;
            EXPECT_TRUE(QFileInfo::exists(log)) << c.what;
            EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/counters.state"))) << c.what;
        } else {
            ASSERT_EQ(env.messages.messages.size(), 1u) << c.what;
            EXPECT_EQ(env.messages.messages.front().caption, QStringLiteral("Log Error")) << c.what;
            EXPECT_FALSE(QFileInfo::exists(log)) << c.what;
            // A refused folder must stay empty. A dangling link must not create its target.
            if (c.kind == Folder) {
                EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot))
                    << c.what;
            } else if (c.kind == Nothing) {
                EXPECT_FALSE(QFileInfo::exists(target)) << c.what;
            }
        }
        env.DestroyDataMine();
    }
}

namespace {
// A Qt message handler is a plain function, so the captured list is reached through this global.
// It is null outside the test, so stray warnings are ignored.
std::vector<QString>* capturedWarnings = nullptr;
void CaptureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (capturedWarnings && type == QtWarningMsg)
        capturedWarnings->push_back(message);
}
} // namespace

// A log that cannot be used is named on standard error once, not at every step and every
// refresh of the totals that show it.
TEST_F(DataMineTest, AnUnusableLogIsWarnedAboutOnce) {
    // A directory at the log's path makes the log unusable.
    QDir().mkpath(env.DataPath() + QStringLiteral("Logs/") + kEth + QStringLiteral(".dat"));
    TDataMine& mine = env.CreateDataMine();
    std::vector<QString> warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(CaptureWarning);
    quint64 counter = 0;
    // Ten ticks, each with three Archive items expanded, must still name the log in only one
    // warning.
    for (int second = 0; second < 10; ++second) {
        counter += 1000;
        table.SetCounters(2, counter, 0);
        mine.Adapters->Tick();
        EXPECT_EQ(mine.Expand(QStringLiteral("%Archive:MBInToday% %Archive:GBInThisMonth% "
                                             "%Archive:TBBothThisYear%")),
                  QStringLiteral("N/A N/A N/A"));
    }
    // The previous handler is restored before the count, so later tests print their warnings as
    // usual.
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    const auto naming = std::count_if(warnings.begin(), warnings.end(),
                                      [](const QString& w) { return w.contains(kEth); });
    EXPECT_EQ(naming, 1) << warnings.size() << " warnings";
}

// Each step's traffic is on disk (in the log's journal) as soon as the step ends, however long
// the adapter stays idle afterwards; an idle step writes nothing.
TEST_F(DataMineTest, EachStepsTrafficReachesTheDiskAtOnce) {
    env.CreateDataMine();
    const QString log = env.DataPath() + QStringLiteral("Logs/") + kEth + QStringLiteral(".dat");
    // The first tick at 1000 is the baseline. The steps of 700, 1 and 5000 add up, and after each
    // one the file's last record already holds the total since the baseline.
    quint64 counter = 1000;
    table.SetCounters(2, counter, 0);
    env.Mine()->Adapters->Tick();
    for (const quint64 second : {700u, 1u, 5000u}) {
        counter += second;
        table.SetCounters(2, counter, 0);
        env.Mine()->Adapters->Tick();
        EXPECT_EQ(TArchive::ReadRecords(log).back().In, counter - 1000) << second;
    }
    const qint64 journal = QFileInfo(log + QStringLiteral(".journal")).size();
    // Idle ticks add nothing to the journal and leave no unsaved records.
    for (int idle = 0; idle < 5; ++idle)
        env.Mine()->Adapters->Tick();
    EXPECT_EQ(QFileInfo(log + QStringLiteral(".journal")).size(), journal);
    EXPECT_EQ(env.Mine()->Archives->Find(kEth)->Unsaved, 0);
}

// The settings a step reads for each busy adapter (logging on or off, its cap) are kept between
// steps, yet a change of the settings file, made by this program or by another one, counts from
// the next step.
TEST_F(DataMineTest, LoggingAndCapSettingsChangedOnDiskCountAtTheNextStep) {
    // base repeats SetUp's settings, so each case only adds sections to it.
    const QByteArray base =
        "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=" + kEth.toUtf8() +
        "\naveragedata=0\n";
    env.CreateDataMine();
    const QString log = env.DataPath() + QStringLiteral("Logs/") + kEth + QStringLiteral(".dat");
    quint64 counter = 1000;
    auto step = [&] {
        counter += 100;
        table.SetCounters(2, counter, 0);
        env.Mine()->Adapters->Tick();
    };
    auto logged = [&] {
        return QFileInfo::exists(log) && !TArchive::ReadRecords(log).empty()
                   ? TArchive::ReadRecords(log).back().In
                   : 0u;
    };
    // A baseline plus one step of 100 logs 100.
    step();
    step();
    ASSERT_EQ(logged(), 100u);
    // No quota section yet, so eth0 has no cap.
    EXPECT_FALSE(env.Mine()->QuotaOf(kEth));
    struct Case {
        const char* what;
        QByteArray extra;
        quint64 loggedAfter;
        bool capped;
    };
    // Each step adds 100. With logging off, the step is not logged and the total stays at 100.
    // Turned on again, it reaches 200, and with the cap removed, 300.
    const Case cases[] = {
        {"logging off", "[performlogs]\n" + kEth.toUtf8() + "=0\n", 100, false},
        {"logging on again, capped", "[quota]\n" + kEth.toUtf8() + "=10000000\n", 200, true},
        {"cap removed", "", 300, false},
    };
    for (const Case& c : cases) {
        // Another process's write: the file alone tells, by its length when it comes within the
        // same instant (the lengths differ from case to case).
        env.WriteFile(QStringLiteral("config.ini"), base + c.extra);
        step();
        EXPECT_EQ(logged(), c.loggedAfter) << c.what;
        EXPECT_EQ(env.Mine()->QuotaOf(kEth).has_value(), c.capped) << c.what;
    }
    // This program's own write.
    ASSERT_TRUE(env.Settings()->WriteBool(QStringLiteral("performlogs"), kEth, false));
    step();
    EXPECT_EQ(logged(), 300u);
}
