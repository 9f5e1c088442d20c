#include "ui/editor/ElementEditor.h"

int EditElement(TThemeElement*) {
    return QDialog::Rejected;
}
