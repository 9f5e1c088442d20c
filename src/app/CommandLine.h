#pragma once

#include <QString>

// What one start of the program is asked to do, read from its command line before anything
// else happens: before the data folder is made and before a running instance is looked for.
enum class TCommandMode {
    Run,      // the window; with a package path, install it (or hand it to a running instance)
    Help,     // print the usage and end
    Version,  // print the version and end
    Snapshot, // draw a theme to a picture, without a window
    Report,   // print the usage totals, without a window
    Service,  // log the traffic without a window (the logging service)
    Wrong,    // an option this program does not know
};

struct TCommandLine {
    TCommandMode mode = TCommandMode::Run;
    // The package to install with TCommandMode::Run, as typed; empty when none was named.
    QString package;
    // With TCommandMode::Wrong: the argument that was not understood.
    QString wrong;
};

// Reads argv[1..argc). A mode option (--snapshot, --report, --service) anywhere takes the whole
// command line, which that mode reads itself. Otherwise every argument that starts with "-" must be
// --help or --version; anything else is a wrong option, never a path. "--" ends the options,
// so a package whose name starts with "-" can still be named.
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The usage of every form of the command line, one per line, ending with a line break.
QString UsageText();
// "Meterlyn" and the release, ending with a line break.
QString VersionText();
