#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

// OpenMetrics text read by Python's prometheus_client, the way monitoring systems read it.
struct ParsedMetrics {
    bool ok = false;
    QString complaint; // the parser's, when it refused the text
    // Every sample: {"family", "type", "unit", "name", "labels": {...}, "value"}.
    QJsonArray samples;
};
ParsedMetrics ParseMetrics(const QByteArray& text);

// The value of the sample with this name, key and direction labels; -1 when there is none.
double MetricsSample(const QJsonArray& samples, const QString& name, const QString& key,
                     const QString& direction);
