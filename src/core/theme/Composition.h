#pragma once

#include <QString>
#include <QTimer>
#include <vector>

class ICanvas;
class TBitmap32;
class TTheme;
struct TThemeChange;

// Makes the active theme live: once a second every element takes its figures, the tray tip is
// set, and the theme is drawn onto the registered canvases. Edits of the theme are drawn within
// the operation that made them.
class TThemeComposition {
public:
    explicit TThemeComposition(TTheme& theme);
    ~TThemeComposition();
    TThemeComposition(const TThemeComposition&) = delete;
    TThemeComposition& operator=(const TThemeComposition&) = delete;

    // Cleared while the program is minimised: refreshes then update data but do not draw.
    bool PaintEnabled = true;

    // Updates every element, sets the tray tip, and paints unless painting is off.
    void Refresh();
    // Draws the theme and copies it to the canvas, or to every registered one.
    void Paint(ICanvas* canvas = nullptr);
    // The theme drawn into a surface: "main" first, then the rest in list order.
    void DrawInto(TBitmap32& surface);
    void AddCanvas(ICanvas* canvas);
    void RemoveCanvas(ICanvas* canvas);

    // The once-a-second step: a refresh whose failure is reported once and tried again at the
    // next step, so one bad value does not freeze the display for the rest of the run.
    void Step();
    // Runs Step on this thread 1000 ms after the end of the previous one.
    void StartRefreshing();
    void StopRefreshing();

private:
    void ThemeChanged(const TThemeChange& change);

    TTheme& theme_;
    int handler_ = 0;
    std::vector<ICanvas*> canvases_;
    QTimer timer_;
    QString lastError_;
};
