#pragma once

#include "seams/Desktop.h"

#include <QString>

// The freedesktop.org way: an autostart entry in $XDG_CONFIG_HOME/autostart, and a per-user
// shared-mime-info type with a desktop entry that opens theme packages.
class TLinuxDesktop final : public IDesktop {
public:
    bool AutostartEntryExists() override;
    bool SetAutostartEntry(bool on, const QString& program) override;
    void RegisterPackageType(const QString& program) override;

    // $XDG_CONFIG_HOME/autostart/meterlyn.desktop, with ~/.config when the variable is unset or
    // not an absolute path.
    static QString AutostartFile();
    // The autostart entry's text for a program file.
    static QByteArray AutostartEntry(const QString& program);
    // A program path as one argument of a desktop entry's Exec key: quoted, with the quoting
    // and the key file's escapes applied, so any path comes back unchanged.
    static QString ExecArgument(const QString& program, bool alwaysQuote = true);
    // A text as a string value of a desktop entry: backslash and line breaks escaped.
    static QString EntryString(const QString& text);
};
