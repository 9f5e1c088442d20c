#pragma once

#include <QToolBar>
#include <functional>

class QMenu;
class QToolButton;

// The designer's toolbar: insert (with the kinds of element), edit (with the edit commands) and
// delete. A toolbar narrower than its buttons puts those that do not fit in the menu of a "»"
// button at its right end, so every command stays within reach at any width.
class TDesignerToolBar final : public QToolBar {
    Q_OBJECT
public:
    TDesignerToolBar(QMenu& newElements, QMenu& edit, std::function<void()> deleteSelected,
                     std::function<void()> previewToggled, QWidget* parent);

    // Shows the buttons that fit in the toolbar's width and puts the others in the "»" menu.
    void Fit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* NewButton(const QString& name, const QString& hint, const QIcon& icon);
    // Moves buttons into the "»" menu until the rest fit.
    void Overflow();
    // The width the shown buttons take.
    int Needed() const;

    QMenu& newElements_;
    QMenu& edit_;
    QToolButton* bAdd;
    QToolButton* bEdit;
    QToolButton* bDelete;
    QToolButton* bDoPreviews;
    QToolButton* bMore;
    QMenu* MoreMenu;
    // The toolbar's places of the buttons, in the order they are dropped when space runs out.
    QAction* addPlace_ = nullptr;
    QAction* editPlace_ = nullptr;
    QAction* deletePlace_ = nullptr;
    QAction* morePlace_ = nullptr;
    QAction* moreDelete_ = nullptr;
};
