#include "ui/designer/Designer.h"

#include "raster/Polygon32.h"
#include "seams/Clock.h"
#include "seams/Messages.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"
#include "ui/GeneralError.h"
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
const QString kMain = QStringLiteral("main");
const QString kDisplay = QStringLiteral("DISPLAY");

// Two presses at the same pixel at most this far apart are a double click.
constexpr qint64 kDoubleClickTime = 1000;
// Presses this close to the window's right or bottom edge size the window.
constexpr int kWindowEdge = 5;
// The last columns (rows) of the selected element that resize it: x + width - 5 to x + width.
constexpr int kElementEdge = 5;
constexpr int kMinimumElementSize = 5;
constexpr int kMinimumWidth = 5;
// A theme asking for a larger main element gets a designer of this size.
constexpr int kMaximumSide = TBitmap32::kMaxSide;
constexpr int kButtonWidth = 31;
constexpr int kButtonHeight = 30;
constexpr int kCloseSize = 32;
constexpr int kFadeMs = 100;

constexpr TSurfaceColour kSelectedColour = 0x77FF00; // RGB(119, 255, 0)
constexpr TSurfaceColour kElementColour = 0x7711FF;  // RGB(119, 17, 255)
constexpr TSurfaceColour kLabelColour = 0xE6FFFFFFu; // white, alpha 230

TDesigner::TElementEditor elementEditor;

int ClampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// An element's rectangle; false when its attributes cannot be read (an element of an unknown
// kind is never built, so nothing has checked them).
struct TBox {
    qint64 X = 0, Y = 0, Width = 0, Height = 0;
    qint64 Right() const { return X + Width; }
    qint64 Bottom() const { return Y + Height; }
};
bool ReadBox(const TThemeElement& element, TBox& box) {
    try {
        box = {element.X(), element.Y(), element.Width(), element.Height()};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
bool IsDisplay(const TThemeElement& element) {
    return element.Kind() == kDisplay;
}

// Icons are drawn on a 24-unit grid, once per designer; nothing is read from disk.
QIcon DrawnIcon(int size, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}
QPen Line(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
void DrawPlus(QPainter& p) {
    p.setPen(Line(QColor(0x2E, 0x9E, 0x3E), 4));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}
void DrawPencil(QPainter& p) {
    p.translate(12, 12);
    p.rotate(-45);
    p.setPen(QPen(QColor(0x50, 0x40, 0x10), 1));
    p.setBrush(QColor(0xF2, 0xB6, 0x2C));
    p.drawRect(QRectF(-6, -3, 13, 6));
    QPainterPath tip;
    tip.moveTo(-6, -3);
    tip.lineTo(-11, 0);
    tip.lineTo(-6, 3);
    tip.closeSubpath();
    p.setBrush(QColor(0xE8, 0xD0, 0xA8));
    p.drawPath(tip);
    p.setBrush(QColor(0xD0, 0x50, 0x50));
    p.drawRect(QRectF(7, -3, 3, 6));
}
void DrawCross(QPainter& p, const QColor& colour) {
    p.setPen(Line(colour, 4));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}
void DrawEye(QPainter& p) {
    p.setPen(Line(QColor(0x30, 0x60, 0xA0), 2));
    p.drawEllipse(QRectF(3, 7, 18, 10));
    p.setBrush(QColor(0x30, 0x60, 0xA0));
    p.drawEllipse(QRectF(9, 9, 6, 6));
}
void DrawCloseBox(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x50, 0x50, 200));
    p.drawEllipse(QRectF(4, 4, 16, 16));
    p.setPen(Line(Qt::white, 2));
    p.drawLine(QPointF(9, 9), QPointF(15, 15));
    p.drawLine(QPointF(15, 9), QPointF(9, 15));
}
void DrawImage(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0x9C, 0xD0, 0xF5));
    p.drawRect(QRectF(3, 4, 18, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xA6, 0x3C));
    p.drawPolygon(QPolygonF({QPointF(3.8, 19.2), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13),
                             QPointF(20.2, 19.2)}));
    p.setBrush(QColor(0xF5, 0xC8, 0x20));
    p.drawEllipse(QRectF(14, 6, 4, 4));
}
void DrawGraph(QPainter& p) {
    p.setPen(Line(QColor(0x40, 0x40, 0x40), 1.5));
    p.drawLine(QPointF(4, 3), QPointF(4, 20));
    p.drawLine(QPointF(4, 20), QPointF(21, 20));
    p.setPen(Line(QColor(0x20, 0x90, 0x30), 2.5));
    p.drawPolyline(QPolygonF(
        {QPointF(5, 16), QPointF(9, 10), QPointF(13, 13), QPointF(17, 6), QPointF(21, 9)}));
}
void DrawText(QPainter& p) {
    p.setPen(Line(QColor(0x30, 0x30, 0x30), 3.5));
    p.drawLine(QPointF(5, 5), QPointF(19, 5));
    p.drawLine(QPointF(12, 5), QPointF(12, 20));
}
void DrawShape(QPainter& p) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x80), 1.5));
    p.setBrush(QColor(0x80, 0x90, 0xF0));
    p.drawRect(QRectF(3, 3, 12, 12));
    p.setBrush(QColor(0xF0, 0x90, 0x60));
    p.drawEllipse(QRectF(9, 9, 12, 12));
}
void DrawProgress(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 8, 20, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0xA0, 0x40));
    p.drawRect(QRectF(3, 9, 11, 6));
}
void DrawArrow(QPainter& p, bool up) {
    if (!up) {
        p.translate(0, 24);
        p.scale(1, -1);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x60, 0xA0));
    p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20, 12), QPointF(15, 12), QPointF(15, 21),
                             QPointF(9, 21), QPointF(9, 12), QPointF(4, 12)}));
}
void DrawCopies(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0xD8, 0xD8, 0xD8));
    p.drawRect(QRectF(3, 3, 12, 12));
    p.setBrush(QColor(0xB0, 0xC8, 0xF0));
    p.drawRect(QRectF(9, 9, 12, 12));
}
void DrawBackground(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRect(QRectF(3, 4, 18, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x77, 0x11, 0xFF));
    p.drawRect(QRectF(6, 7, 8, 6));
}

