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
    sShapeBackgroundColour = NewSwatch(QStringLiteral("sShapeBackgroundColour"), this);
    cbShapeBackgroundStyle =
        NewList(QStringLiteral("cbShapeBackgroundStyle"),
                {QStringLiteral("Solid"), QStringLiteral("Transparent")}, this);
    sShapeBorderColour = NewSwatch(QStringLiteral("sShapeBorderColour"), this);
    udShapeBorderThickness = NewUpDown(QStringLiteral("udShapeBorderThickness"), 0, 100, this);
    cbShapeBorderStyle = NewList(QStringLiteral("cbShapeBorderStyle"),
                                 {QStringLiteral("Solid"), QStringLiteral("Dashed"),
                                  QStringLiteral("Dotted"), QStringLiteral("Transparent")},
                                 this);
    AddRow(grid, QStringLiteral("Shape:"), cbShapeStyle, this);
    AddRow(grid, QStringLiteral("Background:"), sShapeBackgroundColour, this);
    AddRow(grid, QStringLiteral("Background style:"), cbShapeBackgroundStyle, this);
    AddRow(grid, QStringLiteral("Border:"), sShapeBorderColour, this);
    AddRow(grid, QStringLiteral("Thickness:"), udShapeBorderThickness, this);
    AddRow(grid, QStringLiteral("Border style:"), cbShapeBorderStyle, this);
}
