/*
 * Provides what every editor page shares: the edited element that all pages are given, swatches
 * that open the colour chooser when pressed, the standard fill-and-border rows, and a graph font
 * chooser that updates the shared GraphFont.
 */
#include "ui/editor/EditorPage.h"

#include "seams/Dialogs.h"
#include "ui/editor/EditorControls.h"
#include "ui/widgets/FormWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

TEditorPage::TEditorPage(const QString& name, TEditedElement& edited, QWidget* parent)
    : QWidget(parent), edited_(edited) {
    setObjectName(name);
}

TColourSwatch* TEditorPage::NewSwatch(const QString& name, QWidget* parent) {
    auto* swatch = new TColourSwatch(name, parent);
    // The page is the context of the connection, so the handler goes away with the page.
    connect(swatch, &TColourSwatch::Pressed, this, [](TColourSwatch* pressed) {
        if (!pressed)
            return;
        // -1, the glass colour on the display page, starts the chooser at black; any colour that
        // is chosen replaces it with a plain colour.
        const QColor initial =
            pressed->Colour() == -1 ? QColor(Qt::black) : ThemeColourToQColor(pressed->Colour());
        if (const std::optional<QColor> chosen = Dialogs().ChooseColour(initial))
            pressed->SetColour(QColorToThemeColour(*chosen));
    });
    return swatch;
}

void TEditorPage::AddFillAndBorderRows(QGridLayout* grid, const QString& part, QWidget* parent) {
    const auto name = [&part](const char* prefix, const char* rest) {
        // For example, "ud" and "BorderThickness" with part "Graph" give udGraphBorderThickness.
        return QLatin1String(prefix) + part + QLatin1String(rest);
    };
    AddRow(grid, QStringLiteral("Background:"), NewSwatch(name("s", "BackgroundColour"), parent),
           parent);
    AddRow(grid, QStringLiteral("Background style:"),
           NewList(name("cb", "BackgroundStyle"),
                   {QStringLiteral("Solid"), QStringLiteral("Transparent")}, parent),
           parent);
    AddRow(grid, QStringLiteral("Border:"), NewSwatch(name("s", "BorderColour"), parent), parent);
    AddRow(grid, QStringLiteral("Thickness:"),
           NewUpDown(name("ud", "BorderThickness"), 0, 100, parent), parent);
    AddRow(grid, QStringLiteral("Border style:"),
           NewList(name("cb", "BorderStyle"),
                   {QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted"),
                    QStringLiteral("Transparent")},
                   parent),
           parent);
}

void TEditorPage::ChooseGraphFont() {
    const std::optional<QFont> chosen = Dialogs().ChooseFont(edited_.GraphFont);
    if (!chosen)
        return;
    edited_.GraphFont.setFamily(chosen->family());
    // Only the family and size are taken from the choice, so style and weight stay as they were,
    // and a choice with no point size keeps the old size.
    if (chosen->pointSize() > 0)
        edited_.GraphFont.setPointSize(chosen->pointSize());
}
