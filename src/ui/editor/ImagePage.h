#pragma once

#include "ui/editor/EditorPage.h"

class QLineEdit;
class QPushButton;
class TPropertyBinder;

// The picture file of an image.
class TImagePage final : public TEditorPage {
public:
    TImagePage(TEditedElement& edited, TPropertyBinder& binder, QWidget* parent);

private:
    // Offers to copy a picture from outside the theme into its folder.
    void BrowseClick();

    QLineEdit* eImagePath;
    QPushButton* bImageBrowse;
};
