#pragma once

#include "seams/DateTime.h"

#include <QString>

// The running boot of the machine: within one boot the kernel's interface counters only grow.
struct TBoot {
    QString Id;            // the kernel's random id of this boot; empty when it cannot be told
    TDateTime Started = 0; // when the machine booted, local time

    bool Known() const { return !Id.isEmpty(); }
};

// Where the program learns which boot it runs in.
class IBootSource {
public:
    virtual ~IBootSource() = default;
    virtual TBoot CurrentBoot() const = 0;
};

// The installed source; the system's own (the kernel's boot id and boot time) unless one was
// installed.
const IBootSource& BootSource();
// nullptr restores the system's source.
void SetBootSource(const IBootSource* source);

TBoot CurrentBoot();

// The boot time (`btime`, seconds since 1970) of a /proc/stat text; 0 when it holds none.
qint64 BootTimeOf(const QByteArray& procStat);
