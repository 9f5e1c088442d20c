#pragma once

#include "raster/Bitmap32.h"

#include <QRegion>
#include <QString>
#include <QTimer>
#include <QVarLengthArray>
#include <vector>

class ICanvas;
class TTheme;
class TThemeElement;
struct TThemeChange;

// Makes the active theme live: once a second every element takes its figures, the tray tip is
// set, and the theme is drawn onto the registered canvases. Edits of the theme are drawn within
// the operation that made them.
//
// The picture is kept between paints. Each paint compares what every element would draw (its
// box and the fields its drawing depends on) with what it drew last time, redraws only the
// boxes that changed, with every element that reaches into them, in order, and hands only those
// boxes to the canvases. The result is the picture a full redraw gives, to the pixel.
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
    // The theme drawn whole into a surface: "main" first, then the rest in list order.
    void DrawInto(TBitmap32& surface);
    void AddCanvas(ICanvas* canvas);
    void RemoveCanvas(ICanvas* canvas);
    // Forgets the kept picture, so the next paint draws everything.
    void Invalidate() { whole_ = true; }
    // Device pixels per theme pixel of the picture (the display's device pixel ratio); the
    // next paint draws everything at the new resolution.
    void SetScale(qreal scale);
    qreal Scale() const { return surface_.Scale(); }
    // What the last paint redrew, and how many element drawings that took.
    const QRegion& LastRedrawn() const { return lastRedrawn_; }
    int LastDrawings() const { return lastDrawings_; }

    // The once-a-second step: a refresh whose failure is reported once and tried again at the
    // next step, so one bad value does not freeze the display for the rest of the run.
    void Step();
    // Runs Step on this thread 1000 ms after the end of the previous one.
    void StartRefreshing();
    void StopRefreshing();

    // What an element's drawing depends on, and the box it covers on the surface.
    struct TLayer {
        TThemeElement* Element = nullptr;
        int Kind = 0;
        QVarLengthArray<qint64, 32> Fields;
        QString Texts;
        QRect Box;
        QRect Hole; // inside the box, pixels the element leaves as they are (a frame's inside)
        bool SameDrawing(const TLayer& other) const {
            return Element == other.Element && Kind == other.Kind && Fields == other.Fields &&
                   Texts == other.Texts;
        }
    };

private:
    struct TCanvasEntry {
        ICanvas* Canvas;
        QRegion Missed; // drawn while this canvas was not painted
    };

    void ThemeChanged(const TThemeChange& change);
    TLayer LayerOf(TThemeElement* element, const TLayer* previous);
    void Draw(TThemeElement& element, bool asMain);

    TTheme& theme_;
    int handler_ = 0;
    std::vector<TCanvasEntry> canvases_;
    QTimer timer_;
    QString lastError_;

    TBitmap32 surface_;
    std::vector<TLayer> layers_; // as last drawn: "main" first, then the list
    bool whole_ = true;
    QRegion lastRedrawn_;
    int lastDrawings_ = 0;
};
