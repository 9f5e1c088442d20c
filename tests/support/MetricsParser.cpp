/*
 * Checks metrics text against Python's prometheus_client OpenMetrics parser by running an inline
 * script in a python3 child process. The text goes to the script's stdin, the samples come back as
 * one JSON array on stdout, and any parser error arrives on stderr. ParseMetrics returns that
 * flattened sample list with the exit result, and MetricsSample then searches the list by sample
 * name and by the key and direction labels.
 */
#include "support/MetricsParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
// Prints every sample found as JSON, or fails with the parser's complaint.
const char kParser[] = R"(
import json, sys
from prometheus_client.openmetrics.parser import text_string_to_metric_families
out = []
for family in text_string_to_metric_families(sys.stdin.read()):
    for s in family.samples:
        out.append({"family": family.name, "type": family.type, "unit": family.unit,
                    "name": s.name, "labels": s.labels, "value": s.value})
print(json.dumps(out))
)";
} // namespace

ParsedMetrics ParseMetrics(const QByteArray& text) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kParser)});
    ParsedMetrics parsed;
    if (!python.waitForStarted(60000)) {
        parsed.complaint = QStringLiteral("python3 did not start");
        return parsed;
    }
    python.write(text);
    // Closing stdin ends the script's sys.stdin.read(); without it the child would wait for more
    // input until the time-out.
    python.closeWriteChannel();
    python.waitForFinished(120000);
    parsed.complaint = QString::fromUtf8(python.readAllStandardError());
    parsed.ok = python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    // When the script failed, stdout holds no JSON and the array stays empty.
    parsed.samples = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    return parsed;
}

double MetricsSample(const QJsonArray& samples, const QString& name, const QString& key,
                     const QString& direction) {
    for (const QJsonValue v : samples) {
        const QJsonObject s = v.toObject();
        const QJsonObject labels = s.value(QStringLiteral("labels")).toObject();
        if (s.value(QStringLiteral("name")).toString() == name &&
            labels.value(QStringLiteral("key")).toString() == key &&
            labels.value(QStringLiteral("direction")).toString() == direction)
            return s.value(QStringLiteral("value")).toDouble();
    }
    return -1;
}
