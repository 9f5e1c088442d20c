#include "usage/MetricsFile.h"

#include "support/MetricsParser.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("00-1A-2B-3C-4D-5E");

class MetricsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.rows = {ScriptedInterfaceTable::Row(2, QStringLiteral("eth0"), 0x5E)};
        // Today (the environment's 11 Dec 2026) and a day before it.
        env.WriteFile(QStringLiteral("Logs/") + kKey + QStringLiteral(".dat"),
                      LogRecord(EncodeDate(QDate(2026, 12, 10)), 7000, 70) +
                          LogRecord(EncodeDate(QDate(2026, 12, 11)), 1500, 500));
    }
    QString PathOf(const QString& name) const { return env.DataPath() + name; }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};
} // namespace

// The figures come from the logs on disk, named after this machine's interface, in a text a
// parser of the format reads.
TEST_F(MetricsFileTest, HoldsTheLogsFiguresInTheFormat) {
    TMetricsFile metrics(PathOf(QStringLiteral("meterlyn.prom")));
    ASSERT_TRUE(metrics.Write());
    const QByteArray text = env.ReadFile(QStringLiteral("meterlyn.prom"));
    EXPECT_TRUE(text.contains("meterlyn_today_bytes{interface=\"eth0\",key=\"" + kKey.toUtf8() +
                              "\",direction=\"received\"} 1500\n"))
        << text.toStdString();
    const ParsedMetrics parsed = ParseMetrics(text);
    ASSERT_TRUE(parsed.ok) << parsed.complaint.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_transferred_bytes_total"),
                            kKey, QStringLiteral("received")),
              8500);
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_usage_month_bytes"), kKey,
                            QStringLiteral("sent")),
              570);
}

// Written at the first step, then only once a minute of ticks has passed, whatever the number
// of steps between; each write replaces the file with the figures of that moment.
TEST_F(MetricsFileTest, AStepWritesOnceAMinute) {
    const QString path = PathOf(QStringLiteral("meterlyn.prom"));
    TMetricsFile metrics(path);
    env.clock.SetTickCount(5000);
    EXPECT_EQ(metrics.MsUntilDue(), 0);
    metrics.Step();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(metrics.MsUntilDue(), TMetricsFile::kEveryMs);

    QFile::remove(path);
    for (const qint64 tick : {5000, 6000, 30000, 64999}) {
        env.clock.SetTickCount(tick);
        metrics.Step();
        EXPECT_FALSE(QFileInfo::exists(path)) << "written early at tick " << tick;
    }
    EXPECT_EQ(metrics.MsUntilDue(), 1);

    env.WriteFile(QStringLiteral("Logs/") + kKey + QStringLiteral(".dat"),
                  LogRecord(EncodeDate(QDate(2026, 12, 11)), 2500, 0));
    env.clock.SetTickCount(65000);
    metrics.Step();
    const QByteArray text = env.ReadFile(QStringLiteral("meterlyn.prom"));
    EXPECT_TRUE(text.contains("direction=\"received\"} 2500\n")) << text.toStdString();
    EXPECT_EQ(text.count("# EOF"), 1);
    EXPECT_EQ(metrics.MsUntilDue(), TMetricsFile::kEveryMs);
}

// A path that cannot be written leaves the old file (or none) and is tried again at the next
// step; a link at the path is replaced, its target never written.
TEST_F(MetricsFileTest, AnUnwritablePathIsTriedAgainAndALinkIsNotFollowed) {
    const QString missing = PathOf(QStringLiteral("later/meterlyn.prom"));
    TMetricsFile metrics(missing);
    EXPECT_FALSE(metrics.Write());
    EXPECT_FALSE(metrics.Write());
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("later"))));
    env.clock.SetTickCount(TMetricsFile::kEveryMs);
    metrics.Step();
    EXPECT_TRUE(QFileInfo::exists(missing));

    env.WriteFile(QStringLiteral("target"), "keep");
    const QString link = PathOf(QStringLiteral("linked.prom"));
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("target")), link));
    TMetricsFile linked(link);
    ASSERT_TRUE(linked.Write());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(env.ReadFile(QStringLiteral("target")), QByteArray("keep"));
}
