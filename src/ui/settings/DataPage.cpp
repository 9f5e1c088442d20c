/*
 * Builds the Data settings page, with an averaging slider, a decimal-places control and the
 * month's first day. The binder loads and saves each of them. The month offset is stored from 0
 * but shown from 1, and its ordinal suffix is kept beside it. Apply passes the changes on to the
 * data mine, and only when there is one.
 */
#include "ui/settings/DataPage.h"

#include "config/SettingsFile.h"
#include "config/Toolbox.h"
#include "ui/settings/SettingsBinder.h"
#include "ui/settings/UpDown.h"
#include "usage/DataMine.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QIcon PageIcon() {
    return QIcon::fromTheme(QStringLiteral("utilities-system-monitor"),
                            QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
}
} // namespace

TDataPage::TDataPage(const TProgramObjects& objects, TSettingsBinder& binder)
    : TSettingsPage(QStringLiteral("pData"), QStringLiteral("Data"), PageIcon()),
      objects_(objects) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);

    page->addWidget(new QLabel(QStringLiteral("Visual data averaging duration:"), this));
    averager_ = new QSlider(Qt::Horizontal, this);
    averager_->setObjectName(QStringLiteral("trackAverager"));
    // Eleven positions, one step apart, between the ends labelled "No Average" and "10 Seconds".
    averager_->setRange(0, 10);
    averager_->setPageStep(1);
    averager_->setTickPosition(QSlider::TicksBelow);
    averager_->setTickInterval(1);
    page->addWidget(averager_);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("No Average"), this));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("10 Seconds"), this));
    page->addLayout(ends);
    auto* note = new QLabel(
        QStringLiteral("(Less averaged data is more accurate but may produce 'spikes' on graphs)"),
        this);
    note->setWordWrap(true);
    page->addWidget(note);
    page->addSpacing(16);

    auto* accuracy = new QHBoxLayout;
    // 0 to 14 places, which fits the quint8 that Apply stores.
    accuracy_ = new TUpDown(0, 14, this);
    accuracy_->setObjectName(QStringLiteral("udAccuracy"));
    accuracy->addWidget(new QLabel(QStringLiteral("Perform calculations to"), this));
    accuracy->addWidget(accuracy_);
    accuracy->addWidget(new QLabel(QStringLiteral("decimal places"), this));
    accuracy->addStretch(1);
    page->addLayout(accuracy);

    auto* month = new QHBoxLayout;
    // Days 1 to 31 of the month.
    auto* monthBegin = new TUpDown(1, 31, this);
    monthBegin->setObjectName(QStringLiteral("udMonthBegin"));
    monthBegin->Edit()->setObjectName(QStringLiteral("eMonthBegin"));
    dateSuffix_ = new QLabel(this);
    dateSuffix_->setObjectName(QStringLiteral("LDateSuffix"));
    month->addWidget(new QLabel(QStringLiteral("Months should begin on the"), this));
    auto* day = new QHBoxLayout;
    day->setSpacing(2);
    day->addWidget(monthBegin);
    day->addWidget(dateSuffix_);
    month->addLayout(day);
    month->addStretch(1);
    page->addLayout(month);
    page->addStretch(1);

    binder.Bind(*averager_, Setting::averagedata);
    binder.Bind(*accuracy_, Setting::accuracy);
    // Kept from 0, shown from 1. The suffix follows a loaded value, and later only the arrows.
    binder.Bind(
        QString::fromLatin1(Setting::monthoffset.name),
        [this, monthBegin](const TSettingsFile* s) {
            monthBegin->setValue(
                (s ? s->Read(Setting::monthoffset) : Setting::monthoffset.defaultValue) + 1);
            // The suffix is set here as well, since the suffix only otherwise follows Stepped.
            udMonthBeginChangingEx(monthBegin->value());
        },
        [monthBegin](TSettingsFile& s) {
            // The value shown minus one: day 1 is stored as 0.
            return s.Write(Setting::monthoffset, monthBegin->value() - 1);
        });
    // Arrow steps update the suffix. A typed value does not update it until the setting is loaded
    // again.
    connect(monthBegin, &TUpDown::Stepped, this, &TDataPage::udMonthBeginChangingEx);
}

void TDataPage::udMonthBeginChangingEx(int value) {
    dateSuffix_->setText(OrdinalSuffix(value));
}

void TDataPage::Apply() {
    // The program's values follow their keys by themselves as well; these steps make it so
    // whoever listens.
    if (TDataMine* mine = objects_.dataMine) {
        // Called with an empty name and value.
        mine->SettingChanged(QString(), QString());
        // The narrowing cast is safe within the 0 to 14 range.
        mine->Accuracy = static_cast<quint8>(accuracy_->value());
    }
}
