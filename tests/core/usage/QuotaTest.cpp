/*
 * Tests quota caps kept in the [quota] section of the settings, the month projection and day
 * budget worked out by QuotaStatus, %Quota:...% items expanded by a TDataMine, and the warnings
 * QuotaWatch sends. The fixture writes config.ini, opens the settings and only then creates the
 * data mine, so the mine sees the cap. The test clock is set before each LogTraffic, which dates
 * the traffic. RecordingNotifications installs itself as the global notifications and collects
 * each text.
 */
#include "usage/Quota.h"
#include "config/SettingsFile.h"
#include "seams/Notifications.h"
#include "usage/DataMine.h"
#include "usage/QuotaWatch.h"

#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// One GiB, 1073741824 bytes; the caps in the configs are written as multiples of it.
constexpr quint64 kGiB = quint64(1) << 30;
const QString kKey = QStringLiteral("00-1A-2B-3C-4D-5E");

// Installed on construction and removed on destruction, so warnings reach it only while it lives.
class RecordingNotifications final : public INotifications {
public:
    RecordingNotifications() { SetNotifications(this); }
    ~RecordingNotifications() override { SetNotifications(nullptr); }
    void Notify(const QString& title, const QString& text) override {
        EXPECT_FALSE(title.isEmpty());
        texts << text;
    }
    QStringList texts;
};

// The hour defaults to noon, so a date always falls on a full day.
TDateTime At(int year, int month, int day, int hour = 12) {
    return EncodeDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

// The date as the default locale writes it short; the fixture sets the C locale, so the form does
// not depend on the machine.
QString ShortDate(const QDate& day) {
    return QLocale().toString(day, QLocale::ShortFormat);
}

// Marks both log migrations done, makes kKey the active adapter and sets the month offset; the
// quota lines follow under [quota].
QByteArray Config(const QByteArray& quota, int monthOffset = 0) {
    return "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-1A-2B-3C-4D-5E\n"
           "monthoffset=" +
           QByteArray::number(monthOffset) + "\n[quota]\n" + quota;
}

// A data folder with one watched adapter whose cap the test writes.
class QuotaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Numbers such as "28.00" and dates are then formatted the same everywhere; TearDown
        // restores the system locale.
        QLocale::setDefault(QLocale::c());
        table.rows = {ScriptedInterfaceTable::Row(2, QStringLiteral("eth0"), 0x5E, 0, 0, 1000)};
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    // The config is written, the settings are opened and the mine is created, in that order.
    TDataMine& Start(const QByteArray& quota, int monthOffset = 0) {
        env.WriteFile(QStringLiteral("config.ini"), Config(quota, monthOffset));
        env.OpenSettingsFile();
        return env.CreateDataMine();
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
    RecordingNotifications notices;
};
} // namespace

TEST(Quota, SettingsAreReadWithTheirDefaultsKeptForBadValues) {
    struct Case {
        const char* config;
        quint64 limit;
        quint64 day;
        int count;
        std::vector<int> thresholds;
    };
    // Empty settings give limit 0, day limit 0, count 2 and thresholds 80, 90 and 100. Count reads
    // "IN" as 0 and "out" as 1, ignoring case. A bad value keeps that one setting's default, and
    // one bad threshold keeps the whole default list. Hex such as 0x10 is not read.
    const std::vector<Case> cases = {
        {"", 0, 0, 2, {80, 90, 100}},
        {"K=53687091200\n", 53687091200ull, 0, 2, {80, 90, 100}},
        {"K=100\nK.day=10\nK.count=IN\nK.thresholds=50, 75\n", 100, 10, 0, {50, 75}},
        {"K=100\nK.count=out\n", 100, 0, 1, {80, 90, 100}},
        // Bad values: the default stays.
        {"K=-5\nK.day=lots\nK.count=sideways\nK.thresholds=80,x\n", 0, 0, 2, {80, 90, 100}},
        {"K=0x10\nK.thresholds=\n", 0, 0, 2, {80, 90, 100}},
        // Kept to range, sorted, each once.
        {"K=99999999999999999999999\nK.thresholds=100,0,100,5000\n",
         TQuota::kMaxLimit,
         0,
         2,
         {1, 100, TQuota::kMaxThreshold}},
        {"K=1\nK.thresholds=1,2,3,4,5,6,7,8,9,10,11\n", 1, 0, 2, {80, 90, 100}},
    };
    // An overlong limit becomes kMaxLimit. Thresholds are clamped, so 0 becomes 1 and 5000 becomes
    // kMaxThreshold, and they are sorted with duplicates dropped. Eleven thresholds are too many
    // and keep the defaults.
    for (const Case& c : cases) {
        TestEnvironment env;
        env.WriteFile(QStringLiteral("config.ini"), QByteArray("[quota]\n") + c.config);
        const TSettingsFile& settings = env.OpenSettingsFile();
        const TQuota quota = ReadQuota(settings, QStringLiteral("K"));
        EXPECT_EQ(quota.Limit, c.limit) << c.config;
        EXPECT_EQ(quota.DayLimit, c.day) << c.config;
        EXPECT_EQ(quota.Count, c.count) << c.config;
        EXPECT_EQ(quota.Thresholds, c.thresholds) << c.config;
    }
}

