/*
 * Checks the usage report, which reads the per-adapter traffic logs in the data folder and turns
 * them into period totals, a seven-day list, a text table and JSON. Each test puts settings and
 * log files into the environment from TwoAdaptersTest and may set its clock. It then calls Read
 * before asking for Adapters, Text, Json or Errors, because those only show what the last Read
 * found. The totals are checked against the data mine's archive items for the same log and moment.
 * One test snapshots the whole data folder to show that reading leaves it as it was.
 */
#include "usage/UsageReport.h"

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "support/TwoAdapters.h"
#include "usage/DataMine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {
// The path is relative to the data folder. The report keys an adapter by the log's file name, so
// Find(report, kEth) finds the adapter read from this file.
const QString kLog = QStringLiteral("Logs/00-1A-2B-3C-4D-5E.dat");

// Yields an empty array when the file cannot be opened, which the size assertion in the totals
// test turns into a plain failure instead of all-zero totals.
QByteArray Fixture() {
    QFile file(TestDataPath(QStringLiteral("usage/00-1A-2B-3C-4D-5E.dat")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives half past the hour, noon by default, so each case falls well inside its day unless a late
// or early hour is asked for.
TDateTime At(int y, int m, int d, int h = 12) {
    return EncodeDateTime(QDateTime(QDate(y, m, d), QTime(h, 30)));
}

// Every file below a folder with its content and time of change.
std::map<QString, std::pair<QByteArray, QDateTime>> Snapshot(const QString& folder) {
    // Folders get the content "<dir>" so a folder that appears or vanishes changes the map. The
    // time of change catches a file rewritten with the same bytes.
    std::map<QString, std::pair<QByteArray, QDateTime>> files;
    // Hidden entries are included, so a dot-file created while reading is caught too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray content =
            QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : "<dir>";
        files[path] = {content, QFileInfo(path).lastModified()};
    }
    return files;
}

// Find returns a pointer into the report's list, valid only while that report lives and is not
// read again. The key must match exactly, letter case included, and nullptr means there is no such
// adapter.
class UsageReportTest : public TwoAdaptersTest {
protected:
    const TAdapterUsage* Find(const TUsageReport& report, const QString& key) {
        for (const TAdapterUsage& usage : report.Adapters())
            if (usage.Key == key)
                return &usage;
        return nullptr;
    }
};
} // namespace

// The report's totals are those the display's data items show for the same log at the same
// moment, whatever the day and the first day of the usage month.
TEST_F(UsageReportTest, TotalsEqualThoseOfTheDisplaysDataItems) {
    // monthOffset is written as the monthoffset setting, and the usage month starts on day offset
    // + 1: offset 14 on 10 April gives a month that began on 15 March.
    struct Case {
        TDateTime now;
        int monthOffset;
    } const cases[] = {
        {At(2026, 12, 11), 0},                              // a Friday
        {At(2026, 12, 7), 0},                               // a Monday: the week holds one day
        {At(2026, 12, 12, 23), 14}, {At(2026, 3, 1, 0), 0}, // the month begins
        {At(2026, 4, 10), 14},                              // the usage month began on 15 March
        {At(2026, 4, 30), 30},  // the usage month of March, 31 March to 30 April
        {At(2026, 1, 1), 0},    // the year begins
        {At(2026, 1, 5), 0},    // a day without a record (left out of the log)
        {At(2025, 12, 30), 30}, // 30 Dec 2025 lies in ISO week 1 of 2026
        {At(2027, 1, 1), 0},    // past the log's end: every total 0
    };
    const QByteArray fixture = Fixture();
    // Guards the fixture itself, so a missing or cut file cannot make every comparison pass with
    // zeros.
    ASSERT_EQ(fixture.size(), 345 * 24);
    // Each row joins a data item name, whose %1 takes In, Out or Both, to the report period it
    // must equal and the unit the item divides by. For example "MB%1Today" with "In" becomes
    // "%Archive:MBInToday%".
    const struct {
        const char* item;
        TUsageFigures TAdapterUsage::*period;
        double unit;
    } periods[] = {
        {"MB%1Today", &TAdapterUsage::Today, 1048576.0},
        {"GB%1ThisWeek", &TAdapterUsage::ThisWeek, 1073741824.0},
        {"GB%1ThisMonth", &TAdapterUsage::ThisMonth, 1073741824.0},
        {"GB%1ThisYear", &TAdapterUsage::ThisYear, 1073741824.0},
    };
    // Every case reopens the settings, rewrites the log and sets the clock, so no case depends on
    // what an earlier one left.
    for (const Case& c : cases) {
        const std::string what = DecodeDateTime(c.now).toString(Qt::ISODate).toStdString() +
                                 " offset " + std::to_string(c.monthOffset);
        OpenSettings("monthoffset=" + QByteArray::number(c.monthOffset) + "\n");
        env.WriteFile(kLog, fixture);
        env.clock.Set(c.now);

        TUsageReport report;
        ASSERT_TRUE(report.Read()) << what;
        const TAdapterUsage* usage = Find(report, kEth);
        ASSERT_NE(usage, nullptr) << what;
        EXPECT_FALSE(usage->Damaged);

        // The mine is made only once this case's settings, log and clock are in place, and it is
        // destroyed at the end of the loop, so no mine lives on into the next case.
        env.CreateDataMine();
        env.Mine()->Accuracy = 14; // every byte shows
        for (const auto& p : periods) {
            // A pointer to member picks Today, ThisWeek, ThisMonth or ThisYear out of the same
            // adapter.
            const TUsageFigures& f = usage->*p.period;
            const struct {
                const char* kind;
                quint64 bytes;
            } kinds[] = {{"In", f.In}, {"Out", f.Out}, {"Both", f.Both()}};
            for (const auto& k : kinds) {
                const QString item = QStringLiteral("%Archive:") +
                                     QString::fromLatin1(p.item).arg(QLatin1String(k.kind)) +
                                     QLatin1Char('%');
                // The item is compared with the byte count divided by the unit, with 14 decimals
                // in the C locale. For example, 1572864 bytes under MB gives 1.50000000000000.
                EXPECT_EQ(env.Mine()->Expand(item),
                          QLocale::c().toString(static_cast<double>(k.bytes) / p.unit, 'f', 14))
                    << what << " " << item.toStdString();
            }
        }
        env.DestroyDataMine();
    }
}

// The records are out of date order, and 4 Dec lies outside the seven days. The list must
// therefore be built by date, with 10, 8, 7 and 6 Dec filled in as 0.
TEST_F(UsageReportTest, TheLastSevenDaysNewestFirstWithZeroForADayWithoutRecord) {
    env.WriteFile(kLog, LogRecord(EncodeDate(QDate(2026, 12, 4)), 1, 1) +
                            LogRecord(EncodeDate(QDate(2026, 12, 5)), 5, 50) +
                            LogRecord(EncodeDate(QDate(2026, 12, 11)), 11, 110) +
                            LogRecord(EncodeDate(QDate(2026, 12, 9)), 9, 90));
    TUsageReport report;
    ASSERT_TRUE(report.Read());
    ASSERT_EQ(report.Adapters().size(), 1u);
    const auto& days = report.Adapters().front().LastDays;
    ASSERT_EQ(days.size(), 7u);
    const quint64 expected[] = {11, 0, 9, 0, 0, 0, 5}; // 11 Dec back to 5 Dec
    for (size_t i = 0; i < days.size(); ++i) {
        // Index 0 is the newest day, and each later index is one day earlier.
        EXPECT_EQ(days[i].Date, QDate(2026, 12, 11).addDays(-static_cast<qint64>(i)));
        EXPECT_EQ(days[i].Figures.In, expected[i]) << i;
        EXPECT_EQ(days[i].Figures.Out, expected[i] * 10) << i;
    }
}

// The setting picks the text's unit: 1572864 bytes is 1.50MB, 1536.00KB or 1572864.00b. An empty
// file gives MB, and a value that is not a number gives the same as no setting.
TEST_F(UsageReportTest, TextFollowsThePreferredUnitUnlessBytesAreAsked) {
    struct Case {
        QByteArray preferredformat;
        QString unit;
        QString today;
    } const cases[] = {
        {"", QStringLiteral("MB"), QStringLiteral("1.50MB")},
        {"preferredformat=1\n", QStringLiteral("KB"), QStringLiteral("1536.00KB")},
        {"preferredformat=0\n", QStringLiteral("b"), QStringLiteral("1572864.00b")},
        {"preferredformat=3\n", QStringLiteral("GB"), QStringLiteral("0.00GB")},
        // Only an edited config.ini holds these: the nearest unit is taken.
        {"preferredformat=9\n", QStringLiteral("TB"), QStringLiteral("0.00TB")},
        {"preferredformat=-4\n", QStringLiteral("b"), QStringLiteral("1572864.00b")},
        {"preferredformat=MB\n", QStringLiteral("MB"), QStringLiteral("1.50MB")},
    };
    env.WriteFile(kLog, LogRecord(EncodeDate(QDate(2026, 12, 11)), 1572864, 524288));
    for (const Case& c : cases) {
        OpenSettings(c.preferredformat);
        TUsageReport report;
        ASSERT_TRUE(report.Read());
        const QString text = report.Text(false);
        EXPECT_TRUE(text.contains(QStringLiteral(", in %1;").arg(c.unit))) << text.toStdString();
        const QStringList lines = text.split(QLatin1Char('\n'));
        const QStringList today = lines.filter(QStringLiteral("Today"));
        ASSERT_EQ(today.size(), 1) << text.toStdString();
        // simplified collapses the column padding, so only the order of label and amounts is
        // checked.
        EXPECT_TRUE(today.front().simplified().startsWith(QStringLiteral("Today ") + c.today))
            << today.front().toStdString();

        // With bytes asked for, the setting is ignored and amounts are whole numbers: 1572864 +
        // 524288 = 2097152.
        const QString bytes = report.Text(true);
        EXPECT_TRUE(bytes.contains(QStringLiteral(", in bytes;")));
        EXPECT_EQ(
            bytes.split(QLatin1Char('\n')).filter(QStringLiteral("Today")).front().simplified(),
            QStringLiteral("Today 1572864 524288 2097152"));
    }
}

// With offset 14 the usage month began on 15 Nov. Since 11 Dec 2026 is a Friday, the week from
// Monday 7 Dec also holds both records, so week, month and year all show 4MB received and 3MB
// sent.
TEST_F(UsageReportTest, TheTextIsATableWithTheInterfacesName) {
    OpenSettings("monthoffset=14\n");
    env.WriteFile(kLog, LogRecord(EncodeDate(QDate(2026, 12, 10)), 1048576, 2097152) +
                            LogRecord(EncodeDate(QDate(2026, 12, 11)), 3 * 1048576, 1048576));
    TUsageReport report;
    ASSERT_TRUE(report.Read());
    const QString text = report.Text(false);
    const QString expected = QStringLiteral("\n"
                                            "eth0 (00-1A-2B-3C-4D-5E)\n"
                                            "                 Received    Sent    Both\n"
                                            "Today              3.00MB  1.00MB  4.00MB\n"
                                            "This week          4.00MB  3.00MB  7.00MB\n"
                                            "This month         4.00MB  3.00MB  7.00MB\n"
                                            "This year          4.00MB  3.00MB  7.00MB\n"
                                            "\n"
                                            "Last 7 days      Received    Sent    Both\n"
                                            "Fri 11 Dec 2026    3.00MB  1.00MB  4.00MB\n"
                                            "Thu 10 Dec 2026    1.00MB  2.00MB  3.00MB\n"
                                            "Wed 9 Dec 2026     0.00MB  0.00MB  0.00MB\n"
                                            "Tue 8 Dec 2026     0.00MB  0.00MB  0.00MB\n"
                                            "Mon 7 Dec 2026     0.00MB  0.00MB  0.00MB\n"
                                            "Sun 6 Dec 2026     0.00MB  0.00MB  0.00MB\n"
                                            "Sat 5 Dec 2026     0.00MB  0.00MB  0.00MB\n");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Usage on ")));
    EXPECT_TRUE(text.contains(QStringLiteral("the usage month begins on day 15.\n")));
    // Only the tail is compared exactly, because the first line depends on the moment of reading
    // and the data path.
    EXPECT_TRUE(text.endsWith(expected)) << text.toStdString();
}

// With offset 4 the month starts on day 5. The empty log of the 00-00-00-00-00-00 key is still
// listed and sorts first, so the eth adapter is at index 1.
TEST_F(UsageReportTest, JsonIsReadByAJsonParser) {
    OpenSettings("preferredformat=3\nmonthoffset=4\n");
    env.WriteFile(kLog, Fixture());
    env.WriteFile(QStringLiteral("Logs/00-00-00-00-00-00.dat"), QByteArray());
    env.clock.Set(At(2026, 12, 11));
    TUsageReport report;
    ASSERT_TRUE(report.Read());
    const TAdapterUsage* usage = Find(report, kEth);
    ASSERT_NE(usage, nullptr);

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(report.Json(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root.value(QStringLiteral("jsonversion")).toInt(), 1);
    // Amounts are whole bytes, whatever unit the log manager shows.
    EXPECT_EQ(root.value(QStringLiteral("unit")).toString(), QStringLiteral("bytes"));
    EXPECT_EQ(root.value(QStringLiteral("monthStartDay")).toInt(), 5);
    const QDateTime time =
        QDateTime::fromString(root.value(QStringLiteral("time")).toString(), Qt::ISODate);
    // The time must carry an explicit UTC offset, not Z and not nothing, and still read back as
    // the local 12:30 set on the clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2026-12-11T12:30:00[+-][0-9]{2}:[0-9]{2}$"))
                    .match(root.value(QStringLiteral("time")).toString())
                    .hasMatch())
        << root.value(QStringLiteral("time")).toString().toStdString();
    EXPECT_EQ(time.toLocalTime(), QDateTime(QDate(2026, 12, 11), QTime(12, 30)));
    EXPECT_FALSE(root.contains(QStringLiteral("errors")));
    const QJsonArray adapters = root.value(QStringLiteral("adapters")).toArray();
    ASSERT_EQ(adapters.size(), 2); // the empty loopback log too
    const QJsonObject eth = adapters.at(1).toObject();
    EXPECT_EQ(eth.value(QStringLiteral("key")).toString(), kEth);
    EXPECT_EQ(eth.value(QStringLiteral("description")).toString(), QStringLiteral("eth0"));
    // A default of true makes a missing "damaged" field fail as well.
    EXPECT_FALSE(eth.value(QStringLiteral("damaged")).toBool(true));
    const QJsonObject month = eth.value(QStringLiteral("thisMonth")).toObject();
    EXPECT_EQ(month.value(QStringLiteral("received")).toInteger(),
              static_cast<qint64>(usage->ThisMonth.In));
    EXPECT_EQ(month.value(QStringLiteral("sent")).toInteger(),
              static_cast<qint64>(usage->ThisMonth.Out));
    EXPECT_EQ(month.value(QStringLiteral("total")).toInteger(),
              static_cast<qint64>(usage->ThisMonth.Both()));
    const QJsonArray days = eth.value(QStringLiteral("lastDays")).toArray();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.at(0).toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2026-12-11"));
    EXPECT_EQ(days.at(6).toObject().value(QStringLiteral("date")).toString(),
              QStringLiteral("2026-12-05"));
    // Ensures the month comparison above is not just 0 equal to 0.
    EXPECT_GT(usage->ThisMonth.In, 0u);
}

// Byte counts are written exactly, up to the largest a log can hold.
TEST_F(UsageReportTest, JsonAmountsAreExactWholeBytes) {
    env.clock.Set(At(2026, 12, 11));
    // huge + 1 is 2^64 - 1, the largest count the total can hold without overflowing.
    const quint64 huge = ~0ull - 1; // a double would print 18446744073709552000
    env.WriteFile(kLog, LogRecord(EncodeDate(QDate(2026, 12, 11)), huge, 1));
    // Every table kind must write the same exact integers.
    for (const TReportTable table :
         {TReportTable::Summary, TReportTable::Days, TReportTable::Months, TReportTable::Top}) {
        TReportOptions options;
        options.Table = table;
        TUsageReport report;
        ASSERT_TRUE(report.Read(options));
        const QByteArray json = report.Json();
        EXPECT_TRUE(json.contains("\"received\": 18446744073709551614")) << json.toStdString();
        EXPECT_TRUE(json.contains("\"total\": 18446744073709551615")) << json.toStdString();
        EXPECT_EQ(
            QJsonDocument::fromJson(json).object().value(QStringLiteral("jsonversion")).toInt(), 1);
    }
}

// Read(key) matches a key in any letter case, but the report gives back the key as the log's file
// name spells it.
TEST_F(UsageReportTest, AnAdapterIsNamedByItsKeyInAnyLetterCase) {
    env.WriteFile(kLog, LogRecord(EncodeDate(QDate(2026, 12, 11)), 1, 2));
    env.WriteFile(QStringLiteral("Logs/00-00-00-00-00-00.dat"),
                  LogRecord(EncodeDate(QDate(2026, 12, 11)), 3, 4));
    for (const QString& key : {kEth, kEth.toLower()}) {
        TUsageReport report;
        ASSERT_TRUE(report.Read(key));
        ASSERT_EQ(report.Adapters().size(), 1u);
        EXPECT_EQ(report.Adapters().front().Key, kEth);
        EXPECT_EQ(report.Adapters().front().Today.Out, 2u);
    }
    TUsageReport report;
    // An unknown key fails the read, leaves no adapters and gives one error that names the key.
    EXPECT_FALSE(report.Read(QStringLiteral("AA-BB-CC-DD-EE-FF")));
    EXPECT_TRUE(report.Adapters().empty());
    ASSERT_EQ(report.Errors().size(), 1);
    EXPECT_TRUE(report.Errors().front().contains(QStringLiteral("AA-BB-CC-DD-EE-FF")));
}

// Reading beside a running instance changes nothing: no log is created or saved, config.ini is
// not written, a damaged log is not reset, and nobody is told anything.
TEST_F(UsageReportTest, ReadingWritesNothing) {
    // The out-of-range format must be handled in memory without rewriting config.ini.
    OpenSettings("preferredformat=17\n");
    env.WriteFile(kLog, Fixture());
    // The second record's NaN date damages this log.
    env.WriteFile(QStringLiteral("Logs/00-1A-2B-3C-4D-60.dat"),
                  LogRecord(EncodeDate(QDate(2026, 12, 1)), 1, 1) + LogRecord(std::nan(""), 2, 2));
    // odd.dat holds bytes that are not the record layout, yet it is still listed as an adapter.
    env.WriteFile(QStringLiteral("Logs/odd.dat"), QByteArray(50, 'x'));
    QDir().mkpath(env.DataPath() + QStringLiteral("Logs/folder.dat"));
    const auto before = Snapshot(env.DataPath());

    TUsageReport report;
    // Reads of all kinds, one of them for a key that does not exist, are repeated on one report
    // before the checks.
    report.Read();
    report.Read(kEth);
    report.Read(QStringLiteral("nothing"));
    EXPECT_TRUE(report.Read());
    report.Text(false);
    report.Json(true);
    // Posted messages are delivered first, so a message queued during reading would show up here.
    DeliverPostedMessages();
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_EQ(Snapshot(env.DataPath()), before);

    const TAdapterUsage* damaged = Find(report, QStringLiteral("00-1A-2B-3C-4D-60"));
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->Damaged);
    EXPECT_TRUE(report.Text(false).contains(QStringLiteral("whose date is not a day")));
    EXPECT_EQ(report.Adapters().size(), 3u); // the folder named like a log is no log

    // No data folder content at all: no Logs folder appears.
    TestEnvironment empty;
    TUsageReport none;
    EXPECT_TRUE(none.Read());
    EXPECT_TRUE(none.Adapters().empty());
    EXPECT_TRUE(none.Text(false).contains(QStringLiteral("No usage logs in ")));
    EXPECT_TRUE(QDir(empty.DataPath()).isEmpty());
}

