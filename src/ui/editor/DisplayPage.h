#pragma once

#include "ui/editor/EditorPage.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class TColourSwatch;
class TPropertyBinder;

// The display window: opacity, colour, style, tray hint and transparency colour.
class TDisplayPage final : public TEditorPage {
public:
    TDisplayPage(TEditedElement& edited, TPropertyBinder& binder, QWidget* parent);

    // The hint list offers the theme's texts before the stored hint is shown.
    void BeforeLoad() override { FillTrayHintList(); }

private:
    void FillTrayHintList();
    void NoHintClick();

    QSlider* trackDisplayOpacity;
    TColourSwatch* sDisplayColour;
    QCheckBox* cUseGlassColour;
    QComboBox* cbDisplayStyle;
    QComboBox* cbSystemTrayHint;
    QPushButton* bNoHint;
    QCheckBox* cDisplayTransparency;
    TColourSwatch* sDisplayTransparency;
    QCheckBox* cUseGlass;
};
