/*
 * Builds the shape page as a form grid: a list choosing rectangle or circle, followed by the fill
 * and border rows that AddFillAndBorderRows adds for the "Shape" prefix.
 */
#include "ui/editor/ShapePage.h"

#include "ui/editor/EditorControls.h"
#include "ui/widgets/FormWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

TShapePage::TShapePage(TEditedElement& edited, QWidget* parent)
    : TEditorPage(QStringLiteral("pShape"), edited, parent) {
    QGridLayout* grid = FormGrid(this);
    cbShapeStyle = NewList(QStringLiteral("cbShapeStyle"),
                           {QStringLiteral("Rectangle"), QStringLiteral("Circle")}, this);
    AddRow(grid, QStringLiteral("Shape:"), cbShapeStyle, this);
    AddFillAndBorderRows(grid, QStringLiteral("Shape"), this);
}
