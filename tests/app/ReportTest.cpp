/*
 * Runs the report as a user would, through RunToEnd with standard output and standard error kept
 * apart, on temporary data folders whose logs are written by hand. The tests check that a missing
 * data folder stays missing, that unreadable folders and non-regular log files are reported, that
 * every malformed command line exits 2 with the usage text, that adapters resolve by key or
 * interface name, and that each table answers in text and JSON. Standard output is kept as bytes
 * so JSON can be parsed from it directly.
 */
#include "app/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const QString kKey = QStringLiteral("00-1A-2B-3C-4D-5E");

// code is -1 when the report did not end or did not end normally, as RunToEnd gives it.
struct ReportRun {
    int code = -1;
    QByteArray out;
    QString err;
};

// The report run as a user runs it, with standard output and standard error apart.
ReportRun Report(const QString& data, const QStringList& arguments) {
    const EndedRun ended = RunToEnd(data, QStringList{QStringLiteral("--report")} + arguments);
    return {ended.exitCode, ended.out.toUtf8(), ended.err};
}

// Makes the Logs folder first, so the first log written in a fresh data folder still lands.
void WriteLog(const QString& data, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(data + QStringLiteral("/Logs"));
    QFile file(data + QStringLiteral("/Logs/") + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray TodayRecord(quint64 in, quint64 out) {
    return LogRecord(EncodeDate(QDate::currentDate()), in, out);
}
} // namespace

// A report only reads: a data folder that is not there (a typing error) is not made.
TEST(Report, AMissingDataFolderIsNotCreated) {
    // The folder under root is never made, so every run points at a path that does not exist; each
    // of the four argument lists must exit 0 and leave it absent.
    QTemporaryDir root;
    const QString data = root.path() + QStringLiteral("/typo");
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("--json")},
          QStringList{QStringLiteral("--list")}, QStringList{QStringLiteral("--days")}}) {
        const ReportRun run = Report(data, arguments);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(data)) << arguments.join(' ').toStdString();
    }
}

// A Logs folder that cannot be read is an error with the system's reason; a log that is not a
// regular file is told, not passed over in silence.
TEST(Report, WhatCannotBeReadIsTold) {
    QTemporaryDir data;
    {
        // A plain file named Logs makes opening it as a folder fail with the system's "Not a
        // directory", and the report then exits 1 without claiming there are no logs.
        QFile logs(data.path() + QStringLiteral("/Logs"));
        ASSERT_TRUE(logs.open(QIODevice::WriteOnly)); // a file where the folder belongs
    }
    ReportRun run = Report(data.path(), {});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Not a directory"))) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("No usage logs"));

    QTemporaryDir other;
    WriteLog(other.path(), kKey + QStringLiteral(".dat"), TodayRecord(1, 2));
    // A FIFO named like a log sits beside a real one; the report must name it on standard error
    // yet still exit 0 and report the real log.
    ASSERT_EQ(::mkfifo(QFile::encodeName(other.path() + QStringLiteral("/Logs/AA.dat")).constData(),
                       0600),
              0);
    run = Report(other.path(), {});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("AA.dat is not a regular file")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(kKey.toUtf8()));
}

