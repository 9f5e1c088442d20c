#pragma once

#include "raster/Bitmap32.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

// Theme colours (0x00BBGGRR, negative for system colours) as the colours the screen shows, and
// back. A chosen colour is always a plain colour.
QColor ThemeColourToQColor(TThemeColour colour);
TThemeColour QColorToThemeColour(const QColor& colour);

// A small box filled with one theme colour. Pressing it asks for another colour; what happens
// then is the owner's business.
class TColourSwatch final : public QFrame {
    Q_OBJECT
public:
    explicit TColourSwatch(const QString& name, QWidget* parent = nullptr);

    TThemeColour Colour() const { return colour_; }
    void SetColour(TThemeColour colour);

Q_SIGNALS:
    void Pressed(TColourSwatch* swatch);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TThemeColour colour_ = 0;
};

// A list of named colours: the standard colours, the extended ones and the system colours,
// headed by an entry for any other colour. Picking that entry asks for a colour through the
// program's colour chooser; a colour set from outside that the list does not name goes there
// too.
class TColourList final : public QComboBox {
    Q_OBJECT
public:
    explicit TColourList(const QString& name, QWidget* parent = nullptr);

    TThemeColour Colour() const;
    void SetColour(TThemeColour colour);
    static constexpr int kCustomIndex = 0;

Q_SIGNALS:
    // After every change of the selected colour, by the user or by SetColour.
    void ColourChanged(TThemeColour colour);

private:
    void Picked(int index);
    void SetCustom(TThemeColour colour);

    int previous_ = -1;
};

// The theme text memo: typing and pasting stop at a length limit (line ends counted as the two
// characters they take in the document), while text set by the program is never cut.
class TTextMemo final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TTextMemo(const QString& name, QWidget* parent = nullptr);

    int MaxLength = 1024;
    // The text as the document stores it: lines joined by CR LF.
    QString Text() const;
    // Takes a text whose lines end in LF or CR LF.
    void SetText(const QString& text);
    void Append(const QString& text);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    void SetTextColour(const QColor& colour);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Characters that may still be typed in place of the selection.
    int Room() const;
};

// A label that acts on a click.
class TClickLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(const QString& name, QWidget* parent = nullptr);

Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
