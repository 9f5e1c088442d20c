#pragma once

#include "ui/editor/EditorPage.h"

class QComboBox;
class QSpinBox;
class TColourSwatch;

// A rectangle or circle: its fill and border.
class TShapePage final : public TEditorPage {
public:
    TShapePage(TEditedElement& edited, QWidget* parent);

private:
    QComboBox* cbShapeStyle;
};
