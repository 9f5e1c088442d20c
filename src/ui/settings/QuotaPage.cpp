/*
 * Builds the Quota settings page and moves data caps between config.ini, two per-adapter maps and
 * one set of controls. Load fills the adapter list, reads every cap into stored_ and copies it to
 * edited_. The controls only ever show the adapter named in shown_. When the selection changes,
 * Take copies the controls into that adapter's entry in edited_ before Show fills them from the
 * new one. Save does a last Take, then writes only the caps that differ from stored_, with limits
 * kept in bytes and entered as an amount and a unit.
 */
#include "ui/settings/QuotaPage.h"

#include "config/SettingsFile.h"
#include "ui/widgets/FormWidgets.h"
#include "usage/DataMine.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// A position in this list is the unit passed to UnitFactor, so the unit combo boxes and the
// factors rely on this order.
const QStringList kUnits = {QStringLiteral("MB"), QStringLiteral("GB"), QStringLiteral("TB")};
// The count list in display order, by kind code.
const int kCountOrder[] = {2, 0, 1};

constexpr int kKeyRole = Qt::UserRole;

// The range runs to 1024 * 1024 of the chosen unit, and at 0 the box shows "None" instead of a
// number.
QDoubleSpinBox* NewAmount(const QString& name, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(0, 1024 * 1024);
    box->setSpecialValueText(QStringLiteral("None"));
    return box;
}

// The largest unit in which the amount is at least 1, so 50 GB shows as 50 GB.
int UnitFor(quint64 bytes) {
    // Example: 3 GB (3 * 2^30 bytes) passes the GB test but not the TB one, so the unit is 1.
    // Anything under 1 GB, even under 1 MB, stays at unit 0.
    int unit = 0;
    while (unit + 1 < kUnits.size() && bytes >= TQuotaPage::UnitFactor(unit + 1))
        ++unit;
    return unit;
}

quint64 Bytes(double amount, int unit) {
    // Rounds to whole bytes, turns zero or negative results into 0 and caps the rest at
    // TQuota::kMaxLimit; for example, 1.5 in unit 1 gives 1610612736 bytes.
    const double bytes = std::round(amount * double(TQuotaPage::UnitFactor(unit)));
    return bytes <= 0 ? 0 : std::min(TQuota::kMaxLimit, quint64(bytes));
}
} // namespace

quint64 TQuotaPage::UnitFactor(int unit) {
    // The shift gives 2^20, 2^30 and 2^40 for units 0, 1 and 2, and any other unit is clamped into
    // that range first.
    return quint64(1) << (20 + 10 * std::clamp(unit, 0, 2));
}

TQuotaPage::TQuotaPage(const TProgramObjects& objects)
    : TSettingsPage(QStringLiteral("pQuota"), QStringLiteral("Quota"),
                    QIcon::fromTheme(QStringLiteral("network-wireless"),
                                     QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon))),
      objects_(objects) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    page->addWidget(::Caption(QStringLiteral("Adapters:"), this));
    lQuotaAdapters = new QListWidget(this);
    lQuotaAdapters->setObjectName(QStringLiteral("lQuotaAdapters"));
    page->addWidget(lQuotaAdapters, 1);

    auto* form = new QWidget(this);
    QGridLayout* grid = FormGrid(form);
    const auto amountRow = [&](const QString& caption, QDoubleSpinBox* amount, QComboBox* unit) {
        auto* row = new QWidget(form);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(amount, 1);
        line->addWidget(unit);
        AddRow(grid, caption, row, form);
    };
    udQuotaLimit = NewAmount(QStringLiteral("udQuotaLimit"), form);
    cbQuotaUnit = NewList(QStringLiteral("cbQuotaUnit"), kUnits, form);
    amountRow(QStringLiteral("Limit per usage month:"), udQuotaLimit, cbQuotaUnit);
    udQuotaDay = NewAmount(QStringLiteral("udQuotaDay"), form);
    cbQuotaDayUnit = NewList(QStringLiteral("cbQuotaDayUnit"), kUnits, form);
    amountRow(QStringLiteral("Limit per day:"), udQuotaDay, cbQuotaDayUnit);
    cbQuotaCount = NewList(
        QStringLiteral("cbQuotaCount"),
        {QStringLiteral("Received and sent"), QStringLiteral("Received"), QStringLiteral("Sent")},
        form);
    AddRow(grid, QStringLiteral("Counts:"), cbQuotaCount, form);
    eQuotaThresholds = NewEdit(QStringLiteral("eQuotaThresholds"), form);
    AddRow(grid, QStringLiteral("Warn at (%):"), eQuotaThresholds, form);
    page->addWidget(form);

    connect(lQuotaAdapters, &QListWidget::currentRowChanged, this, [this] { AdapterChanged(); });
}

