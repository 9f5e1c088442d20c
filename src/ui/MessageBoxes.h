#pragma once

#include "seams/Messages.h"

class QWidget;

// Message boxes as the program shows them: each belongs to a window, over which it is centred
// and above which it stays (an always-on-top display window cannot hide it).
class TMessageBoxes final : public IMessages {
public:
    void Show(const QString& caption, const QString& text, MessageIcon icon) override;
    bool Ask(const QString& caption, const QString& text, MessageIcon icon) override;
};

// While it lives, the boxes shown while `owner` is shown belong to it: a window whose boxes
// come from its own events (a download, a timer) rather than from a modal loop of its own.
class TBoxOwner {
public:
    explicit TBoxOwner(QWidget& owner);
    ~TBoxOwner();
    TBoxOwner(const TBoxOwner&) = delete;
    TBoxOwner& operator=(const TBoxOwner&) = delete;

private:
    QWidget* owner_;
};

// The window a box shown now belongs to: the newest box owner that is shown, else the modal
// dialog in front, else the main window; none before there is any.
QWidget* BoxOwner();