// The element area: shows the schematic with a dotted outline and hands the pointer to the
// designer.
class TBorder final : public QWidget {
public:
    explicit TBorder(TDesigner& designer) : QWidget(&designer), designer_(designer) {
        setObjectName(QStringLiteral("Border"));
        setMouseTracking(true); // the cursor follows the element edges without a button held
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, designer_.Schematic().Image());
        QPen pen(palette().color(QPalette::Button));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The designer may be gone when a handler returns (the editor runs in between): nothing of
    // this widget is used after the call.
    void mousePressEvent(QMouseEvent* event) override {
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
    elementEditor = std::move(editor);
}

bool TDesigner::CanFade() {
    // Offscreen, minimal and Wayland windows have no opacity of their own in Qt.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}

TDesigner::TDesigner(TTheme& theme, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), theme_(&theme) {
    setObjectName(QStringLiteral("Designer"));
    setWindowTitle(QStringLiteral("Designer"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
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
    connect(bClose, &QToolButton::clicked, this, &TDesigner::FadeOutAndClose);
    BuildMenus();
    BuildToolBar();

    setMinimumSize(kMinimumWidth, ToolBarHeight() + 5);
    resize(183, 249);

    handler_ =
        theme_->AddChangeHandler([this](const TThemeChange& change) { ThemeChanged(change); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TDesigner::FocusWindowChanged);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TDesigner::ApplicationQuitting);

    fade_.setDuration(kFadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setWindowOpacity(value.toDouble()); });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        if (fade_.endValue().toDouble() == 0.0)
            close(); // faded out
    });
}

TDesigner::~TDesigner() {
    if (theme_)
        theme_->RemoveChangeHandler(handler_);
}

void TDesigner::BuildToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->setContentsMargins(0, 0, 0, 0);
    ToolBar->setAutoFillBackground(true);
    ToolBar->setPalette(QApplication::palette());
    // Right-clicks on the toolbar open the designer's own menu.
    ToolBar->setContextMenuPolicy(Qt::NoContextMenu);