// The config holds a day limit and a K.told entry for K, and a cap for a second adapter L.
TEST(Quota, WritingKeepsWhatTheWarningsRememberAndNoLimitRemovesTheCap) {
    TestEnvironment env;
    env.WriteFile(QStringLiteral("config.ini"),
                  "[quota]\nK=5\nK.day=3\nK.told=2027-02-01;5;80;0\nL=7\n");
    TSettingsFile& settings = env.OpenSettingsFile();
    TQuota quota;
    quota.Limit = 9;
    quota.Count = 1;
    quota.Thresholds = {50};
    ASSERT_TRUE(WriteQuota(settings, QStringLiteral("K"), quota));
    EXPECT_EQ(ReadQuota(settings, QStringLiteral("K")), quota);
    // A day limit of 0 is removed rather than written.
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("quota"), QStringLiteral("K.day")));
    // K.told, which the warnings use to remember what was told, survives the rewrite.
    EXPECT_TRUE(settings.ValueExists(QStringLiteral("quota"), QStringLiteral("K.told")));
    EXPECT_EQ(CappedAdapters(settings), (QStringList{"K", "L"}));
    // A default TQuota has limit 0, which removes K from the capped adapters.
    ASSERT_TRUE(WriteQuota(settings, QStringLiteral("K"), TQuota{}));
    EXPECT_EQ(CappedAdapters(settings), (QStringList{"L"}));
}

