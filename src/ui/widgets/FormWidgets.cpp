/*
 * Free builder functions create a control under the given parent, set its object name and a few
 * fixed properties, and return it. FormGrid and AddRow work as a pair. FormGrid gives a page its
 * column layout and returns the grid inside it. Each AddRow call then appends a caption and
 * control row to that grid.
 */
#include "ui/widgets/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

QCheckBox* NewCheck(const QString& name, const QString& caption, QWidget* parent) {
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

QLineEdit* NewEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QComboBox* NewList(const QString& name, const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

QSpinBox* NewUpDown(const QString& name, int minimum, int maximum, QWidget* parent,
                    const QString& boxName) {
    auto* upDown = new QSpinBox(parent);
    upDown->setObjectName(name);
    upDown->setRange(minimum, maximum);
    upDown->setMinimumWidth(64);
    // An empty boxName leaves the edit box unnamed. If findChild finds no QLineEdit child, nothing
    // is named either.
    if (!boxName.isEmpty())
        if (auto* box = upDown->findChild<QLineEdit*>())
            box->setObjectName(boxName);
    return upDown;
}

QSlider* NewTrack(const QString& name, QWidget* parent) {
    auto* track = new QSlider(Qt::Horizontal, parent);
    track->setObjectName(name);
    track->setRange(0, 100);
    track->setTickPosition(QSlider::TicksBelow);
    track->setTickInterval(10);
    // The page step equals the tick interval, so Page Up or Page Down moves the handle exactly one
    // tick.
    track->setPageStep(10);
    return track;
}

QWidget* TrackEnds(QWidget* parent) {
    auto* ends = new QWidget(parent);
    auto* row = new QHBoxLayout(ends);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Caption(QStringLiteral("Most Transparent"), ends));
    row->addStretch();
    row->addWidget(Caption(QStringLiteral("Most Opaque"), ends));
    return ends;
}

QFrame* Rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QGridLayout* FormGrid(QWidget* page) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // AddRow fills only columns 0 and 1, so the stretch on the empty column 2 takes the spare
    // width and keeps the controls at the left.
    grid->setColumnStretch(2, 1);
    // Becomes the page's layout; the stretch added after the grid pushes the rows to the top.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->addLayout(grid);
    column->addStretch();
    return grid;
}

void AddRow(QGridLayout* grid, const QString& caption, QWidget* control, QWidget* parent) {
    // Uses the grid's current row count, so each call lands below the rows already added.
    const int row = grid->rowCount();
    grid->addWidget(Caption(caption, parent), row, 0);
    // Left alignment keeps the control at its own size instead of filling the column.
    grid->addWidget(control, row, 1, Qt::AlignLeft);
}