    auto button = [this](const QString& name, const QString& hint, const QIcon& icon) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this); // the hint shows at once
        ToolBar->addWidget(b);
        return b;
    };
    bAdd = button(QStringLiteral("bAdd"), QStringLiteral("Insert new Element"),
                  DrawnIcon(24, DrawPlus));
    bAdd->setMenu(NewElementsPopup);
    bAdd->setPopupMode(QToolButton::MenuButtonPopup);
    bAdd->setFixedSize(kButtonWidth + 12, kButtonHeight); // room for the drop-down arrow
    connect(bAdd, &QToolButton::clicked, this, [this] { NewElementsPopup->popup(QCursor::pos()); });

    bEdit =
        button(QStringLiteral("bEdit"), QStringLiteral("Edit Elements"), DrawnIcon(24, DrawPencil));
    bEdit->setMenu(EditPopup);
    bEdit->setPopupMode(QToolButton::MenuButtonPopup);
    bEdit->setFixedSize(kButtonWidth + 12, kButtonHeight);
    connect(bEdit, &QToolButton::clicked, this, [this] { EditPopup->popup(QCursor::pos()); });

    bDelete = button(QStringLiteral("bDelete"), QStringLiteral("Delete Element"),
                     DrawnIcon(24, [](QPainter& p) { DrawCross(p, QColor(0xD0, 0x30, 0x30)); }));
    connect(bDelete, &QToolButton::clicked, this,
            [this] { Guarded([this] { DeleteSelected(); }); });

    bDoPreviews = new QToolButton(ToolBar);
    bDoPreviews->setObjectName(QStringLiteral("bDoPreviews"));
    bDoPreviews->setToolTip(QStringLiteral("Preview"));
    bDoPreviews->setCheckable(true);
    bDoPreviews->setIcon(DrawnIcon(24, DrawEye));
    bDoPreviews->setFixedSize(kButtonWidth, kButtonHeight);
    ToolBar->addWidget(bDoPreviews)->setVisible(false);
    connect(bDoPreviews, &QToolButton::clicked, this, &TDesigner::Repaint);

    ToolBar->setFixedHeight(ToolBar->sizeHint().height());
}

void TDesigner::BuildMenus() {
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
    connect(closeEntry, &QAction::triggered, this, &TDesigner::FadeOutAndClose);
}

int TDesigner::ToolBarHeight() const {
    return ToolBar ? ToolBar->height() : 0;
}

bool TDesigner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter)
        if (auto* button = qobject_cast<QToolButton*>(watched))
            QToolTip::showText(QCursor::pos(), button->toolTip(), button);
    return QWidget::eventFilter(watched, event);
}

void TDesigner::Repaint() {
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
    if (!theme_)
        return;
    surface_.SetSize(std::max(0, width()), std::max(0, AreaHeight()));
    surface_.Clear(0xFF000000u);
    TThemeElements& elements = theme_->Elements();
    const qint64 n = elements.Count();
    for (int i = 0; i < elements.Count(); ++i) {
        TThemeElement& element = elements.Item(i);
        TBox box;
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
        const bool selected = &element == SelectedElement;
        const TSurfaceColour colour =
            (TSurfaceColour(alpha) << 24) | (selected ? kSelectedColour : kElementColour);
        polygon.Fill(surface_, colour);
        surface_.RenderText(box.X + 5, box.Y + 5,
                            element.Name() + QStringLiteral(" (") + element.Kind() +
                                QLatin1Char(')'),
                            kLabelColour);
        if (ButtonHeld && selected)
            surface_.RenderText(box.X + 5, box.Bottom() - 10 - 5,
                                QStringLiteral("(%1,%2) %3x%4")
                                    .arg(box.X)
                                    .arg(box.Y)
                                    .arg(box.Width)
                                    .arg(box.Height),
                                kLabelColour);
        polygon.Outline(surface_, colour);
    }
}

