#pragma once

#include <QFont>
#include <QWidget>

class QGridLayout;
class TColourSwatch;
class TTheme;
class TThemeElement;

// The element an editor works on, shared by the editor's pages.
struct TEditedElement {
    TTheme& Theme;
    // Null once the theme dropped the element while the editor was open.
    TThemeElement* Element = nullptr;
    // The font of "GraphFontDialog": the scale font of a graph, the label font of a progress bar.
    QFont GraphFont;
};

// One page of the element editor: the controls of one kind of element. The editor loads the
// controls from the node between BeforeLoad and AfterLoad, on the page of the element's kind.
class TEditorPage : public QWidget {
public:
    TEditorPage(const QString& name, TEditedElement& edited, QWidget* parent);

    virtual void BeforeLoad() {}
    virtual void AfterLoad() {}

protected:
    // A swatch that asks for another colour when pressed, as every swatch of the editor does.
    TColourSwatch* NewSwatch(const QString& name, QWidget* parent);
    // The rows of a fill and its border: the colour and style of each and the border's thickness,
    // named after `part` ("Graph": sGraphBackgroundColour, cbGraphBackgroundStyle, ...).
    void AddFillAndBorderRows(QGridLayout* grid, const QString& part, QWidget* parent);
    // Asks for the name and size of the shared graph font.
    void ChooseGraphFont();

    TEditedElement& edited_;
};
