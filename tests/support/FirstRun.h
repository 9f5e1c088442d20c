#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Writes the two settings whose absence makes a start a first run, so that a program started
// on this data folder goes straight to its window instead of the first-run wizard.
inline bool CompleteFirstRun(const QString& dataFolder) {
    QDir().mkpath(dataFolder);
    QFile config(dataFolder + QStringLiteral("/config.ini"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    return config.write("[settings]\nmonthoffset=0\nactiveadapter=00-00-00-00-00-00\n") > 0;
}
