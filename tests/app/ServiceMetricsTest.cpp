// The logging service's metrics file, as a real service process: written at the start and at an
// orderly end, replaced whole each time, and never in the way of the logging. No traffic is
// weighed here, so these tests may run beside others.
#include "app/ProgramRun.h"
#include "support/Files.h"
#include "support/MetricsParser.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const QByteArray kKnownSettings = "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nmonthoffset=0\n"
                                  "activeadapter=00-00-00-00-00-99\nautocheck=0\n";
// A log of an adapter this machine does not have: only the metrics file shows it.
const QString kKey = QStringLiteral("00-1A-2B-3C-4D-5E");

ino_t InodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class ServiceMetrics : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        WriteAll(data.path() + QStringLiteral("/config.ini"), kKnownSettings);
        WriteAll(data.path() + QStringLiteral("/Logs/") + kKey + QStringLiteral(".dat"),
                 LogRecord(EncodeDate(QDate::currentDate()), 1500, 500));
    }

    QTemporaryDir data;
};
} // namespace

TEST_F(ServiceMetrics, TheFileIsWrittenAtTheStartAndReplacedAtTheEnd) {
    const QString path = data.path() + QStringLiteral("/textfile/meterlyn.prom");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ProgramRun service(data.path());
    service.Start({QStringLiteral("--service"), QStringLiteral("--metrics-file"), path});
    ASSERT_TRUE(service.WaitFor([&] { return ReadAll(path).endsWith("# EOF\n"); }))
        << service.output.toStdString();
    const QByteArray first = ReadAll(path);
    const ParsedMetrics parsed = ParseMetrics(first);
    ASSERT_TRUE(parsed.ok) << parsed.complaint.toStdString() << "\n" << first.toStdString();
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_today_bytes"), kKey,
                            QStringLiteral("received")),
              1500);
    const ino_t written = InodeOf(path);
    ASSERT_NE(written, 0u);

    ASSERT_TRUE(service.Terminate()) << service.output.toStdString();
    // Another file took its place: a collector reading the old one meanwhile read it whole.
    EXPECT_NE(InodeOf(path), written);
    const QByteArray last = ReadAll(path);
    EXPECT_EQ(last.count("# EOF"), 1) << last.toStdString();
    EXPECT_TRUE(ParseMetrics(last).ok);
    EXPECT_FALSE(service.output.contains(QStringLiteral("could not be written")))
        << service.output.toStdString();

    // The same text the report prints, from the same logs.
    ProgramRun report(data.path());
    report.process.setProcessChannelMode(QProcess::SeparateChannels);
    report.Start({QStringLiteral("--report"), QStringLiteral("--openmetrics")});
    ASSERT_TRUE(report.Finish());
    EXPECT_EQ(report.output.toUtf8(), last);
}

// A folder that is not there: one line on standard error, however often it is tried, and the
// service logs all the same.
TEST_F(ServiceMetrics, AnUnwritablePathIsToldOnceAndTheServiceLogsOn) {
    const QString path = data.path() + QStringLiteral("/no/such/folder/meterlyn.prom");
    ProgramRun service(data.path());
    service.Start({QStringLiteral("--service"), QStringLiteral("--metrics-file"), path});
    // Said once the service has started, the first write tried and the logs taken.
    ASSERT_TRUE(service.WaitForOutput(QStringLiteral("logging service running")))
        << service.output.toStdString();
    EXPECT_TRUE(service.output.contains(QStringLiteral("logging service: logging\n")))
        << service.output.toStdString();
    EXPECT_TRUE(service.output.contains(QStringLiteral("could not be written")))
        << service.output.toStdString();
    // The end tries once more, and says nothing new.
    ASSERT_TRUE(service.Terminate()) << service.output.toStdString();
    EXPECT_EQ(service.output.count(QStringLiteral("could not be written")), 1)
        << service.output.toStdString();
    EXPECT_EQ(service.output.count(path), 1) << service.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}