TDesigner::TPress TDesigner::BorderMouseDown(Qt::MouseButton button, int x, int y) {
    if (!theme_)
        return TPress::None;
    // The right button only selects what it hits, for the menu that follows; the menu takes the
    // release, so nothing may wait for it.
    const bool left = button == Qt::LeftButton;
    if (!left && button != Qt::RightButton)
        return TPress::None;
    if (left) {
        const qint64 now = TickCount();
        if (x == LastPressX && y == LastPressY && now - LastPressTime <= kDoubleClickTime) {
            EditSelected(); // LastPressTime stays: the next press is timed from the first
            return TPress::DoubleClick;
        }
        LastPressX = x;
        LastPressY = y;
        LastPressTime = now;
        if (x > width() - kWindowEdge) {
            if (QWindow* window = windowHandle())
                window->startSystemResize(Qt::RightEdge);
            return TPress::SizeWindowRight;
        }
        if (y > AreaHeight() - kWindowEdge) {
            if (QWindow* window = windowHandle())
                window->startSystemResize(Qt::BottomEdge);
            return TPress::SizeWindowBottom;
        }
    }

    // Hit test from the topmost element down.
    TThemeElements& elements = theme_->Elements();
    TThemeElement* hit = nullptr;
    for (int i = elements.Count() - 1; i >= 0 && !hit; --i) {
        TThemeElement& element = elements.Item(i);
        TBox box;
        if (IsDisplay(element) || !ReadBox(element, box))
            continue;
        if (box.X <= x && x <= box.Right() && box.Y <= y && y <= box.Bottom()) {
            hit = &element;
            DragArmed = hit == SelectedElement;
            SelectedElement = hit;
            GrabX = ClampToInt(x - box.X);
            GrabY = ClampToInt(y - box.Y);
            if (left && x >= box.Right() - kElementEdge)
                ResizeRight = true;
            if (left && y >= box.Bottom() - kElementEdge)
                ResizeBottom = true;
        }
    }
    if (!hit)
        SelectedElement = nullptr;

    TPress result = TPress::Select;
    if (!SelectedElement) {
        result = TPress::MoveWindow;
        if (left)
            if (QWindow* window = windowHandle())
                window->startSystemMove();
    }
    if (left)
        ButtonHeld = true;
    Repaint();
    return result;
}

void TDesigner::BorderMouseMove(int x, int y) {
    if (!DragArmed || !theme_)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (x > width() - kWindowEdge)
        shape = Qt::SizeHorCursor;
    else if (y > AreaHeight() - kWindowEdge)
        shape = Qt::SizeVerCursor;

    TBox box;
    if (ButtonHeld && SelectedElement && ReadBox(*SelectedElement, box)) {
        TThemeElement& element = *SelectedElement;
        if (ResizeRight) {
            const int width = ClampToInt(std::max<qint64>(x - box.X, kMinimumElementSize));
            if (width != box.Width)
                element.SetWidth(width);
        } else if (ResizeBottom) {
            const int height = ClampToInt(std::max<qint64>(y - box.Y, kMinimumElementSize));
            if (height != box.Height)
                element.SetHeight(height);
        } else {
            // No limits: an element may leave the area partly or wholly.
            const int left = ClampToInt(qint64(x) - GrabX);
            const int top = ClampToInt(qint64(y) - GrabY);
            if (left != box.X)
                element.SetX(left);
            if (top != box.Y)
                element.SetY(top);
        }
        Repaint(); // the display follows through the theme's change report
    }
    if (SelectedElement && ReadBox(*SelectedElement, box)) {
        if (box.Right() - kElementEdge <= x && x <= box.Right())
            shape = Qt::SizeHorCursor;
        else if (box.Bottom() - kElementEdge <= y && y <= box.Bottom())
            shape = Qt::SizeVerCursor;
        else
            shape = Qt::ArrowCursor;
    }
    SetBorderCursor(shape);
}

void TDesigner::BorderMouseUp() {
    ButtonHeld = false;
    ResizeRight = false;
    ResizeBottom = false;
    DragArmed = true;
    Repaint();
}

void TDesigner::SetBorderCursor(Qt::CursorShape shape) {
    if (Border && Border->cursor().shape() != shape)
        Border->setCursor(shape);
}

Qt::CursorShape TDesigner::BorderCursor() const {
    return Border ? Border->cursor().shape() : Qt::ArrowCursor;
}

int TDesigner::RunEditor(TThemeElement* element) {
    TBusy busy(*this);
    return elementEditor ? elementEditor(element) : EditElement(element);
}

void TDesigner::AddNewElement(const QString& kind) {
    if (!theme_)
        return;
    TTheme* theme = theme_;
    TThemeElement* element = theme->AddElement(kind);
    if (!element)
        return;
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
    if (!SelectedElement)
        return;
    QPointer<TDesigner> self(this);
    RunEditor(SelectedElement);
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
    if (!SelectedElement || !theme_)
        return;
    TThemeElement* element = SelectedElement;
    const QString name = element->Name();
    QPointer<TDesigner> self(this);
    bool yes = false;
    {
        TBusy busy(*this);
        yes = Messages().Ask(QStringLiteral("Delete Element"),
                             QStringLiteral("Are you sure you want to delete the element '") +
                                 name + QStringLiteral("' from the theme?"),
                             MessageIcon::Question);
    }
    // The theme may have changed while the question was open.
    if (!yes || !self || !theme_ || SelectedElement != element)
        return;
    if (theme_->DeleteElement(name)) {
        SelectedElement = nullptr;
        Repaint();
    }
}

