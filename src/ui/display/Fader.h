#pragma once

#include <QTimer>
#include <functional>

// Fades the display window's alpha one step (1/255) a millisecond, on a timer, so a fade never
// re-enters event handling. Dimming goes down to a target; undimming back to the alpha the
// window had when it was dimmed. A request while a fade runs, or one that has nothing to do,
// changes nothing.
class TFader {
public:
    TFader(std::function<int()> alpha, std::function<void(int)> setAlpha);

    // Starts fading down to `target`.
    void Dim(int target);
    void Undim();
    bool Dimmed() const { return dimmed_; }
    bool Fading() const { return fading_; }
    int SavedAlpha() const { return savedAlpha_; }

    // One step of the running fade (the timer calls it).
    void Step();
    // Runs the current fade to its end at once.
    void Finish();

private:
    std::function<int()> alpha_;
    std::function<void(int)> setAlpha_;
    QTimer timer_;
    int target_ = 255;
    int savedAlpha_ = 255;
    bool dimmed_ = false;
    bool fading_ = false;
};
