#pragma once

#include <QString>

// What the program registers with the desktop it runs on: its start with the user's session
// (the autostart entry) and the file type of theme packages. The platform installs the real
// one; until then nothing is registered and no entry exists.
class IDesktop {
public:
    virtual ~IDesktop() = default;
    // Whether the program starts with the user's session.
    virtual bool AutostartEntryExists() = 0;
    // Writes (on) or removes (off) the autostart entry that starts the program file `program`.
    // False when the entry could not be written or removed.
    virtual bool SetAutostartEntry(bool on, const QString& program) = 0;
    // Makes theme package files (*.dtp) open with the program file `program`. Failures are
    // the desktop's business: nothing is reported.
    virtual void RegisterPackageType(const QString& program) = 0;
};

IDesktop& Desktop();
// nullptr restores the fallback that registers nothing.
void SetDesktop(IDesktop* desktop);
