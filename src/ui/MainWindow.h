#pragma once

class QWidget;

// The program's main window (the display window) while it exists: dialogs are placed by it.
QWidget* MainWindow();
void SetMainWindow(QWidget* window);

// Moves a window so that its centre is the centre of `over`, or of the work area of the screen
// `window` is on when there is none; then into the work area of the screen it landed on, so
// that a window centred on another at the edge of the screen is still seen whole (its top left
// corner first, where it is larger than the work area).
void CentreWindow(QWidget& window, const QWidget* over);
