#pragma once

#include "raster/Bitmap32.h"
#include "ui/designer/DesignerPointer.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QMenu;
class QToolButton;
class QWindow;
class TDesignerToolBar;
class TTheme;
class TThemeElement;
struct TThemeChange;

// The layout designer: a small borderless window beside the display window that shows the
// active theme as a schematic, one translucent rectangle per element over a black area of the
// main element's size. A press selects an element; a press on the selected one drags it, or
// resizes it from its right or bottom edge (see TDesignerPointer). Every change goes straight into
// the theme, which redraws the display within the same call. It closes itself when another window
// of the program becomes active.
class TDesigner final : public QWidget {
    Q_OBJECT
public:
    using TPress = TDesignerPointer::TPress;

    // Holds the theme (not owned) and stays on top of `owner` (the display window) when given.
    TDesigner(TTheme& theme, QWidget* owner = nullptr);
    ~TDesigner() override;

    // The pointer handling of the element area.
    const TDesignerPointer& Pointer() const { return pointer_; }
    TThemeElement* SelectedElement() const { return pointer_.SelectedElement(); }

    // Null once the program has started to end: nothing of the theme is touched after that.
    TTheme* ActiveTheme() const { return theme_; }
    int ToolBarHeight() const;
    // The element area: the whole window above the toolbar.
    int AreaHeight() const { return height() - ToolBarHeight(); }
    // From now on a resize of the window resizes the main element and the display window.
    void HookResize() { resizeHooked_ = true; }
    // The schematic as the window shows it, drawn again first if anything changed since.
    const TBitmap32& Schematic();
    // Closes the window, after fading it out where the window system can.
    void FadeOutAndClose();
    // Marks the schematic for drawing again and schedules the window's paint.
    void Repaint();
    // Whether the window fades in and out: only where the window system has window opacity.
    static bool CanFade();
    // What opens the element editor on an element and answers QDialog::Accepted or Rejected;
    // EditElement unless replaced (tests script the editor's answer). An empty one restores it.
    using TElementEditor = std::function<int(TThemeElement*)>;
    static void SetElementEditor(TElementEditor editor);

    // Pointer handling of the element area, in client coordinates.
    TPress BorderMouseDown(Qt::MouseButton button, int x, int y);
    void BorderMouseMove(int x, int y);
    void BorderMouseUp();
    Qt::CursorShape BorderCursor() const;

    // The commands of the toolbar and the menus.
    void AddNewElement(const QString& kind);
    void EditSelected();
    void EditBackground();
    void DeleteSelected();
    void BringForwards();
    void SendBackwards();
    void Duplicate();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class TBusy;
    void BuildToolBar();
    void BuildMenus();
    void PaintSchematic();
    void ThemeChanged(const TThemeChange& change);
    void FocusWindowChanged(QWindow* window);
    void ApplicationQuitting();
    void SetBorderCursor(Qt::CursorShape shape);
    bool Busy() const { return busy_ > 0; }
    // Opens the element editor on `element`; the window stays open meanwhile.
    int RunEditor(TThemeElement* element);

    TTheme* theme_;
    TDesignerPointer pointer_;
    int handler_ = 0;
    TBitmap32 surface_;
    bool dirty_ = true;
    bool resizeHooked_ = false;
    int busy_ = 0;
    // The designer has been the active window since it was shown.
    bool activated_ = false;
    QVariantAnimation fade_;

    QWidget* Border = nullptr;
    QToolButton* bClose = nullptr;
    TDesignerToolBar* ToolBar = nullptr;
    QMenu* NewElementsPopup = nullptr;
    QMenu* EditPopup = nullptr;
    QMenu* PopupMenu = nullptr;
};

// Opens the designer on the theme beside the display window, or, for a theme without an
// element named "main", tells the user so and opens nothing. Returns the shown designer, which
// deletes itself when it closes.
TDesigner* OpenDesigner(TTheme* theme, QWidget* display);
