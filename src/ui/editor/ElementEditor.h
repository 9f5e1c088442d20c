#pragma once

#include "ui/editor/EditorPage.h"
#include "ui/editor/PropertyBinder.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;
class TClickLabel;
class TTheme;
class TThemeElement;

// Opens the element editor on one element of `theme`, modally. On OK the element is rebuilt from
// its node and the theme saved; the display is refreshed whatever the result. Returns
// QDialog::Accepted for OK and QDialog::Rejected otherwise.
int EditElement(TTheme& theme, TThemeElement* element);

// "Element Designer": every property of one element except its place and size, on the page of
// the element's kind. The controls are loaded from the element's node, or show the editor's
// default of the property table for a property the node lacks; OK writes them all back. Renaming
// and the plot commands of a graph change the node at once, whatever button closes the dialog.
class TFElementWizard final : public QDialog {
    Q_OBJECT
public:
    TFElementWizard(TTheme& theme, TThemeElement* element, QWidget* parent = nullptr);
    ~TFElementWizard() override;

    // The element being edited; null once the theme dropped it while the dialog was open.
    TThemeElement* Element() const { return edited_.Element; }
    // The scale font of a graph, the label font of a progress bar, as OK would store it.
    const QFont& GraphFont() const { return edited_.GraphFont; }

private:
    void CreateHeader();
    void BindGraphFont();
    void ShowName();
    void RenameClick();
    void OkClick();
    void ElementLeftTheme();

    TEditedElement edited_;
    QString kind_;
    TPropertyBinder binder_;
    int themeHandler_ = 0;

    QLabel* lIcon;
    QLabel* lTitle;
    TClickLabel* lElementName;
    QStackedWidget* ContentPages;
    QPushButton* bCancel;
    QPushButton* bOK;
};
