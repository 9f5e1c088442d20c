/*
 * Gives the program its clock: the installed IClock, or a system clock reading local time, plus
 * one monotonic millisecond counter for the whole process.
 */
#include "seams/Clock.h"

#include <QElapsedTimer>

namespace {
class SystemClock final : public IClock {
public:
    TDateTime Now() const override { return EncodeDateTime(QDateTime::currentDateTime()); }
};

const SystemClock kSystemClock;
// Not owned: whoever installs a clock keeps it alive until it is replaced or reset with nullptr.
const IClock* installed = nullptr;
} // namespace

qint64 SystemTickCount() {
    // One timer for the whole run, started at the first call.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

const IClock& Clock() {
    return installed ? *installed : kSystemClock;
}
void SetClock(const IClock* clock) {
    installed = clock;
}
TDateTime Now() {
    return Clock().Now();
}
qint64 TickCount() {
    return Clock().TickCount();
}
