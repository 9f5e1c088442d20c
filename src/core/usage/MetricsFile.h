#pragma once

#include <QString>
#include <QtGlobal>

// The logs' figures kept in a file for a monitoring system, such as a *.prom file in the folder
// of node_exporter's textfile collector: the text `meterlyn --report --openmetrics` prints,
// replaced whole, so a collector never reads half a file. The figures are read from the logs on
// disk, as the report reads them: the file is the same whichever process logs at the moment.
class TMetricsFile {
public:
    // How often the file is written while the program runs.
    static constexpr qint64 kEveryMs = 60 * 1000;

    explicit TMetricsFile(QString path);

    // Writes the file when kEveryMs of the clock's ticks have passed since it was last tried;
    // the first step writes at once. Cheap when nothing is due.
    void Step();
    // Milliseconds until the next step has something to do (0 when it is due now).
    qint64 MsUntilDue() const;
    // Writes the file now; false when it could not be written (the old file then stays). The
    // first failure is told on standard error; more of them are not, until a write succeeds.
    bool Write();

    const QString& Path() const { return path_; }

private:
    QString path_;
    qint64 lastTry_ = 0;
    bool tried_ = false;
    bool failing_ = false;
};