void TDesigner::BringForwards() {
    if (SelectedElement && theme_)
        theme_->MoveElement(SelectedElement->Name(), +1);
    Repaint();
}

void TDesigner::SendBackwards() {
    if (SelectedElement && theme_)
        theme_->MoveElement(SelectedElement->Name(), -1);
    Repaint();
}

void TDesigner::Duplicate() {
    if (SelectedElement && theme_)
        theme_->DuplicateElement(SelectedElement->Name());
}

void TDesigner::ThemeChanged(const TThemeChange& change) {
    if (change.What == TThemeChange::Built) {
        // A new element list: the old elements are gone.
        SelectedElement = nullptr;
        ButtonHeld = false;
        ResizeRight = false;
        ResizeBottom = false;
    } else if (change.What == TThemeChange::ElementRemoved && SelectedElement &&
               theme_->Elements().IndexOf(SelectedElement) < 0) {
        SelectedElement = nullptr;
    }
    Repaint();
}

void TDesigner::FocusWindowChanged(QWindow* window) {
    // Another program becoming active leaves the designer open; so do its own menus, hints,
    // questions and the element editor it opened.
    if (!window || Busy() || !isVisible())
        return;
    const QWindow* own = windowHandle();
    if (!own || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
        return;
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w == own)
            return;
    FadeOutAndClose();
}

void TDesigner::ApplicationQuitting() {
    // The theme is freed after the event loop has ended: let go of it now.
    if (theme_)
        theme_->RemoveChangeHandler(handler_);
    theme_ = nullptr;
    SelectedElement = nullptr;
    fade_.stop();
    hide();
}

void TDesigner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (CanFade()) {
        fade_.stop();
        fade_.setStartValue(0.0);
        fade_.setEndValue(1.0);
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
    if (fade_.state() == QAbstractAnimation::Running && fade_.endValue().toDouble() == 0.0)
        return; // already fading out
    const double from = windowOpacity();
    fade_.stop();
    fade_.setStartValue(from);
    fade_.setEndValue(0.0);
    fade_.start();
}

void TDesigner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int toolBar = ToolBarHeight();
    const int area = std::max(0, height() - toolBar);
    Border->setGeometry(0, 0, width(), area);
    ToolBar->setGeometry(0, area, width(), toolBar);
    bClose->move(width() - kCloseSize, 0);
    bClose->raise();
    Repaint();
    if (!resizeHooked_ || !theme_)
        return;
    // The main element takes the designer's size, and with it the display window.
    TThemeElement* main = theme_->Elements().Find(kMain);
    if (!main)
        return;
    TBox box;
    const bool known = ReadBox(*main, box);
    if (!known || box.Width != width())
        main->SetWidth(width());
    if (!known || box.Height != area)
        main->SetHeight(area);
}

void TDesigner::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu->popup(event->globalPos());
}

TDesigner* OpenDesigner(TTheme* theme, QWidget* display) {
    TThemeElement* main = theme ? theme->Elements().Find(kMain) : nullptr;
    if (!main) {
        Messages().Show(QStringLiteral("Theme Design Error"),
                        QStringLiteral("The theme designer could not be hooked to the given theme "
                                       "because it has no main display element"),
                        MessageIcon::Warning);
        return nullptr;
    }
    const int width = std::clamp(main->Width(), kMinimumWidth, kMaximumSide);
    const int height = std::clamp(main->Height(), 0, kMaximumSide);

    auto* designer = new TDesigner(*theme, display);
    // Right of the display when there is more room there than left of it, 5 pixels apart.
    const QScreen* screen =
        display && display->screen() ? display->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    const qint64 left = display ? display->x() : area.left();
    const qint64 top = display ? display->y() : area.top();
    const qint64 roomLeft = left - area.left();
    const qint64 roomRight = qint64(area.left()) + area.width() - left - width;
    const qint64 x = roomLeft < roomRight ? left + width + 5 : left - width - 5;
    designer->move(ClampToInt(x), ClampToInt(top));
    designer->resize(width, height + designer->ToolBarHeight());
    designer->show();
    designer->activateWindow();
    // Only now: the sizing above must not write back into the theme.
    designer->HookResize();
    return designer;
}