TEST(Quota, ProjectionAndDayBudgetAtKnownPointsOfTheMonth) {
    struct Case {
        int monthOffset;
        QDate day;
        QDate first, last;
        int daysLeft;
        // The projection is the use divided by the days passed, today counted whole, times the
        // month's days. On 21 February with offset 14, 7 GiB over the 7 days since the 15th gives
        // 1 GiB a day, times 28 days = 28 GiB.
        double projected; // GiB, with 7 GiB used
        // The budget is what is left divided by the days left, today included; on 21 February that
        // is 21 GiB over 22 days.
        double budget;    // GiB, with 7 GiB used of 28
    };
    const std::vector<Case> cases = {
        // The usage month of February with the month beginning on the 15th: 28 days.
        {14, {2027, 2, 15}, {2027, 2, 15}, {2027, 3, 14}, 28, 7 * 28.0, 21 / 28.0},
        {14, {2027, 2, 21}, {2027, 2, 15}, {2027, 3, 14}, 22, 7 * 28.0 / 7, 21 / 22.0},
        {14, {2027, 3, 14}, {2027, 2, 15}, {2027, 3, 14}, 1, 7.0, 21.0},
        {14, {2027, 3, 15}, {2027, 3, 15}, {2027, 4, 14}, 31, 7 * 31.0, 21 / 31.0},
        // Calendar months: February 2027 has 28 days, February 2028 29.
        {0, {2027, 2, 14}, {2027, 2, 1}, {2027, 2, 28}, 15, 7 * 2.0, 21 / 15.0},
        {0, {2028, 2, 28}, {2028, 2, 1}, {2028, 2, 29}, 2, 7 * 29.0 / 28, 21 / 2.0},
        // A plain shift of 30 days: March's usage month runs to 30 April.
        {30, {2027, 4, 30}, {2027, 3, 31}, {2027, 4, 30}, 1, 7.0, 21.0},
    };
    TQuota quota;
    quota.Limit = 28 * kGiB;
    for (const Case& c : cases) {
        const TQuotaStatus s = QuotaStatus(
            quota, 7 * kGiB, kGiB, EncodeDateTime(QDateTime(c.day, QTime(23, 0))), c.monthOffset);
        const QString at = c.day.toString(Qt::ISODate) + QStringLiteral(" offset ") +
                           QString::number(c.monthOffset);
        EXPECT_EQ(s.Month.First, c.first) << at.toStdString();
        EXPECT_EQ(s.Month.Last, c.last) << at.toStdString();
        EXPECT_EQ(s.DaysLeft, c.daysLeft) << at.toStdString();
        EXPECT_NEAR(s.Projected / kGiB, c.projected, 1e-9) << at.toStdString();
        EXPECT_NEAR(s.DayBudget / kGiB, c.budget, 1e-9) << at.toStdString();
        // Left is 28 - 7 = 21 GiB and Percent is 25 on every day.
        EXPECT_EQ(s.Left, 21 * kGiB);
        EXPECT_DOUBLE_EQ(s.Percent, 25.0);
    }
    // Past the limit nothing is left, and the budget is 0.
    const TQuotaStatus over = QuotaStatus(quota, 30 * kGiB, 0, At(2027, 2, 10), 0);
    EXPECT_EQ(over.Left, 0u);
    EXPECT_EQ(over.DayBudget, 0.0);
}

