#include "ui/designer/DesignerPointer.h"

#include "seams/Clock.h"
#include "theme/Theme.h"
#include "theme/ThemeElements.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {
// Two presses at the same pixel at most this far apart are a double click.
constexpr qint64 kDoubleClickTime = 1000;
// Presses this close to the area's right or bottom edge size the window.
constexpr int kWindowEdge = 5;
// The last columns (rows) of the selected element that resize it: x + width - 5 to x + width.
constexpr int kElementEdge = 5;
constexpr int kMinimumElementSize = 5;
} // namespace

bool ReadBox(const TThemeElement& element, TElementBox& box) {
    try {
        box = {element.X(), element.Y(), element.Width(), element.Height()};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsDisplay(const TThemeElement& element) {
    return element.Kind() == QLatin1String("DISPLAY");
}

int ClampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

void TDesignerPointer::SetArea(int width, int height) {
    width_ = width;
    height_ = height;
}

TDesignerPointer::TPress TDesignerPointer::Press(Qt::MouseButton button, int x, int y) {
    if (!theme_)
        return TPress::None;
    // The right button only selects what it hits, for the menu that follows; the menu takes the
    // release, so nothing may wait for it.
    const bool left = button == Qt::LeftButton;
    if (!left && button != Qt::RightButton)
        return TPress::None;
    if (left) {
        const qint64 now = TickCount();
        if (x == lastPressX_ && y == lastPressY_ && now - lastPressTime_ <= kDoubleClickTime)
            return TPress::DoubleClick; // the time stays: the next press is timed from the first
        lastPressX_ = x;
        lastPressY_ = y;
        lastPressTime_ = now;
        if (x > width_ - kWindowEdge)
            return TPress::SizeWindowRight;
        if (y > height_ - kWindowEdge)
            return TPress::SizeWindowBottom;
    }

    // Hit test from the topmost element down.
    TThemeElements& elements = theme_->Elements();
    TThemeElement* hit = nullptr;
    for (int i = elements.Count() - 1; i >= 0 && !hit; --i) {
        TThemeElement& element = elements.Item(i);
        TElementBox box;
        if (IsDisplay(element) || !ReadBox(element, box))
            continue;
        if (box.X <= x && x <= box.Right() && box.Y <= y && y <= box.Bottom()) {
            hit = &element;
            dragArmed_ = hit == selected_;
            selected_ = hit;
            grabX_ = ClampToInt(x - box.X);
            grabY_ = ClampToInt(y - box.Y);
            if (left && x >= box.Right() - kElementEdge)
                resizeRight_ = true;
            if (left && y >= box.Bottom() - kElementEdge)
                resizeBottom_ = true;
        }
    }
    if (!hit)
        selected_ = nullptr;
    if (left)
        buttonHeld_ = true;
    return selected_ ? TPress::Select : TPress::MoveWindow;
}

TDesignerPointer::TMove TDesignerPointer::Move(int x, int y) {
    TMove result;
    if (!dragArmed_ || !theme_)
        return result;
    result.Tracked = true;
    if (x > width_ - kWindowEdge)
        result.Cursor = Qt::SizeHorCursor;
    else if (y > height_ - kWindowEdge)
        result.Cursor = Qt::SizeVerCursor;

    TElementBox box;
    if (buttonHeld_ && selected_ && ReadBox(*selected_, box)) {
        TThemeElement& element = *selected_;
        if (resizeRight_) {
            const int width = ClampToInt(std::max<qint64>(x - box.X, kMinimumElementSize));
            if (width != box.Width)
                element.SetWidth(width);
        } else if (resizeBottom_) {
            const int height = ClampToInt(std::max<qint64>(y - box.Y, kMinimumElementSize));
            if (height != box.Height)
                element.SetHeight(height);
        } else {
            // No limits: an element may leave the area partly or wholly.
            const int left = ClampToInt(qint64(x) - grabX_);
            const int top = ClampToInt(qint64(y) - grabY_);
            if (left != box.X)
                element.SetX(left);
            if (top != box.Y)
                element.SetY(top);
        }
        result.Changed = true;
    }
    if (selected_ && ReadBox(*selected_, box)) {
        if (box.Right() - kElementEdge <= x && x <= box.Right())
            result.Cursor = Qt::SizeHorCursor;
        else if (box.Bottom() - kElementEdge <= y && y <= box.Bottom())
            result.Cursor = Qt::SizeVerCursor;
        else
            result.Cursor = Qt::ArrowCursor;
    }
    return result;
}

void TDesignerPointer::Release() {
    buttonHeld_ = false;
    resizeRight_ = false;
    resizeBottom_ = false;
    dragArmed_ = true;
}

void TDesignerPointer::ThemeChanged(const TThemeChange& change) {
    if (change.What == TThemeChange::Built) {
        // A new element list: the old elements are gone.
        selected_ = nullptr;
        buttonHeld_ = false;
        resizeRight_ = false;
        resizeBottom_ = false;
    } else if (change.What == TThemeChange::ElementRemoved && selected_ && theme_ &&
               theme_->Elements().IndexOf(selected_) < 0) {
        selected_ = nullptr;
    }
}

void TDesignerPointer::Detach() {
    theme_ = nullptr;
    selected_ = nullptr;
}
