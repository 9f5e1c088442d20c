#pragma once

#include "usage/Quota.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Where every capped adapter stands, for `meterlyn --report --alert`: scripts and monitoring
// checks learn from the exit status whether a threshold has been passed. Like the usage report
// it only reads: config.ini and the logs, never writing either.
class TQuotaReport {
public:
    // The exit statuses.
    static constexpr int kUnder = 0;  // every capped adapter under its first threshold
    static constexpr int kPassed = 1; // at least one has passed a threshold
    static constexpr int kError = 2;  // the command was wrong, or a log could not be read

    struct TLine {
        QString Key;
        QString Description; // the interface's name when this machine has it
        TQuota Quota;
        TQuotaStatus Status;
        int Passed = 0; // the highest threshold passed, 0 for none
    };

    // Reads the caps and the logs of the data folder at the clock's time; with `adapter`, that
    // adapter's cap only. Returns false when something could not be read (Errors() says what).
    bool Read(const QString& adapter = QString());

    int ExitStatus() const;
    QString Text() const;
    QByteArray Json() const;

    const std::vector<TLine>& Lines() const { return lines_; }
    const QStringList& Errors() const { return errors_; }

private:
    std::vector<TLine> lines_;
    QStringList errors_;
};