void TQuotaPage::Load() {
    // shown_ is cleared before the list is rebuilt, so the AdapterChanged at the end has no old
    // adapter to Take the controls into, and leftover control values cannot overwrite the freshly
    // loaded caps.
    stored_.clear();
    shown_.clear();
    const QSignalBlocker block(lQuotaAdapters);
    lQuotaAdapters->clear();
    QStringList entries;
    const int watched = objects_.dataMine ? objects_.dataMine->ListAdapters(&entries) : 0;
    QStringList keys;
    for (const QString& entry : entries) {
        // The key is everything after the first '@'. For an entry without '@', indexOf gives -1,
        // so the whole entry becomes its key.
        const QString key = entry.mid(entry.indexOf(QLatin1Char('@')) + 1);
        auto* item = new QListWidgetItem(entry, lQuotaAdapters);
        item->setData(kKeyRole, key);
        keys << key;
    }
    if (TSettingsFile* settings = objects_.settings) {
        // Caps of adapters that are not here now stay editable.
        for (const QString& key : CappedAdapters(*settings)) {
            if (!keys.contains(key)) {
                auto* item = new QListWidgetItem(key, lQuotaAdapters);
                item->setData(kKeyRole, key);
                keys << key;
            }
        }
        for (const QString& key : keys)
            stored_[key] = ReadQuota(*settings, key);
    }
    edited_ = stored_;
    // Selects the row number returned by ListAdapters, or no row when the list is empty.
    // AdapterChanged is called by hand because the blocker kept currentRowChanged quiet.
    lQuotaAdapters->setCurrentRow(lQuotaAdapters->count() > 0 ? watched : -1);
    AdapterChanged();
}

bool TQuotaPage::Save() {
    // The controls still hold the shown adapter's edits, which reach edited_ only through this
    // Take.
    Take(shown_);
    if (!objects_.settings)
        return false;
    bool ok = true;
    for (const auto& [key, quota] : edited_) {
        const auto stored = stored_.find(key);
        if (stored != stored_.end() && stored->second == quota)
            continue;
        // WriteQuota runs before the &&, so every changed cap is tried even after a failure, and
        // ok ends false if any write failed.
        ok = WriteQuota(*objects_.settings, key, quota) && ok;
    }
    // stored_ takes the edited caps even when a write failed, so a second Save does not try those
    // caps again.
    stored_ = edited_;
    return ok;
}

void TQuotaPage::AdapterChanged() {
    Take(shown_);
    const QListWidgetItem* item = lQuotaAdapters->currentItem();
    shown_ = item ? item->data(kKeyRole).toString() : QString();
    Show(shown_);
}

void TQuotaPage::Show(const QString& key) {
    const TQuota quota = edited_.count(key) ? edited_[key] : TQuota{};
    for (QWidget* control : std::initializer_list<QWidget*>{
             udQuotaLimit, cbQuotaUnit, udQuotaDay, cbQuotaDayUnit, cbQuotaCount, eQuotaThresholds})
        control->setEnabled(!key.isEmpty());
    // With no monthly limit the unit starts at GB (index 1); with no daily limit it starts at MB
    // (index 0).
    const int unit = quota.Limit > 0 ? UnitFor(quota.Limit) : 1;
    cbQuotaUnit->setCurrentIndex(unit);
    udQuotaLimit->setValue(double(quota.Limit) / double(UnitFactor(unit)));
    const int dayUnit = quota.DayLimit > 0 ? UnitFor(quota.DayLimit) : 0;
    cbQuotaDayUnit->setCurrentIndex(dayUnit);
    udQuotaDay->setValue(double(quota.DayLimit) / double(UnitFactor(dayUnit)));
    for (int i = 0; i < 3; ++i)
        if (kCountOrder[i] == quota.Count)
            cbQuotaCount->setCurrentIndex(i);
    eQuotaThresholds->setText(Quota::ThresholdsText(quota.Thresholds));
}

void TQuotaPage::Take(const QString& key) {
    if (key.isEmpty())
        return;
    TQuota quota = edited_.count(key) ? edited_[key] : TQuota{};
    const TQuota before = quota;
    quota.Limit = Bytes(udQuotaLimit->value(), cbQuotaUnit->currentIndex());
    quota.DayLimit = Bytes(udQuotaDay->value(), cbQuotaDayUnit->currentIndex());
    // An index of -1, which means no row is chosen, is clamped to row 0.
    quota.Count = kCountOrder[std::clamp(cbQuotaCount->currentIndex(), 0, 2)];
    // A list that is not one keeps the thresholds it had.
    Quota::ParseThresholds(eQuotaThresholds->text(), quota.Thresholds);
    // Shown amounts are rounded to two decimals: an untouched limit keeps its exact bytes.
    const auto same = [](quint64 a, quint64 b, int unit) {
        // Two values count as equal when they differ by at most half of 0.01 unit. In GB that is
        // 2^30 / 200, about 5.4 MB, so 50.004 GB, shown as 50.00 and taken back as exactly 50 GB,
        // keeps its 50.004 GB.
        return std::llabs(qint64(a) - qint64(b)) * 200 <= qint64(TQuotaPage::UnitFactor(unit));
    };
    if (same(quota.Limit, before.Limit, cbQuotaUnit->currentIndex()))
        quota.Limit = before.Limit;
    if (same(quota.DayLimit, before.DayLimit, cbQuotaDayUnit->currentIndex()))
        quota.DayLimit = before.DayLimit;
    edited_[key] = quota;
}
