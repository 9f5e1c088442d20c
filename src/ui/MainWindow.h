#pragma once

class QWidget;

// The program's main window (the display window) while it exists: dialogs are placed by it.
QWidget* MainWindow();
void SetMainWindow(QWidget* window);

// Moves a window so that its centre is the centre of `over`, or of the screen `window` is on
// when there is none.
void CentreWindow(QWidget& window, const QWidget* over);
