#pragma once

#include "seams/DateTime.h"

#include <QtGlobal>

// Milliseconds of a monotonic clock that starts at an arbitrary point; only differences mean
// anything. It never jumps with the wall clock.
qint64 SystemTickCount();

// Where the program learns the current local date and time, and the tick count that times
// short intervals such as a double click.
class IClock {
public:
    virtual ~IClock() = default;
    virtual TDateTime Now() const = 0;
    virtual qint64 TickCount() const { return SystemTickCount(); }
};

// The clock every part of the program asks; the system clock unless one was installed.
const IClock& Clock();
// Installs a clock (tests, the platform layer); nullptr restores the system clock.
void SetClock(const IClock* clock);

TDateTime Now();
// The installed clock's tick count in milliseconds.
qint64 TickCount();