TEST_F(QuotaFixture, ItemsAtEveryUnitAndNAWithoutACapOrAWatchedAdapter) {
    env.clock.Set(At(2027, 2, 21));
    // The cap is 30064771072 bytes, which is 28 GiB. It counts received bytes only, and the usage
    // month begins on the 15th.
    TDataMine& mine = Start("00-1A-2B-3C-4D-5E=30064771072\n"
                            "00-1A-2B-3C-4D-5E.count=in\n",
                            14);
    // 7 GiB received and 1 GiB sent since 15 February: only what comes in counts.
    env.clock.Set(At(2027, 2, 16));
    mine.LogTraffic(kKey, 3 * kGiB, kGiB);
    env.clock.Set(At(2027, 2, 21));
    // The month from 15 February now holds 3 + 4 = 7 GiB received; the 1 GiB sent is left out.
    mine.LogTraffic(kKey, 4 * kGiB, 0);
    struct Case {
        const char* item;
        const char* value;
    };
    // The limit is 28 GiB, which is 28672 MB and 29360128 KB. The day budget is 21 × 1024 / 22 =
    // 977.45 MB. The last case finds the item in lower case.
    const std::vector<Case> cases = {
        {"%Quota:GBLimit%", "28.00"},
        {"%Quota:MBLimit%", "28672.00"},
        {"%Quota:KBLimit%", "29360128.00"},
        {"%Quota:BLimit%", "30064771072.00"},
        {"%Quota:GBUsed%", "7.00"},
        {"%Quota:GBLeft%", "21.00"},
        {"%Quota:Percent%", "25.00"},
        {"%Quota:GBProjected%", "28.00"},  // 7 GiB in 7 of 28 days
        {"%Quota:MBDayBudget%", "977.45"}, // 21 GiB over 22 days
        {"%Quota:DaysLeft%", "22"},
        {"%quota:gbused%", "7.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mine.Expand(QString::fromLatin1(c.item)), QString::fromLatin1(c.value)) << c.item;
    // Accuracy sets the decimals of the figures; 0 gives whole numbers, and it is set back to 2
    // afterwards.
    mine.Accuracy = 0;
    EXPECT_EQ(mine.Expand(QStringLiteral("%Quota:GBUsed% of %Quota:GBLimit%")),
              QStringLiteral("7 of 28"));
    mine.Accuracy = 2;

    // No cap for the watched adapter: every figure is N/A.
    mine.SelectAdapter(QStringLiteral("00-1A-2B-3C-4D-5E"));
    TQuota none;
    // Writing a quota with limit 0 removes the cap of the watched adapter.
    EXPECT_TRUE(WriteQuota(*env.Settings(), kKey, none));
    EXPECT_EQ(mine.Expand(QStringLiteral("%Quota:MBLeft% MB")), QStringLiteral("N/A MB"));
    EXPECT_EQ(mine.Expand(QStringLiteral("%Quota:DaysLeft%")), QStringLiteral("N/A"));
    // No watched adapter: N/A too, even for a name the catalogue does not hold.
    mine.SelectAdapter(QString());
    // Any %Quota: name, even one the catalogue lacks, gives N/A when no adapter is watched.
    EXPECT_EQ(mine.Expand(QStringLiteral("%Quota:Percent%|%Quota:Nonsense%")),
              QStringLiteral("N/A|N/A"));
}

// A month of traffic against a 10 GiB cap: each threshold is told once, a restart tells nothing
// again, and the next month, or a raised limit, lets the warnings come again.
TEST_F(QuotaFixture, EachThresholdWarnsOncePerPeriodAcrossRestarts) {
    env.clock.Set(At(2027, 3, 1));
    // The cap is 10 GiB; the usage month is the calendar month, 1 to 31 March.
    TDataMine* mine = &Start("00-1A-2B-3C-4D-5E=10737418240\n");
    const quint64 step = kGiB / 2;
    // The 1st: 7.5 GiB in one day would project far over the cap.
    for (int i = 0; i < 15; ++i)
        mine->LogTraffic(kKey, step, 0);
    // After 15 half-GiB steps, 7.5 GiB on day one projects to 7.5 × 31 GiB. Only one notice
    // follows: the projection is told once, and 75 % has passed no threshold.
    ASSERT_EQ(notices.texts.size(), 1);
    EXPECT_TRUE(notices.texts[0].contains(QStringLiteral("at this rate")))
        << notices.texts[0].toStdString();
    EXPECT_TRUE(notices.texts[0].contains(ShortDate({2027, 3, 31})))
        << notices.texts[0].toStdString();

    env.clock.Set(At(2027, 3, 20));
    // Exactly 80 % counts as passing the 80 % threshold.
    mine->LogTraffic(kKey, step, 0); // 8 GiB: 80 %
    ASSERT_EQ(notices.texts.size(), 2);
    // The text gives the percent, the used bytes and the limit in GB with two decimals, and the
    // interface name.
    EXPECT_TRUE(notices.texts[1].contains(QStringLiteral("(80 %)")))
        << notices.texts[1].toStdString();
    EXPECT_TRUE(notices.texts[1].contains(QStringLiteral("8.00 GB")))
        << notices.texts[1].toStdString();
    EXPECT_TRUE(notices.texts[1].contains(QStringLiteral("10.00 GB")))
        << notices.texts[1].toStdString();
    EXPECT_TRUE(notices.texts[1].contains(QStringLiteral("eth0")))
        << notices.texts[1].toStdString();
    // One more byte, still between thresholds, tells nothing.
    mine->LogTraffic(kKey, 1, 0);
    EXPECT_EQ(notices.texts.size(), 2);

    // A restart between thresholds tells nothing again.
    env.DestroyDataMine();
    env.OpenSettingsFile();
    mine = &env.CreateDataMine();
    mine->LogTraffic(kKey, 1, 0);
    // CheckAll sends nothing right after the restart.
    EXPECT_EQ(mine->QuotaWatch->CheckAll(*env.Settings()), 0);
    EXPECT_EQ(notices.texts.size(), 2);

    mine->LogTraffic(kKey, step, 0); // 8.5 GiB
    EXPECT_EQ(notices.texts.size(), 2);
    mine->LogTraffic(kKey, step, 0); // 9 GiB: 90 %
    ASSERT_EQ(notices.texts.size(), 3);
    EXPECT_TRUE(notices.texts[2].contains(QStringLiteral("(90 %)")));
    // Two half steps at once raise the use from 9 to 10 GiB and reach 100 %.
    mine->LogTraffic(kKey, 2 * step, 0); // 10 GiB: 100 %
    ASSERT_EQ(notices.texts.size(), 4);
    EXPECT_TRUE(notices.texts[3].contains(QStringLiteral("(100 %)")));
    // Past 100 %, at 11 GiB, no further warning comes.
    mine->LogTraffic(kKey, 2 * step, 0);
    EXPECT_EQ(notices.texts.size(), 4);

    // A raised limit re-arms: at 11 of 20 GiB nothing is passed yet, at 16 the 80 % is, and
    // the projection may be told again.
    TQuota raised = ReadQuota(*env.Settings(), kKey);
    raised.Limit = 20 * kGiB;
    EXPECT_TRUE(WriteQuota(*env.Settings(), kKey, raised));
    // At 11 GiB of the new 20 GiB, 55 % passes no threshold.
    mine->LogTraffic(kKey, 1, 0);
    EXPECT_EQ(notices.texts.size(), 4);
    mine->LogTraffic(kKey, 5 * kGiB, 0);
    // At 16 GiB, 80 % is passed, and 16 GiB over 20 days projects to 24.8 GiB over 31, past the
    // cap. The threshold notice comes first, then the projection.
    ASSERT_EQ(notices.texts.size(), 6);
    EXPECT_TRUE(notices.texts[4].contains(QStringLiteral("(80 %)")));
    EXPECT_TRUE(notices.texts[5].contains(QStringLiteral("at this rate")));

    // The next usage month starts afresh: 90 % of it at once tells the highest threshold only.
    env.clock.Set(At(2027, 4, 25));
    // April's month runs 1 to 30 April. 18 GiB of 20 is 90 %, so 90 % is told but 80 % is not, and
    // 18 GiB in 25 days projects to 21.6 GiB.
    mine->LogTraffic(kKey, 18 * kGiB, 0);
    ASSERT_EQ(notices.texts.size(), 8);
    EXPECT_TRUE(notices.texts[6].contains(QStringLiteral("(90 %)")))
        << notices.texts[6].toStdString();
    EXPECT_TRUE(notices.texts[6].contains(ShortDate({2027, 4, 30})))
        << notices.texts[6].toStdString();
    EXPECT_TRUE(notices.texts[7].contains(QStringLiteral("at this rate")));
}

TEST_F(QuotaFixture, ADailyLimitWarnsOncePerDay) {
    env.clock.Set(At(2027, 5, 3));
    // The month cap is 1 TiB, the day limit 1 GiB, and only the 100 % threshold is set.
    TDataMine& mine = Start("00-1A-2B-3C-4D-5E=1099511627776\n"
                            "00-1A-2B-3C-4D-5E.day=1073741824\n"
                            "00-1A-2B-3C-4D-5E.thresholds=100\n");
    // Half a GiB each way makes 1 GiB today, so bytes sent count toward the day limit, and the
    // month stays far below its cap.
    mine.LogTraffic(kKey, kGiB / 2, kGiB / 2);
    ASSERT_EQ(notices.texts.size(), 1);
    EXPECT_TRUE(notices.texts[0].contains(QStringLiteral("today")))
        << notices.texts[0].toStdString();
    // More traffic on the same day tells nothing again.
    mine.LogTraffic(kKey, kGiB, 0);
    EXPECT_EQ(notices.texts.size(), 1);
    env.clock.Set(At(2027, 5, 4));
    // A new day lets the day warning come once more.
    mine.LogTraffic(kKey, kGiB, 0);
    EXPECT_EQ(notices.texts.size(), 2);
}
