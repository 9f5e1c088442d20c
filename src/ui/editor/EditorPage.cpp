#include "ui/editor/EditorPage.h"

#include "seams/Dialogs.h"
#include "ui/editor/EditorControls.h"

TEditorPage::TEditorPage(const QString& name, TEditedElement& edited, QWidget* parent)
    : QWidget(parent), edited_(edited) {
    setObjectName(name);
}

TColourSwatch* TEditorPage::NewSwatch(const QString& name, QWidget* parent) {
    auto* swatch = new TColourSwatch(name, parent);
    connect(swatch, &TColourSwatch::Pressed, this, [](TColourSwatch* pressed) {
        if (!pressed)
            return;
        const QColor initial =
            pressed->Colour() == -1 ? QColor(Qt::black) : ThemeColourToQColor(pressed->Colour());
        if (const std::optional<QColor> chosen = Dialogs().ChooseColour(initial))
            pressed->SetColour(QColorToThemeColour(*chosen));
    });
    return swatch;
}

void TEditorPage::ChooseGraphFont() {
    const std::optional<QFont> chosen = Dialogs().ChooseFont(edited_.GraphFont);
    if (!chosen)
        return;
    edited_.GraphFont.setFamily(chosen->family());
    if (chosen->pointSize() > 0)
        edited_.GraphFont.setPointSize(chosen->pointSize());
}
