#pragma once

#include <QSpinBox>

class QLineEdit;

// A number box with arrows. A step (arrow button, arrow key, wheel) is told apart from typing,
// since only a step moves what depends on the number at once.
class TUpDown final : public QSpinBox {
    Q_OBJECT
public:
    TUpDown(int minimum, int maximum, QWidget* parent = nullptr);
    // The edit box of the number.
    QLineEdit* Edit() const { return lineEdit(); }
    void stepBy(int steps) override;

Q_SIGNALS:
    void Stepped(int value);
};
