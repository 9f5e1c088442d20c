/*
 * Moves the alpha only through the two callbacks: Dim or Undim sets the target, starts the timer
 * and takes the first step at once, each tick moves one unit toward the target, and Finish drains
 * the remaining steps synchronously.
 */
#include "ui/display/Fader.h"

TFader::TFader(std::function<int()> alpha, std::function<void(int)> setAlpha)
    : alpha_(std::move(alpha)), setAlpha_(std::move(setAlpha)) {
    timer_.setObjectName(QStringLiteral("Fade"));
    timer_.setInterval(1);
    timer_.callOnTimeout([this] { Step(); });
}

void TFader::Dim(int target) {
    if (dimmed_ || fading_)
        return;
    dimmed_ = true;
    // Read before any step, so undimming goes back to the alpha the window had before the dim,
    // such as 200 after a dim to 100.
    savedAlpha_ = alpha_();
    target_ = target;
    fading_ = true;
    timer_.start();
    Step();
}

void TFader::Undim() {
    if (!dimmed_ || fading_)
        return;
    dimmed_ = false;
    target_ = savedAlpha_;
    fading_ = true;
    timer_.start();
    Step();
}

void TFader::Step() {
    if (!fading_)
        return;
    const int alpha = alpha_();
    if (alpha > target_)
        setAlpha_(alpha - 1);
    else if (alpha < target_)
        setAlpha_(alpha + 1);
    // Done at the target, or when the window will not take the step.
    if (alpha_() == target_ || alpha_() == alpha) {
        fading_ = false;
        timer_.stop();
    }
}

void TFader::Finish() {
    while (fading_)
        Step();
}
