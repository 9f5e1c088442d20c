#pragma once

#include <QDialog>

class TThemeElement;

// Opens the element editor on one element of the active theme, modally. On OK the element is
// rebuilt from its node and the theme saved; the display is refreshed whatever the result.
// Returns QDialog::Accepted for OK and QDialog::Rejected otherwise.
int EditElement(TThemeElement* element);
