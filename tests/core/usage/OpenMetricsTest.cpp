/*
 * Builds per-adapter figures with MetricsOf from day records and a moment, renders them with
 * OpenMetricsText, and checks the result with the test parser of the format. The checks cover the
 * totals, today's and the usage month's figures, the created time, label escaping and the unit.
 * MetricsSample picks one parsed sample by metric name, key and direction.
 */
#include "usage/OpenMetrics.h"

#include "support/MetricsParser.h"
#include "support/TestSupport.h"
#include "usage/Archive.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(OpenMetrics, TheTextIsReadByAParserOfTheFormat) {
    const TDateTime now = EncodeDateTime(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
    // The expected totals are received 1000 + 20 + 3 = 1023 and sent 100 + 2 + 4 = 106. With the
    // last argument 0, the usage month of 11 December is the calendar month, so it holds 20 + 3 =
    // 23 received.
    const std::vector<TUsageRecord> days = {{EncodeDate(QDate(2026, 11, 30)), 1000, 100},
                                            {EncodeDate(QDate(2026, 12, 10)), 20, 2},
                                            {EncodeDate(QDate(2026, 12, 11)), 3, 4}};
    // The second adapter has no records, so all its figures are zero; its key holds a quote and
    // its interface a backslash and a newline.
    std::vector<TMetricsAdapter> adapters = {
        MetricsOf(QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("eth0"), days, now, 0),
        // Label values that must be escaped, and a log without records.
        MetricsOf(QStringLiteral("00-00-00-00-00-00-tun\"0"), QStringLiteral("a\\b\nc"), {}, now,
                  0),
    };
    const QByteArray text = OpenMetricsText(adapters);
    EXPECT_TRUE(text.endsWith("# EOF\n"));
    const ParsedMetrics parsed = ParseMetrics(text);
    ASSERT_TRUE(parsed.ok) << parsed.complaint.toStdString() << "\n" << text.toStdString();
    const QString eth = QStringLiteral("00-1A-2B-3C-4D-5E");
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_transferred_bytes_total"), eth,
                            QStringLiteral("received")),
              1023);
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_transferred_bytes_total"), eth,
                            QStringLiteral("sent")),
              106);
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_today_bytes"), eth,
                            QStringLiteral("sent")),
              4);
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_usage_month_bytes"), eth,
                            QStringLiteral("received")),
              23);
    // The created time is the first record's day at local midnight, in seconds since the epoch.
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_transferred_bytes_created"),
                            eth, QStringLiteral("received")),
              QDateTime(QDate(2026, 11, 30), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(MetricsSample(parsed.samples, QStringLiteral("meterlyn_today_bytes"),
                            QStringLiteral("00-00-00-00-00-00-tun\"0"), QStringLiteral("received")),
              0);
    // The interface label must come back from the parser exactly as given, so its backslash and
    // newline were escaped in the text and read back.
    bool escaped = false;
    for (const QJsonValue v : parsed.samples)
        escaped = escaped || v.toObject()
                                     .value(QStringLiteral("labels"))
                                     .toObject()
                                     .value(QStringLiteral("interface"))
                                     .toString() == QStringLiteral("a\\b\nc");
    EXPECT_TRUE(escaped);
    // Every sample, of either adapter and any metric, carries the unit bytes.
    for (const QJsonValue v : parsed.samples)
        EXPECT_EQ(v.toObject().value(QStringLiteral("unit")).toString(), QStringLiteral("bytes"));

    // A usage month beginning on the 11th holds only today.
    adapters[0] = MetricsOf(QStringLiteral("00-1A-2B-3C-4D-5E"), QString(), days, now, 10);
    // Offset 10 starts the usage month on the 11th, so only today's 3 received bytes fall in it,
    // not the 20 of the 10th.
    EXPECT_EQ(adapters[0].UsageMonth.In, 3u);
}