TEST(Report, AWrongCommandLineExitsWithTwo) {
    QTemporaryDir data;
    // Each line is wrong in one way: month 13, a dotted date, --end with no date, 30 February, two
    // tables at once, zero days, two output formats, a begin after its end. Every one must exit 2,
    // print the usage on standard error and nothing on standard output.
    for (const QStringList& arguments : {
             QStringList{QStringLiteral("--days"), QStringLiteral("--begin"),
                         QStringLiteral("2026-13-01")},
             QStringList{QStringLiteral("--begin"), QStringLiteral("1.12.2026")},
             QStringList{QStringLiteral("--end")},
             QStringList{QStringLiteral("--hours"), QStringLiteral("2026-02-30")},
             QStringList{QStringLiteral("--days"), QStringLiteral("--months")},
             QStringList{QStringLiteral("--days"), QStringLiteral("0")},
             QStringList{QStringLiteral("--json"), QStringLiteral("--oneline")},
             QStringList{QStringLiteral("--begin"), QStringLiteral("2026-12-02"),
                         QStringLiteral("--end"), QStringLiteral("2026-12-01")},
         }) {
        const ReportRun run = Report(data.path(), arguments);
        EXPECT_EQ(run.code, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("usage: meterlyn --report")))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// An adapter is named by its interface name or its key, in any letter case; an unknown one
// lists those there are.
TEST(Report, AnUnknownAdapterListsTheKnownOnes) {
    QTemporaryDir data;
    WriteLog(data.path(), kKey + QStringLiteral(".dat"), TodayRecord(1, 2));
    // The key is given in lower case; --oneline with --bytes gives 17 fields split by ';', where
    // fields 4, 5 and 6 are today's 1 in, 2 out and their total 3.
    ReportRun run = Report(data.path(), {QStringLiteral("--adapter"), kKey.toLower(),
                                         QStringLiteral("--oneline"), QStringLiteral("--bytes")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList fields = QString::fromUtf8(run.out).trimmed().split(QLatin1Char(';'));
    ASSERT_EQ(fields.size(), 17) << run.out.toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("1"));
    EXPECT_EQ(fields[2], kKey);
    EXPECT_EQ(fields[3], QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(fields[4], QStringLiteral("1"));
    EXPECT_EQ(fields[5], QStringLiteral("2"));
    EXPECT_EQ(fields[6], QStringLiteral("3"));
    EXPECT_EQ(fields[16], QStringLiteral("3"));

    // "lo" is on every machine, and is found by its name in any letter case.
    WriteLog(data.path(), QStringLiteral("00-00-00-00-00-00.dat"), TodayRecord(5, 5));
    run = Report(data.path(),
                 {QStringLiteral("--adapter"), QStringLiteral("LO"), QStringLiteral("--json")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const QJsonArray adapters =
        QJsonDocument::fromJson(run.out).object().value(QStringLiteral("adapters")).toArray();
    ASSERT_EQ(adapters.size(), 1) << run.out.toStdString();
    EXPECT_EQ(adapters.at(0).toObject().value(QStringLiteral("key")).toString(),
              QStringLiteral("00-00-00-00-00-00"));

    // An unknown name exits 1 and lists each known adapter, a logged key alone and lo with its key
    // in parentheses.
    run = Report(data.path(), {QStringLiteral("--adapter"), QStringLiteral("nosuch0")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nosuch0"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(kKey)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("lo (00-00-00-00-00-00)")))
        << run.err.toStdString();
}

// Every table, as text and as JSON, from one log.
TEST(Report, EveryTableAnswers) {
    QTemporaryDir data;
    const QDate today = QDate::currentDate();
    // Records 40 days ago (4000 in, 40 out), yesterday (100, 10) and today (1, 1): 4101 received
    // in all, and 4040 is the largest day.
    WriteLog(data.path(), kKey + QStringLiteral(".dat"),
             LogRecord(EncodeDate(today.addDays(-40)), 4000, 40) +
                 LogRecord(EncodeDate(today.addDays(-1)), 100, 10) + TodayRecord(1, 1));
    struct Case {
        QStringList arguments;
        const char* text;   // a part of the text
        const char* member; // the JSON member holding the table
    } const cases[] = {
        {{QStringLiteral("--hours")}, "Hour", "hours"},
        {{QStringLiteral("--days"), QStringLiteral("3")}, "Day", "days"},
        {{QStringLiteral("--months")}, "Usage month", "months"},
        {{QStringLiteral("--years")}, "Year", "years"},
        {{QStringLiteral("--top"), QStringLiteral("2")}, "Largest days", "top"},
        {{QStringLiteral("--begin"), today.addDays(-40).toString(Qt::ISODate)}, "Range", "range"},
    };
    // Each table runs twice, in text with --bytes and as JSON, where the first adapter's object
    // must hold the table's member.
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        ReportRun run = Report(data.path(), c.arguments + QStringList{QStringLiteral("--bytes")});
        EXPECT_EQ(run.code, 0) << what << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(c.text)) << what << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("Average rate")) << what << run.out.toStdString();
        run = Report(data.path(), c.arguments + QStringList{QStringLiteral("--json")});
        EXPECT_EQ(run.code, 0) << what << run.err.toStdString();
        const QJsonObject adapter = QJsonDocument::fromJson(run.out)
                                        .object()
                                        .value(QStringLiteral("adapters"))
                                        .toArray()
                                        .at(0)
                                        .toObject();
        EXPECT_TRUE(adapter.contains(QLatin1String(c.member))) << what << run.out.toStdString();
    }
    // With --top 1 only the largest day remains: 4000 + 40 = 4040, dated 40 days ago.
    const ReportRun top = Report(
        data.path(), {QStringLiteral("--top"), QStringLiteral("1"), QStringLiteral("--json")});
    const QJsonArray rows = QJsonDocument::fromJson(top.out)
                                .object()
                                .value(QStringLiteral("adapters"))
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(QStringLiteral("top"))
                                .toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("total")).toInteger(), 4040);
    EXPECT_EQ(rows.at(0).toObject().value(QStringLiteral("period")).toString(),
              today.addDays(-40).toString(Qt::ISODate));

    // The line holding the key, with runs of spaces collapsed, gives "-" in the interface column
    // (the metrics below give this key an empty interface label), then the key, "yes", and the
    // first and last dates logged.
    const ReportRun list = Report(data.path(), {QStringLiteral("--list")});
    EXPECT_EQ(list.code, 0);
    const QStringList line = QString::fromUtf8(list.out)
                                 .split(QLatin1Char('\n'))
                                 .filter(kKey)
                                 .value(0)
                                 .simplified()
                                 .split(QLatin1Char(' '));
    EXPECT_EQ(line,
              (QStringList{QStringLiteral("-"), kKey, QStringLiteral("yes"),
                           today.addDays(-40).toString(Qt::ISODate), today.toString(Qt::ISODate)}))
        << list.out.toStdString();
    // lo has no log in this folder, yet the list still names it.
    EXPECT_TRUE(list.out.contains("lo")) << list.out.toStdString();

    // The received counter sums every record, 4000 + 100 + 1 = 4101, and the text ends with the "#
    // EOF" line.
    const ReportRun metrics = Report(data.path(), {QStringLiteral("--openmetrics")});
    EXPECT_EQ(metrics.code, 0);
    EXPECT_TRUE(metrics.out.contains("meterlyn_transferred_bytes_total{interface=\"\",key=\"" +
                                     kKey.toUtf8() + "\",direction=\"received\"} 4101\n"))
        << metrics.out.toStdString();
    EXPECT_TRUE(metrics.out.endsWith("# EOF\n"));
}
