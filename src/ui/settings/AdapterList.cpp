/*
 * Turns the data mine's adapter list into combo box lines and picks a line from them. Each line's
 * key is read by AdapterKeyOf, and detection compares those keys with the data mine's adapters:
 * first with the adapter of the default route, then with the first adapter that passes the
 * activity checks. FillAdapterList loads the lines, and SelectAutoDetectedAdapter can then move
 * the selection.
 */
#include "ui/settings/AdapterList.h"

#include "config/Toolbox.h"
#include "usage/DataMine.h"

#include <QComboBox>
#include <algorithm>

namespace {
const QString kZeroAddress = QStringLiteral("00-00-00-00-00-00");
} // namespace

QString AdapterKeyOf(const QString& entry) {
    // A line without '@' yields an empty key.
    if (!entry.contains(QLatin1Char('@')))
        return {};
    return GetToken(entry, QStringLiteral("@"), 2, true);
}

int AutoDetectAdapter(const TDataMine* dataMine, const QStringList& entries) {
    if (!dataMine)
        return -1;
    // The interface the traffic goes through is the one a user means, whatever its speed.
    if (const TAdapter* routed = dataMine->DefaultRouteAdapter())
        for (int i = 0; i < entries.size(); ++i)
            if (AdapterKeyOf(entries[i]) == routed->PhysicalAddress)
                return i;
    for (int i = 0; i < entries.size(); ++i) {
        const QString key = AdapterKeyOf(entries[i]);
        // A key the data mine does not know gives null, and that line is skipped.
        const TAdapter* adapter = dataMine->Adapters->FindByAddress(key);
        // Loopback and tunnels have no hardware address, whatever key they go by.
        if (adapter && adapter->Speed != 0 && adapter->HasPhysicalAddress && key != kZeroAddress &&
            adapter->LastIn != 0 && adapter->LastOut != 0)
            return i;
    }
    return -1;
}

void SelectAutoDetectedAdapter(const TDataMine* dataMine, QComboBox& adapters) {
    QStringList entries;
    for (int i = 0; i < adapters.count(); ++i)
        entries << adapters.itemText(i);
    const int found = AutoDetectAdapter(dataMine, entries);
    // On -1 the current selection is left as it was.
    if (found >= 0)
        adapters.setCurrentIndex(found);
}

void FillAdapterList(const TDataMine* dataMine, QComboBox& adapters) {
    // Cleared first, so a missing data mine leaves the list empty.
    adapters.clear();
    if (!dataMine)
        return;
    QStringList entries;
    const int index = dataMine->ListAdapters(&entries);
    adapters.addItems(entries);
    if (!entries.isEmpty())
        adapters.setCurrentIndex(std::clamp(index, 0, int(entries.size()) - 1));
}
