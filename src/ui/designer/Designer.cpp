/*
 * A frameless window for laying out a theme's elements. TBorder paints a schematic of the element
 * boxes and passes mouse input to the designer, which lets its pointer object classify it and then
 * starts system moves and resizes, repaints, or opens the element editor. Repaint only marks the
 * schematic dirty; Schematic redraws it when the border paints. Theme changes arrive through a
 * change handler. The window fades in and out where the platform supports opacity, and fades out
 * when the user turns to another window. Once HookResize has been called, resizing the window
 * writes the main element's size back into the theme.
 */
#include "ui/designer/Designer.h"

#include "raster/Polygon32.h"
#include "seams/Messages.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "ui/GeneralError.h"
#include "ui/designer/DesignerIcons.h"
#include "ui/designer/DesignerToolBar.h"
#include "ui/editor/ElementEditor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using namespace DesignerIcons;
// Name of the element whose box is the whole display; OpenDesigner sizes the designer from it, and
// resizes write back into it.
const QString kMain = QStringLiteral("main");

// Narrowest width of the designer; also the lower bound for the main element's width in
// OpenDesigner.
constexpr int kMinimumWidth = 5;
// A theme asking for a larger main element gets a designer of this size.
constexpr int kMaximumSide = TBitmap32::kMaxSide;
// Side of the close button and its icon, in pixels; the button sits in the top right corner.
constexpr int kCloseSize = 32;
// Duration of both the fade in and the fade out.
constexpr int kFadeMs = 100;

// Only the low 24 bits hold colour; PaintSchematic ORs each element's alpha into the top byte.
constexpr TSurfaceColour kSelectedColour = 0x77FF00; // RGB(119, 255, 0)
constexpr TSurfaceColour kElementColour = 0x7711FF;  // RGB(119, 17, 255)
constexpr TSurfaceColour kLabelColour = 0xE6FFFFFFu; // white, alpha 230

// Shared by all designers. When empty, RunEditor falls back to EditElement.
TDesigner::TElementEditor elementEditor;

