#include "platform/LinuxDesktop.h"

bool TLinuxDesktop::AutostartEntryExists() {
    return false;
}

bool TLinuxDesktop::SetAutostartEntry(bool, const QString&) {
    return false;
}

void TLinuxDesktop::RegisterPackageType(const QString&) {}
