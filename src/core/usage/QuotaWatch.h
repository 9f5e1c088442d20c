#pragma once

#include "usage/Quota.h"

#include <QString>
#include <functional>
#include <optional>

class TSettingsFile;

// Warns when a capped adapter passes one of its thresholds (once per threshold, adapter and
// period), and once per usage month when the use at the rate so far would pass the limit. Each
// warning goes to the notifications seam and to standard error. What was told is kept in the
// settings ("<key>.told", "<key>.toldday" of section "quota"), so a restart repeats nothing; a
// new period, or a raised limit, lets the warnings come again.
class TQuotaWatch {
public:
    // The status of an adapter's cap now, or nothing when it has none.
    using TStatusSource = std::function<std::optional<TQuotaStatus>(const QString& key)>;
    // The name an adapter is called by in a warning.
    using TNameSource = std::function<QString(const QString& key)>;

    TQuotaWatch(TStatusSource status, TNameSource name);

    // Looks at one adapter's cap; returns the number of warnings given.
    int Check(TSettingsFile& settings, const QString& key);
    // Looks at every capped adapter.
    int CheckAll(TSettingsFile& settings);

private:
    TStatusSource status_;
    TNameSource name_;
};

// An amount for a warning: MB below a GB, GB above, two decimals in the user's format.
QString QuotaAmountText(double bytes);