TEST_F(UsageReportTest, AmountsHaveTwoDecimalsAndTheUnitLabel) {
    // Amounts keep two decimals in fixed form up to 999999999999 and switch to exponent form from
    // 10^12. 2^64 bytes is 16777216 TB, and a unit above 4 or below 0 is taken as TB or bytes.
    struct Case {
        quint64 bytes;
        int unit;
        QString text;
    } const cases[] = {
        {1572864, 2, QStringLiteral("1.50MB")},
        {1572864, 1, QStringLiteral("1536.00KB")},
        {21474837, 3, QStringLiteral("0.02GB")},
        {0, 4, QStringLiteral("0.00TB")},
        {1536, 0, QStringLiteral("1536.00b")},
        {999999999999, 0, QStringLiteral("999999999999.00b")},
        {1000000000000, 0, QStringLiteral("1.00000000000E+12b")},
        {~0ull, 4, QStringLiteral("16777216.00TB")},
        {1536, 7, QStringLiteral("0.00TB")},
        {1536, -1, QStringLiteral("1536.00b")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAmount(c.bytes, c.unit), c.text) << c.bytes << " " << c.unit;
    // The default locale sets the decimal sign, here a comma with no grouping: 1572864 × 2000
    // bytes is 3000 MB.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatAmount(1572864ull * 2000, 2), QStringLiteral("3000,00MB"));
    // The locale is reset because every test runs in one process and later tests expect the C
    // locale.
    QLocale::setDefault(QLocale::c());
}
