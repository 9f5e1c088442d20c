/*
 * Emits Stepped only when a step changes the value; a step stopped at either end stays silent.
 */
#include "ui/settings/UpDown.h"

#include <QLineEdit>

TUpDown::TUpDown(int minimum, int maximum, QWidget* parent) : QSpinBox(parent) {
    setRange(minimum, maximum);
}

void TUpDown::stepBy(int steps) {
    const int before = value();
    QSpinBox::stepBy(steps);
    if (value() != before)
        Q_EMIT Stepped(value());
}
