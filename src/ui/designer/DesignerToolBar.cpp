/*
 * Builds the designer's toolbar and keeps it within its width. The constructor creates buttons for
 * new elements and for editing, each with a drop-down of a menu from the caller, plus a delete
 * button, a hidden checkable preview button and a hidden "»" button. Each button is reached
 * through the QAction that addWidget returns, its place. On every resize, Fit shows all the places
 * again. When Needed, the width the layout would take, is more than the toolbar's width, Overflow
 * hides buttons from the last one back and lists them in the "»" menu instead.
 */
#include "ui/designer/DesignerToolBar.h"

#include "ui/designer/DesignerIcons.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

using namespace DesignerIcons;

namespace {
// Every button is 31 by 30. The ones with a menu add kArrowWidth, making 43, and the "»" button is
// 31 / 2 + 2 = 17 wide.
constexpr int kButtonWidth = 31;
constexpr int kButtonHeight = 30;
// Room for the drop-down arrow of a button with a menu.
constexpr int kArrowWidth = 12;
} // namespace

TDesignerToolBar::TDesignerToolBar(QMenu& newElements, QMenu& edit,
                                   std::function<void()> deleteSelected,
                                   std::function<void()> previewToggled, QWidget* parent)
    : QToolBar(parent), newElements_(newElements), edit_(edit) {
    setObjectName(QStringLiteral("ToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(24, 24));
    setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    // The toolbar fills its background with the application palette, so it paints opaquely in the
    // application's colours whatever its parent's palette is.
    setPalette(QApplication::palette());
    // Right-clicks on the toolbar open the designer's own menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    // The menus keep their own places; as entries of the "»" menu they need a caption.
    newElements_.setTitle(QStringLiteral("Insert new Element"));
    // The 16-pixel icons are for the menus' entries in the "»" menu; the buttons use 24-pixel
    // ones.
    newElements_.setIcon(DrawnIcon(16, DrawPlus));
    edit_.setTitle(QStringLiteral("Edit Elements"));
    edit_.setIcon(DrawnIcon(16, DrawPencil));

    bAdd = NewButton(QStringLiteral("bAdd"), QStringLiteral("Insert new Element"),
                     DrawnIcon(24, DrawPlus));
    bAdd->setMenu(&newElements_);
    bAdd->setPopupMode(QToolButton::MenuButtonPopup);
    bAdd->setFixedSize(kButtonWidth + kArrowWidth, kButtonHeight);
    // A click on the main part of the button opens the same menu at the pointer, so both halves of
    // the MenuButtonPopup button lead to it.
    connect(bAdd, &QToolButton::clicked, this, [this] { newElements_.popup(QCursor::pos()); });
    addPlace_ = addWidget(bAdd);

    bEdit = NewButton(QStringLiteral("bEdit"), QStringLiteral("Edit Elements"),
                      DrawnIcon(24, DrawPencil));
    bEdit->setMenu(&edit_);
    bEdit->setPopupMode(QToolButton::MenuButtonPopup);
    bEdit->setFixedSize(kButtonWidth + kArrowWidth, kButtonHeight);
    connect(bEdit, &QToolButton::clicked, this, [this] { edit_.popup(QCursor::pos()); });
    editPlace_ = addWidget(bEdit);

    const QIcon cross = DrawnIcon(24, [](QPainter& p) { DrawCross(p, QColor(0xD0, 0x30, 0x30)); });
    bDelete = NewButton(QStringLiteral("bDelete"), QStringLiteral("Delete Element"), cross);
    connect(bDelete, &QToolButton::clicked, this, deleteSelected);
    deletePlace_ = addWidget(bDelete);

    bDoPreviews = new QToolButton(this);
    bDoPreviews->setObjectName(QStringLiteral("bDoPreviews"));
    bDoPreviews->setToolTip(QStringLiteral("Preview"));
    bDoPreviews->setCheckable(true);
    bDoPreviews->setIcon(DrawnIcon(24, DrawEye));
    bDoPreviews->setFixedSize(kButtonWidth, kButtonHeight);
    // The preview place is hidden and is not among the places Fit and Needed count, so it never
    // takes width.
    addWidget(bDoPreviews)->setVisible(false);
    connect(bDoPreviews, &QToolButton::clicked, this, previewToggled);

    MoreMenu = new QMenu(this);
    MoreMenu->setObjectName(QStringLiteral("MoreMenu"));
    // Delete needs a separate action so it can be an entry of the "»" menu, with the same icon and
    // callback as the button.
    moreDelete_ = new QAction(cross, QStringLiteral("Delete Element"), this);
    moreDelete_->setObjectName(QStringLiteral("mMoreDelete"));
    connect(moreDelete_, &QAction::triggered, this, deleteSelected);
    bMore = NewButton(QStringLiteral("bMore"), QStringLiteral("More commands"), QIcon());
    bMore->setText(QStringLiteral("»"));
    bMore->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bMore->setFixedSize(kButtonWidth / 2 + 2, kButtonHeight);
    bMore->setMenu(MoreMenu);
    bMore->setPopupMode(QToolButton::InstantPopup);
    morePlace_ = addWidget(bMore);
    // The "»" button stays hidden until Overflow needs it.
    morePlace_->setVisible(false);

    // The height is fixed at what the buttons ask for, so resizing never makes the toolbar taller.
    setFixedHeight(sizeHint().height());
}

QToolButton* TDesignerToolBar::NewButton(const QString& name, const QString& hint,
                                         const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(kButtonWidth, kButtonHeight);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this); // the hint shows at once
    return b;
}

// Fit starts from the full set every time, so buttons come back when the toolbar widens. Overflow
// runs only when the width falls short.
void TDesignerToolBar::Fit() {
    for (QAction* place : {addPlace_, editPlace_, deletePlace_})
        place->setVisible(true);
    morePlace_->setVisible(false);
    MoreMenu->clear();
    if (Needed() > width())
        Overflow();
    // Placed now, not at the next layout pass: the buttons shown are the ones that fit.
    layout()->activate();
}

void TDesignerToolBar::Overflow() {
    // The last buttons go first; the "»" button takes their place.
    morePlace_->setVisible(true);
    // Places are hidden one at a time, delete, then edit, then add, stopping as soon as the rest
    // fits. The "»" is made visible first so that its 17 pixels are counted.
    for (QAction* place : {deletePlace_, editPlace_, addPlace_}) {
        place->setVisible(false);
        if (Needed() <= width())
            break;
    }
    // The menu entries follow the toolbar's order, with new elements first.
    if (!addPlace_->isVisible())
        MoreMenu->addMenu(&newElements_);
    if (!editPlace_->isVisible())
        MoreMenu->addMenu(&edit_);
    if (!deletePlace_->isVisible())
        MoreMenu->addAction(moreDelete_);
}

// For example, with margins m, frame f, item margin i and spacing s, showing add, edit and delete
// needs m + 2(f + i) + 43 + s + 43 + s + 31. QAction::isVisible reports what setVisible set, so
// the count holds even before the toolbar is shown.
int TDesignerToolBar::Needed() const {
    // As the toolbar's layout counts: its frame and margins around the shown buttons, with the
    // item spacing between them.
    const QStyle* look = style();
    const QMargins margins = layout()->contentsMargins();
    int needed = margins.left() + margins.right() +
                 2 * (look->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this) +
                      look->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this));
    const int spacing = look->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this);
    int shown = 0;
    for (QAction* place : {addPlace_, editPlace_, deletePlace_, morePlace_}) {
        if (!place->isVisible())
            continue;
        if (shown++ > 0)
            needed += spacing;
        needed += widgetForAction(place)->width();
    }
    return needed;
}

// By the time this event arrives, width() already holds the new width, so Fit decides on the new
// size.
void TDesignerToolBar::resizeEvent(QResizeEvent* event) {
    Fit();
    QToolBar::resizeEvent(event);
}

bool TDesignerToolBar::eventFilter(QObject* watched, QEvent* event) {
    // Entering any button this filter watches shows its tooltip at the pointer at once. The event
    // is then passed on, so the button still handles it.
    if (event->type() == QEvent::Enter)
        if (auto* button = qobject_cast<QToolButton*>(watched))
            QToolTip::showText(QCursor::pos(), button->toolTip(), button);
    return QToolBar::eventFilter(watched, event);
}
