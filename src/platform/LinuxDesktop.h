#pragma once

#include "seams/Desktop.h"

// The freedesktop.org way: an autostart entry in $XDG_CONFIG_HOME/autostart, and a per-user
// shared-mime-info type with a desktop entry that opens theme packages.
class TLinuxDesktop final : public IDesktop {
public:
    bool AutostartEntryExists() override;
    bool SetAutostartEntry(bool on, const QString& program) override;
    void RegisterPackageType(const QString& program) override;
};
