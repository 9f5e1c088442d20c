#pragma once

#include <Qt>
#include <QtGlobal>

class TTheme;
class TThemeElement;
struct TThemeChange;

// An element's rectangle, wide enough for any sum of its attributes.
struct TElementBox {
    qint64 X = 0, Y = 0, Width = 0, Height = 0;
    qint64 Right() const { return X + Width; }
    qint64 Bottom() const { return Y + Height; }
};
// False when the element's place or size cannot be read (an element of an unknown kind is never
// built, so nothing has checked them).
bool ReadBox(const TThemeElement& element, TElementBox& box);
// The display element is the area itself, never one of its rectangles.
bool IsDisplay(const TThemeElement& element);
int ClampToInt(qint64 value);

// The pointer in the designer's element area: a press selects the topmost element under it; a
// press on the selected element arms a drag that moves it, or resizes it from its last five
// columns or rows; two presses at one pixel within a second are a double click. Geometry goes
// straight into the theme. No window is involved: the designer acts on what a press reports.
class TDesignerPointer {
public:
    // What a press did.
    enum class TPress {
        None,             // nothing (a button the designer does not use)
        DoubleClick,      // the second press of a double click: the element editor
        SizeWindowRight,  // the system's sizing of the designer from its right edge
        SizeWindowBottom, // ... from its bottom edge
        MoveWindow,       // nothing hit: the system's move of the designer window
        Select,           // an element was hit (and selected)
    };
    // What a move did.
    struct TMove {
        bool Tracked = false; // false: no press armed a drag, the cursor stays as it is
        bool Changed = false; // the selected element moved or changed size
        Qt::CursorShape Cursor = Qt::ArrowCursor;
    };

    explicit TDesignerPointer(TTheme& theme) : theme_(&theme) {}

    // The size of the element area; its last columns and rows size the window.
    void SetArea(int width, int height);
    TPress Press(Qt::MouseButton button, int x, int y);
    TMove Move(int x, int y);
    void Release();
    // Keeps the selection on an element of the theme's list.
    void ThemeChanged(const TThemeChange& change);
    // The theme is about to go: nothing of it is touched from now on.
    void Detach();
    void Deselect() { selected_ = nullptr; }

    TThemeElement* SelectedElement() const { return selected_; }
    bool DragArmed() const { return dragArmed_; }
    bool ButtonHeld() const { return buttonHeld_; }
    bool ResizeRight() const { return resizeRight_; }
    bool ResizeBottom() const { return resizeBottom_; }
    int GrabX() const { return grabX_; }
    int GrabY() const { return grabY_; }

private:
    TTheme* theme_;
    int width_ = 0;
    int height_ = 0;
    TThemeElement* selected_ = nullptr;
    bool dragArmed_ = false;
    bool buttonHeld_ = false;
    bool resizeRight_ = false;
    bool resizeBottom_ = false;
    int grabX_ = 0;
    int grabY_ = 0;
    // No press yet: no pixel of the area matches.
    int lastPressX_ = -1;
    int lastPressY_ = -1;
    qint64 lastPressTime_ = 0;
};
