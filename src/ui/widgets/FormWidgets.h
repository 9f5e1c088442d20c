#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

// The small builders every form of the program uses. Each named control carries its name as
// object name: tests and bindings find controls by it.

// Blank margin around the contents of a page.
constexpr int kPageMargin = 8;

QLabel* Caption(const QString& text, QWidget* parent);
QCheckBox* NewCheck(const QString& name, const QString& caption, QWidget* parent);
QLineEdit* NewEdit(const QString& name, QWidget* parent);
// A push button that never becomes the default by taking the focus.
QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent);
// A drop-down list of fixed entries.
QComboBox* NewList(const QString& name, const QStringList& items, QWidget* parent);
// An up-down with its number box; the box is named too where a form names it.
QSpinBox* NewUpDown(const QString& name, int minimum, int maximum, QWidget* parent,
                    const QString& boxName = {});
// A horizontal track bar from 0 to 100 with a tick every 10.
QSlider* NewTrack(const QString& name, QWidget* parent);
// "Most Transparent" under the left end of a track bar, "Most Opaque" under the right.
QWidget* TrackEnds(QWidget* parent);
// A sunken horizontal line between parts of a window.
QFrame* Rule(QWidget* parent);
// A label and control per row, at the top of `page`, which the grid lays out.
QGridLayout* FormGrid(QWidget* page);
void AddRow(QGridLayout* grid, const QString& caption, QWidget* control, QWidget* parent);
