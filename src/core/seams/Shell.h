#pragma once

#include <QString>

// Opens web pages, folders and files with the desktop's default handler.
class IShell {
public:
    virtual ~IShell() = default;
    // Hands the target to the desktop; true when the desktop's opener could be started.
    virtual bool Open(const QString& target) = 0;
    // Opens a local file with the program the desktop has for its type, and tells whether one
    // took it: false when the opener reports that nothing opens the file. The event loop runs
    // while the opener decides.
    virtual bool OpenFile(const QString& path) { return Open(path); }
};

IShell& Shell();
// nullptr restores the desktop's handler.
void SetShell(IShell* shell);
// How long OpenFile waits for the opener's verdict; an opener still running then has started a
// program for the file (some run it in the foreground until it ends). For tests.
void SetOpenerVerdictTimeout(int milliseconds);
