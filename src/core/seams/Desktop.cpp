/*
 * Holds the installed desktop registration, falling back to one that reports no autostart entry,
 * fails every change and registers nothing. The installed object is not owned.
 */
#include "seams/Desktop.h"

namespace {
class NoDesktop final : public IDesktop {
public:
    bool AutostartEntryExists() override { return false; }
    bool SetAutostartEntry(bool, const QString&) override { return false; }
    void RegisterPackageType(const QString&) override {}
};

NoDesktop fallback;
IDesktop* installed = nullptr;
} // namespace

IDesktop& Desktop() {
    return installed ? *installed : fallback;
}
void SetDesktop(IDesktop* desktop) {
    installed = desktop;
}