// The element area: shows the schematic with a dotted outline and hands the pointer to the
// designer.
class TBorder final : public QWidget {
public:
    explicit TBorder(TDesigner& designer) : QWidget(&designer), designer_(designer) {
        setObjectName(QStringLiteral("Border"));
        setMouseTracking(true); // the cursor follows the element edges without a button held
        // The paint event draws the schematic over the whole widget, so Qt does not erase the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Schematic() redraws first when a Repaint is pending.
        painter.drawImage(0, 0, designer_.Schematic().Image());
        QPen pen(palette().color(QPalette::Button));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the right and bottom dotted lines fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The designer may be gone when a handler returns (the editor runs in between): nothing of
    // this widget is used after the call.
    void mousePressEvent(QMouseEvent* event) override {
        // Qt gives a floating-point position; it is truncated to whole pixels.
        const QPoint p = event->position().toPoint();
        designer_.BorderMouseDown(event->button(), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        designer_.BorderMouseMove(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { designer_.BorderMouseUp(); }

private:
    TDesigner& designer_;
};
} // namespace

// Counts a question or an editor the designer has opened: the window that shows it becoming
// active is not the user turning to another window.
class TDesigner::TBusy {
public:
    // A counter rather than a flag, so nested questions and editors each hold it. The QPointer
    // lets the destructor skip the decrement when the designer was destroyed while a dialog ran.
    explicit TBusy(TDesigner& designer) : designer_(&designer) { ++designer.busy_; }
    ~TBusy() {
        if (designer_)
            --designer_->busy_;
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    QPointer<TDesigner> designer_;
};

void TDesigner::SetElementEditor(TElementEditor editor) {
    // Stored globally, so the editor also applies to designers opened later.
    elementEditor = std::move(editor);
}

bool TDesigner::CanFade() {
    // Offscreen, minimal and Wayland windows have no opacity of their own in Qt.
    const QString platform = QGuiApplication::platformName();
    // Fading happens only where setWindowOpacity has an effect; elsewhere showEvent shows the
    // window at once and FadeOutAndClose closes it at once.
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}

TDesigner::TDesigner(TTheme& theme, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), theme_(&theme), pointer_(theme) {
    setObjectName(QStringLiteral("Designer"));
    setWindowTitle(QStringLiteral("Designer"));
    // Closing deletes the designer. This is why the commands hold a QPointer across every dialog
    // they open.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // The font RenderText uses for the element labels.
    surface_.Font.Name = QStringLiteral("Verdana");
    surface_.Font.Size = 10;

    Border = new TBorder(*this);
    bClose = new QToolButton(this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setAutoRaise(true);
    bClose->setFixedSize(kCloseSize, kCloseSize);
    bClose->setIconSize(QSize(kCloseSize, kCloseSize));
    bClose->setIcon(DrawnIcon(kCloseSize, DrawCloseBox));
    bClose->setFocusPolicy(Qt::NoFocus);
    // The close button fades out rather than closing at once.
    connect(bClose, &QToolButton::clicked, this, &TDesigner::FadeOutAndClose);
    // The menus are built first: the tool bar is given references to them.
    BuildMenus();
    BuildToolBar();

    // The minimum height leaves the tool bar plus 5 pixels of element area.
    setMinimumSize(kMinimumWidth, ToolBarHeight() + 5);
    // A starting size; OpenDesigner resizes the window to the main element's size afterwards.
    resize(183, 249);

    // The handler id is kept so that the destructor or ApplicationQuitting can remove it.
    handler_ =
        theme_->AddChangeHandler([this](const TThemeChange& change) { ThemeChanged(change); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TDesigner::FocusWindowChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TDesigner::ApplicationQuitting);

    fade_.setDuration(kFadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        // Only a fade towards zero closes the window; a finished fade in leaves it open.
        if (fade_.endValue().toDouble() == 0.0)
            close(); // faded out
    });
}

TDesigner::~TDesigner() {
    // theme_ is null after ApplicationQuitting, which has already removed the handler.
    if (theme_)
        theme_->RemoveChangeHandler(handler_);
}

void TDesigner::BuildToolBar() {
    // The delete command runs through Guarded, so an exception becomes an error box; the last
    // callback repaints the schematic.
    ToolBar = new TDesignerToolBar(
        *NewElementsPopup, *EditPopup, [this] { Guarded([this] { DeleteSelected(); }); },
        [this] { Repaint(); }, this);
}

void TDesigner::BuildMenus() {
    // Adds an action named for lookup and connects it to a member command run under Guarded.
    auto entry = [this](QMenu* menu, const QString& name, const QString& caption, const QIcon& icon,
                        void (TDesigner::*command)()) {
        QAction* action = menu->addAction(icon, caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                [this, command] { Guarded([this, command] { (this->*command)(); }); });
        return action;
    };

    NewElementsPopup = new QMenu(this);
    NewElementsPopup->setObjectName(QStringLiteral("NewElementsPopup"));
    // One row per element kind: object name, caption, the kind string passed to AddNewElement, and
    // the icon painter.
    struct Kind {
        const char* name;
        const char* caption;
        const char* kind;
        void (*draw)(QPainter&);
    } const kinds[] = {
        {"mImage", "Image", "IMAGE", DrawImage},
        {"mGraph", "Graph", "GRAPH", DrawGraph},
        {"mText", "Text", "TEXT", DrawText},
        {"mShape", "Shape", "SHAPE", DrawShape},
        {"mProgress", "Progress", "PROGRESS", DrawProgress},
    };
    for (const Kind& k : kinds) {
        QAction* action =
            NewElementsPopup->addAction(DrawnIcon(16, k.draw), QString::fromLatin1(k.caption));
        action->setObjectName(QString::fromLatin1(k.name));
        const QString kind = QString::fromLatin1(k.kind);
        connect(action, &QAction::triggered, this,
                [this, kind] { Guarded([this, kind] { AddNewElement(kind); }); });
    }

    EditPopup = new QMenu(this);
    EditPopup->setObjectName(QStringLiteral("EditPopup"));
    QAction* editSelected =
        entry(EditPopup, QStringLiteral("mEditSelected"), QStringLiteral("Edit Selected.."),
              DrawnIcon(16, DrawPencil), &TDesigner::EditSelected);
    EditPopup->setDefaultAction(editSelected); // shown bold
    entry(EditPopup, QStringLiteral("mEditBackground"), QStringLiteral("Edit Background.."),
          DrawnIcon(16, DrawBackground), &TDesigner::EditBackground);
    EditPopup->addSeparator();
    const QIcon up = DrawnIcon(16, [](QPainter& p) { DrawArrow(p, true); });
    const QIcon down = DrawnIcon(16, [](QPainter& p) { DrawArrow(p, false); });
    entry(EditPopup, QStringLiteral("mBringForwards"), QStringLiteral("Bring Forwards"), up,
          &TDesigner::BringForwards);
    entry(EditPopup, QStringLiteral("mSendBackwards"), QStringLiteral("Send Backwards"), down,
          &TDesigner::SendBackwards);
    entry(EditPopup, QStringLiteral("mDuplicate"), QStringLiteral("Duplicate"),
          DrawnIcon(16, DrawCopies), &TDesigner::Duplicate);

    // The right-click menu, opened by contextMenuEvent.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    entry(PopupMenu, QStringLiteral("mBringSelectedForward"),
          QStringLiteral("Bring Selected Forward"), up, &TDesigner::BringForwards);
    entry(PopupMenu, QStringLiteral("mSendSelectedBackwards"),
          QStringLiteral("Send Selected Backwards"), down, &TDesigner::SendBackwards);
    QAction* closeEntry = PopupMenu->addAction(
        DrawnIcon(16, [](QPainter& p) { DrawCross(p, QColor(0x60, 0x60, 0x60)); }),
        QStringLiteral("&Close"));
    closeEntry->setObjectName(QStringLiteral("mClose"));
    // Close from the menu fades out, like the close button.
    connect(closeEntry, &QAction::triggered, this, &TDesigner::FadeOutAndClose);
}

int TDesigner::ToolBarHeight() const {
    // Zero until BuildToolBar has run; the constructor's minimum size depends on it being built
    // already.
    return ToolBar ? ToolBar->height() : 0;
}

void TDesigner::Repaint() {
    // Repeated calls before the next paint cost a single redraw, done in Schematic.
    dirty_ = true;
    if (Border)
        Border->update();
}

const TBitmap32& TDesigner::Schematic() {
    if (dirty_) {
        dirty_ = false;
        PaintSchematic();
    }
    return surface_;
}

void TDesigner::PaintSchematic() {
    // After quitting there is no theme, and the last image stays as it was.
    if (!theme_)
        return;
    // Sized to the element area only, not counting the tool bar; a negative height becomes zero.
    surface_.SetSize(std::max(0, width()), std::max(0, AreaHeight()));
    surface_.Clear(0xFF000000u);
    TThemeElements& elements = theme_->Elements();
    // n is 64-bit, so the alpha arithmetic below is done in 64 bits.
    const qint64 n = elements.Count();
    for (int i = 0; i < elements.Count(); ++i) {
        TThemeElement& element = elements.Item(i);
        TElementBox box;
        // The display element itself and elements whose box cannot be read are not drawn.
        if (IsDisplay(element) || !ReadBox(element, box))
            continue;
        TPolygon32 polygon;
        polygon.Antialiased = false;
        polygon.Add(box.X, box.Y);
        polygon.Add(box.Right(), box.Y);
        polygon.Add(box.Right(), box.Bottom());
        polygon.Add(box.X, box.Bottom());
        // Later elements are more opaque.
        const qint64 alpha = std::clamp<qint64>((150 * i + n - 1) / n, 0, 255);
        // The selected element is found by address, not by name.
        const bool selected = &element == pointer_.SelectedElement();
        const TSurfaceColour colour =
            (TSurfaceColour(alpha) << 24) | (selected ? kSelectedColour : kElementColour);
        polygon.Fill(surface_, colour);
        surface_.RenderText(box.X + 5, box.Y + 5,
                            element.Name() + QStringLiteral(" (") + element.Kind() +
                                QLatin1Char(')'),
                            kLabelColour);
        // While the selected element is dragged, its position and size are written near its bottom
        // edge, at Bottom() − 15.
        if (pointer_.ButtonHeld() && selected)
            surface_.RenderText(box.X + 5, box.Bottom() - 10 - 5,
                                QStringLiteral("(%1,%2) %3x%4")
                                    .arg(box.X)
                                    .arg(box.Y)
                                    .arg(box.Width)
                                    .arg(box.Height),
                                kLabelColour);
        // The outline is drawn last, over the fill and the labels, in the same colour.
        polygon.Outline(surface_, colour);
    }
}

TDesigner::TPress TDesigner::BorderMouseDown(Qt::MouseButton button, int x, int y) {
    // The area size is handed over before each press and move, so the pointer measures edges
    // against the current window.
    pointer_.SetArea(width(), AreaHeight());
    const TPress press = pointer_.Press(button, x, y);
    QWindow* window = windowHandle();
    switch (press) {
    case TPress::None:
        return press;
    case TPress::DoubleClick:
        // Returns without a Repaint of its own: EditSelected repaints only if the designer
        // survived the editor.
        EditSelected();
        return press;
    case TPress::SizeWindowRight:
        // windowHandle() is null before the window is shown. After a system resize starts,
        // resizeEvent does the repainting.
        if (window)
            window->startSystemResize(Qt::RightEdge);
        return press;
    case TPress::SizeWindowBottom:
        if (window)
            window->startSystemResize(Qt::BottomEdge);
        return press;
    case TPress::MoveWindow:
        // Only the left button moves the window; any MoveWindow press still falls through to the
        // repaint.
        if (window && button == Qt::LeftButton)
            window->startSystemMove();
        break;
    case TPress::Select:
        break;
    }
    Repaint();
    return press;
}

void TDesigner::BorderMouseMove(int x, int y) {
    pointer_.SetArea(width(), AreaHeight());
    const TDesignerPointer::TMove move = pointer_.Move(x, y);
    if (move.Changed)
        Repaint(); // the display follows through the theme's change report
    // The cursor is changed only when the pointer reports that it tracked the move.
    if (move.Tracked)
        SetBorderCursor(move.Cursor);
}

void TDesigner::BorderMouseUp() {
    pointer_.Release();
    Repaint();
}

void TDesigner::SetBorderCursor(Qt::CursorShape shape) {
    // The cursor is set only when the shape differs, to avoid redundant setCursor calls on every
    // move.
    if (Border && Border->cursor().shape() != shape)
        Border->setCursor(shape);
}

Qt::CursorShape TDesigner::BorderCursor() const {
    return Border ? Border->cursor().shape() : Qt::ArrowCursor;
}

int TDesigner::RunEditor(TThemeElement* element) {
    // Held while the editor is open, so its window taking focus does not make FocusWindowChanged
    // close the designer.
    TBusy busy(*this);
    if (elementEditor)
        return elementEditor(element);
    // Without a theme, nothing opens and the result counts as a cancel.
    return theme_ ? EditElement(*theme_, element) : int(QDialog::Rejected);
}

void TDesigner::AddNewElement(const QString& kind) {
    if (!theme_)
        return;
    // The theme is kept in a local because `this` may be deleted while the editor runs.
    TTheme* theme = theme_;
    TThemeElement* element = theme->AddElement(kind);
    if (!element)
        return;
    // Becomes null if the designer is deleted while the editor is open.
    QPointer<TDesigner> self(this);
    const int result = RunEditor(element);
    // The new element goes again on Cancel, even if the designer closed meanwhile; unless the
    // theme was rebuilt while the editor was open and it is gone anyway.
    if (result != QDialog::Accepted && theme->Elements().IndexOf(element) >= 0)
        theme->DeleteElement(element->Name());
    if (self)
        Repaint();
}

void TDesigner::EditSelected() {
    if (!SelectedElement())
        return;
    QPointer<TDesigner> self(this);
    RunEditor(SelectedElement());
    if (self)
        Repaint();
}

void TDesigner::EditBackground() {
    if (!theme_)
        return;
    TThemeElement* main = theme_->Elements().Find(kMain);
    if (!main)
        return;
    QPointer<TDesigner> self(this);
    RunEditor(main);
    if (self)
        Repaint();
}

void TDesigner::DeleteSelected() {
    if (!SelectedElement() || !theme_)
        return;
    TThemeElement* element = SelectedElement();
    // The name is copied before the question opens, because the element may be gone once it
    // closes.
    const QString name = element->Name();
    QPointer<TDesigner> self(this);
    bool yes = false;
    {
        // Held only for the question's scope.
        TBusy busy(*this);
        yes = Messages().Ask(QStringLiteral("Delete Element"),
                             QStringLiteral("Are you sure you want to delete the element '") +
                                 name + QStringLiteral("' from the theme?"),
                             MessageIcon::Question);
    }
    // The theme may have changed while the question was open.
    if (!yes || !self || !theme_ || SelectedElement() != element)
        return;
    if (theme_->DeleteElement(name)) {
        // The deleted element can no longer be the selection.
        pointer_.Deselect();
        Repaint();
    }
}

void TDesigner::BringForwards() {
    if (SelectedElement() && theme_)
        theme_->MoveElement(SelectedElement()->Name(), +1);
    Repaint();
}

void TDesigner::SendBackwards() {
    if (SelectedElement() && theme_)
        theme_->MoveElement(SelectedElement()->Name(), -1);
    Repaint();
}

void TDesigner::Duplicate() {
    if (SelectedElement() && theme_)
        theme_->DuplicateElement(SelectedElement()->Name());
}

void TDesigner::ThemeChanged(const TThemeChange& change) {
    // The pointer updates its state first, so the repaint sees the changed theme.
    pointer_.ThemeChanged(change);
    Repaint();
}

void TDesigner::FocusWindowChanged(QWindow* window) {
    // Another program becoming active leaves the designer open; so do its own menus, hints,
    // questions and the element editor it opened.
    if (!window || Busy() || !isVisible())
        return;
    const QWindow* own = windowHandle();
    // Popups and tool tips taking focus never count as the user turning away.
    if (!own || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    // Walks up the transient parents, so a dialog owned by the designer counts as the designer.
    // Being the focus window once sets activated_.
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w == own) {
            activated_ = true;
            return;
        }
    // A menu of the display that opened the designer gives the activation back to the display
    // as it closes, which may come after the designer was shown: until the designer has been
    // active once, the display becoming active is not the user turning away.
    const QWidget* opener = parentWidget();
    if (!activated_ && opener && window == opener->windowHandle())
        return;
    // Any other window of this program becoming active fades the designer out.
    FadeOutAndClose();
}

void TDesigner::ApplicationQuitting() {
    // The theme is freed after the event loop has ended: let go of it now.
    if (theme_)
        theme_->RemoveChangeHandler(handler_);
    theme_ = nullptr;
    // The pointer lets go of the theme as well.
    pointer_.Detach();
    // Stopped so that a running fade cannot change the opacity of the hidden window.
    fade_.stop();
    hide();
}

void TDesigner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show fades in from zero, including after an earlier fade.
    if (CanFade()) {
        fade_.stop();
        fade_.setStartValue(0.0);
        fade_.setEndValue(1.0);
        // Set before the animation starts, so the first frame is not drawn at full opacity.
        setWindowOpacity(0.0);
        fade_.start();
    }
}

void TDesigner::FadeOutAndClose() {
    // Only the designer's own ways of closing fade: a close from outside (the program quitting
    // closes every window, and gives up if one refuses) is taken at once.
    if (!CanFade() || !isVisible() || !theme_) {
        close();
        return;
    }
    // A second request during a fade out is ignored. During a fade in, the fade reverses from the
    // current opacity.
    if (fade_.state() == QAbstractAnimation::Running && fade_.endValue().toDouble() == 0.0)
        return; // already fading out
    // Half faded in at 0.5, the window fades out from 0.5 over the full 100 ms.
    const double from = windowOpacity();
    fade_.stop();
    fade_.setStartValue(from);
    fade_.setEndValue(0.0);
    fade_.start();
}

void TDesigner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int toolBar = ToolBarHeight();
    // The element area is whatever height is left above the tool bar, and never negative.
    const int area = std::max(0, height() - toolBar);
    Border->setGeometry(0, 0, width(), area);
    ToolBar->setGeometry(0, area, width(), toolBar);
    bClose->move(width() - kCloseSize, 0);
    // Kept above the border so that it stays clickable.
    bClose->raise();
    Repaint();
    // Before HookResize, and after quitting, a resize does not touch the theme.
    if (!resizeHooked_ || !theme_)
        return;
    // The main element takes the designer's size, and with it the display window.
    TThemeElement* main = theme_->Elements().Find(kMain);
    if (!main)
        return;
    TElementBox box;
    const bool known = ReadBox(*main, box);
    // A side is written only when it differs, or whenever the box cannot be read.
    if (!known || box.Width != width())
        main->SetWidth(width());
    if (!known || box.Height != area)
        main->SetHeight(area);
}

void TDesigner::contextMenuEvent(QContextMenuEvent* event) {
    // globalPos is in screen coordinates, which popup needs.
    PopupMenu->popup(event->globalPos());
}

TDesigner* OpenDesigner(TTheme* theme, QWidget* display) {
    // A null theme gets the same warning as a theme without a main element.
    TThemeElement* main = theme ? theme->Elements().Find(kMain) : nullptr;
    if (!main) {
        Messages().Show(QStringLiteral("Theme Design Error"),
                        QStringLiteral("The theme designer could not be hooked to the given theme "
                                       "because it has no main display element"),
                        MessageIcon::Warning);
        return nullptr;
    }
    // The height may clamp to zero, because the tool bar is added below it.
    const int width = std::clamp(main->Width(), kMinimumWidth, kMaximumSide);
    const int height = std::clamp(main->Height(), 0, kMaximumSide);

    auto* designer = new TDesigner(*theme, display);
    // Right of the display when there is more room there than left of it, 5 pixels apart.
    const QScreen* screen =
        display && display->screen() ? display->screen() : QGuiApplication::primaryScreen();
    // The whole screen is used here, not the work area.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    const qint64 left = display ? display->x() : area.left();
    const qint64 top = display ? display->y() : area.top();
    const qint64 roomLeft = left - area.left();
    // With the display at x = 100, a width of 200 and a screen from 0 wide 1920, the room is 100
    // on the left and 1620 on the right, so x = 305. The main element's width stands for both the
    // display's width and the designer's.
    const qint64 roomRight = qint64(area.left()) + area.width() - left - width;
    const qint64 x = roomLeft < roomRight ? left + width + 5 : left - width - 5;
    // The 64-bit positions are clamped to int.
    designer->move(ClampToInt(x), ClampToInt(top));
    // The tool bar height is added, so the element area matches the main element's height.
    designer->resize(width, height + designer->ToolBarHeight());
    designer->show();
    designer->activateWindow();
    // Only now: the sizing above must not write back into the theme.
    designer->HookResize();
    // The designer deletes itself when it closes, so callers should not keep this pointer beyond
    // that.
    return designer;
}
