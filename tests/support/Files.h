#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The whole content of a file; "<missing>" when it cannot be read, so that a file that is not
// there never compares equal to an expected content, not even an empty one.
QByteArray ReadAll(const QString& path);

// Writes a file whole, creating its folders; a file that cannot be written fails the test.
void WriteAll(const QString& path, const QByteArray& data);

// The names in a folder, hidden ones too, sorted; empty for a folder that is not there.
QStringList Entries(const QString& folder);
