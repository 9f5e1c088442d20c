/*
 * Keeps a theme's picture in surface_, redraws only the parts whose elements changed, and copies
 * the result to every registered canvas. A timer calls Step about once a second; Step runs
 * Refresh, which updates every element's data inside one data-mine step, sets the display's hint,
 * and then paints. Paint builds one layer per element, "main" first, recording what it draws
 * (Fields, Texts) and where (Box). It compares these layers with the ones kept from the last paint
 * to find the region to redraw. whole_ forces a full redraw after a theme change, a scale change,
 * or a paint that did not finish.
 */
#include "theme/Composition.h"

#include "components/ThemeGraph.h"
#include "components/ThemeImage.h"
#include "components/ThemeProgress.h"
#include "components/ThemeShape.h"
#include "components/ThemeText.h"
#include "document/PropertyTable.h"
#include "raster/Bitmap32.h"
#include "theme/DisplayCanvas.h"
#include "theme/DisplayTarget.h"
#include "theme/Theme.h"
#include "usage/DataMine.h"

#include <QDebug>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
const QString kMain = QStringLiteral("main");

enum TLayerKind { kNothing, kDisplay, kText, kGraph, kShape, kProgress, kImage, kOther };

// Copies the double's bits into an integer so it fits in the integer field list and compares
// exactly; 0.0 and -0.0, for instance, give different values.
qint64 Bits(double value) {
    qint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void AddFont(QVarLengthArray<qint64, 32>& fields, QString& texts, const TFontDesc& font) {
    fields << font.Size << ThemeColourToSurface(font.Colour) << font.Bold << font.Italic
           << font.Underline;
    texts += font.Name;
    // The NUL ends the font name, so a name and a following text such as "ab" + "c" and "a" + "bc"
    // cannot give the same Texts.
    texts += QChar(0);
}

// A box from two corners, clamped, grown by a margin; empty when the corners make none.
QRect BoxOf(qint64 x1, qint64 y1, qint64 x2, qint64 y2, int margin) {
    // Example: corners (10,20) and (5,30) with margin 2 give left 3, right 12, top 18, bottom 32,
    // that is a 9×14 rect from (3,18). Coordinates pass through ClampCoord before the margin is
    // applied.
    const int left = ClampCoord(std::min(x1, x2)) - margin;
    const int right = ClampCoord(std::max(x1, x2)) + margin;
    const int top = ClampCoord(std::min(y1, y2)) - margin;
    const int bottom = ClampCoord(std::max(y1, y2)) + margin;
    // With margin 0, two equal x or y corners make no box.
    if (right <= left || bottom <= top)
        return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A pen wider than its box is drawn partly outside it.
int PenMargin(int thickness) {
    // Thickness 3 gives 4; a negative thickness gives 1; the bound stops absurd widths from
    // overflowing the box arithmetic.
    return 1 + std::clamp(thickness, 0, 1 << 16);
}

// Resets the surface's clip however the drawing ends.
class TClipScope {
public:
    // When the whole surface is redrawn, no clip is set; the destructor clears the clip either
    // way, even when drawing throws.
    TClipScope(TBitmap32& surface, const QRegion& region, bool whole) : surface_(surface) {
        if (!whole)
            surface_.SetClip(region);
    }
    ~TClipScope() { surface_.ClearClip(); }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    TBitmap32& surface_;
};

// Every data item of one refresh is evaluated once.
class TStepScope {
public:
    // BeginStep and EndStep bracket the refresh even when an element throws; without a data mine,
    // nothing is bracketed.
    explicit TStepScope(TDataMine* mine) : mine_(mine) {
        if (mine_)
            mine_->BeginStep();
    }
    ~TStepScope() {
        if (mine_)
            mine_->EndStep();
    }
    TStepScope(const TStepScope&) = delete;
    TStepScope& operator=(const TStepScope&) = delete;

private:
    TDataMine* mine_;
};
} // namespace

TThemeComposition::TThemeComposition(TTheme& theme) : theme_(theme) {
    // The handler is removed in the destructor, so the theme never calls into a destroyed
    // composition.
    handler_ =
        theme_.AddChangeHandler([this](const TThemeChange& change) { ThemeChanged(change); });
    timer_.setSingleShot(true);
    // The timer is single-shot and restarted only after Step returns, so a slow refresh never
    // stacks ticks; Step catches std::exception, so a failed refresh still re-arms it.
    timer_.callOnTimeout([this] {
        Step();
        timer_.start(1000);
    });
}

TThemeComposition::~TThemeComposition() {
    theme_.RemoveChangeHandler(handler_);
}

void TThemeComposition::ThemeChanged(const TThemeChange& change) {
    // A theme change invalidates the kept layers: the next paint redraws everything.
    whole_ = true;
    if (change.What == TThemeChange::Built)
        Refresh(); // figures at once, then the picture
    else
        Paint();
}

void TThemeComposition::Step() {
    try {
        Refresh();
        lastError_.clear();
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        // A refresh failing every second with the same error is logged once; a success clears the
        // memory, so the next failure is logged again.
        if (message != lastError_)
            qWarning().noquote() << "Theme refresh failed:" << message;
        lastError_ = message;
    }
}

void TThemeComposition::Refresh() {
    const TStepScope step(theme_.Mine());
    TThemeElements& elements = theme_.Elements();
    // The first element's "hintdata" property names the element whose expanded "value" becomes the
    // display's hint.
    const QString hintName =
        elements.Count() > 0 ? elements.Item(0).Property({"hintdata"}) : QString();
    IDisplayTarget* target = theme_.DisplayTarget();
    bool tipSet = false;
    for (int i = 0; i < elements.Count(); ++i) {
        TThemeElement& element = elements.Item(i);
        element.UpdateData();
        // Every element carrying that name sets the hint in turn, so the last one wins.
        if (!hintName.isEmpty() && element.Name() == hintName) {
            const QString tip = theme_.Expander().Expand(element.Property({"value"}));
            if (target)
                target->SetHint(tip);
            tipSet = true;
        }
    }
    // When no element matched, or no name was given, the hint falls back to the fixed program
    // name.
    if (!tipSet && target)
        target->SetHint(QStringLiteral("Meterlyn"));
    if (PaintEnabled)
        Paint();
}

void TThemeComposition::DrawInto(TBitmap32& surface) {
    TThemeElements& elements = theme_.Elements();
    // Draws the full picture into a caller's surface, bypassing the layer comparison. Without
    // "main" the surface keeps its size and, if that size is non-empty, still receives the other
    // elements.
    TThemeElement* main = elements.Find(kMain);
    if (main) {
        surface.SetSize(main->Width(), main->Height());
        main->Draw(surface);
    }
    for (int i = 0; i < elements.Count(); ++i) {
        TThemeElement& element = elements.Item(i);
        if (surface.Width() > 0 && surface.Height() > 0 && !element.IsDisplay())
            element.Draw(surface);
    }
}

TThemeComposition::TLayer TThemeComposition::LayerOf(TThemeElement* element,
                                                     const TLayer* previous) {
    TLayer layer;
    layer.Element = element;
    TThemeComponent* component = element->Component();
    const QRect all(0, 0, surface_.Width(), surface_.Height());
    // An element without a component and not the display element keeps kind kNothing and an empty
    // box, so Paint never draws it.
    if (!component) {
        if (!element->IsDisplay())
            return layer; // draws nothing
        // The display element fills the surface with its colour, the glass colour, or nothing.
        layer.Kind = kDisplay;
        IDisplayTarget* target = theme_.DisplayTarget();
        if (target && target->GlassSheetOn()) {
            // -1 marks the glass sheet; 0 followed by a colour marks a solid fill. Paint reads the
            // leading 0 to skip clearing, because that fill covers the surface.
            layer.Fields << -1;
        } else {
            const int colour = ThemeProperty::Integer(element->Node(), Props::DisplayColour.Path,
                                                      Props::DisplayFillDefault);
            // A display colour of -1 means the target's glass colour, or opaque black when there
            // is no target.
            layer.Fields << 0
                         << (colour == -1 ? (target ? target->GlassColour() : 0xFF000000u)
                                          : ThemeColourToSurface(colour));
        }
        layer.Box = all;
        return layer;
    }
    auto& f = layer.Fields;
    f << component->X << component->Y << component->Width << component->Height;
    // Boxes that take measuring are worked out again only when the drawing changed.
    const bool reuseBox = previous != nullptr;
    if (auto* text = dynamic_cast<TThemeText*>(component)) {
        layer.Kind = kText;
        f << text->Justify << Bits(text->LineSpace);
        AddFont(f, layer.Texts, text->Font);
        layer.Texts += text->Text;
        if (reuseBox && layer.SameDrawing(*previous))
            layer.Box = previous->Box;
        else
            layer.Box = text->Bounds(surface_.Height());
    } else if (auto* graph = dynamic_cast<TThemeGraph*>(component)) {
        layer.Kind = kGraph;
        // The graph's Version is part of the fields, so new samples count as a change even when
        // every setting is the same.
        f << graph->Antialias << graph->AutoScale << ThemeColourToSurface(graph->BackgroundColour)
          << graph->BackgroundTransparent << ThemeColourToSurface(graph->BorderColour)
          << int(graph->BorderStyle) << graph->BorderThickness << graph->BufferSize
          << graph->Opacity << Bits(graph->ScaleSize) << graph->ShowScale
          << qint64(graph->Version());
        AddFont(f, layer.Texts, graph->Font);
        for (qsizetype i = 0; i < graph->PlotCount(); ++i)
            f << ThemeColourToSurface(graph->Plot(i).Colour());
        // Width and height are clamped before building the box, so a negative size gives an empty
        // box and an oversized one stays within a bitmap side.
        const int w = std::clamp(component->Width, 0, TBitmap32::kMaxSide);
        const int h = std::clamp(component->Height, 0, TBitmap32::kMaxSide);
        if (w > 0 && h > 0)
            layer.Box = QRect(ClampCoord(component->X), ClampCoord(component->Y), w, h);
    } else if (auto* shape = dynamic_cast<TThemeShape*>(component)) {
        layer.Kind = kShape;
        f << ThemeColourToSurface(shape->BackgroundColour) << shape->BackgroundTransparent
          << ThemeColourToSurface(shape->BorderColour) << int(shape->BorderStyle)
          << shape->BorderThickness << shape->Style;
        layer.Box = BoxOf(shape->X, shape->Y, qint64(shape->X) + shape->Width,
                          qint64(shape->Y) + shape->Height, PenMargin(shape->BorderThickness));
        // A rectangle without background draws only its border: a change inside it (a figure
        // within a frame) does not draw the frame again.
        const qint64 inset = qint64(std::max(shape->BorderThickness, 1)) + 2;
        // Example: border thickness 1 gives inset 3; a 10×10 transparent rectangle at (0,0) then
        // has a hole from (3,3) to (6,6). Paint skips the shape when the redrawn part of its box
        // lies wholly inside the hole.
        if (shape->Style == 0 && shape->BackgroundTransparent && shape->Width > 2 * inset &&
            shape->Height > 2 * inset) {
            layer.Hole = BoxOf(qint64(shape->X) + inset, qint64(shape->Y) + inset,
                               qint64(shape->X) + shape->Width - inset,
                               qint64(shape->Y) + shape->Height - inset, 0) &
                         layer.Box;
        }
    } else if (auto* progress = dynamic_cast<TThemeProgress*>(component)) {
        layer.Kind = kProgress;
        f << ThemeColourToSurface(progress->BorderColour) << int(progress->BorderStyle)
          << progress->BorderThickness << progress->ShowPercentage
          << ThemeColourToSurface(progress->BackgroundColour) << progress->BackgroundTransparent
          << progress->Vertical << int(progress->Alignment) << Bits(progress->Maximum)
          << Bits(progress->Value) << ThemeColourToSurface(progress->ProgressColour);
        AddFont(f, layer.Texts, progress->Font);
        if (reuseBox && layer.SameDrawing(*previous)) {
            layer.Box = previous->Box;
        } else {
            const qint64 x = progress->X, y = progress->Y, w = progress->Width,
                         h = progress->Height;
            const qint64 length = progress->FillLength();
            const int pen = PenMargin(progress->BorderThickness);
            QRect box = progress->Vertical ? BoxOf(x, y + h - w, x + h, y + h, pen)
                                           : BoxOf(x, y, x + w, y + h, pen);
            // The filled part gets its own box with a one-pixel margin, so a changing value
            // redraws the span the fill covers.
            if (length != 0)
                box |= progress->Vertical ? BoxOf(x, y + h - length, x + h, y + h, 1)
                                          : BoxOf(x, y, x + length, y + h, 1);
            if (progress->ShowPercentage && !progress->Vertical) {
                const QString label = progress->Label();
                const QFont font = progress->Font.ToQFont();
                const QFontMetrics metrics(font);
                const qint64 tw = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
                // The label's box is estimated from its measured width, centred or 5 pixels from
                // the chosen edge, and then grown by the font's pixel size to leave room around
                // it.
                const qint64 labelY = y + h / 2 - tw / 3;
                qint64 labelX = x + w / 2 - tw / 2;
                if (progress->Alignment == TThemeProgress::TAlignment::Left)
                    labelX = x + 5;
                else if (progress->Alignment == TThemeProgress::TAlignment::Right)
                    labelX = x + w - 5 - tw;
                const int em = font.pixelSize();
                box |= BoxOf(labelX, labelY, labelX + tw, labelY + metrics.height(), em);
            }
            layer.Box = box;
        }
    } else if (auto* image = dynamic_cast<TThemeImage*>(component)) {
        layer.Kind = kImage;
        const QImage& picture = image->Picture.Image();
        // The image's cache key changes when its pixels change, so a new picture at the same size
        // still counts as a change.
        f << picture.cacheKey() << picture.width() << picture.height();
        if (!picture.isNull())
            layer.Box = BoxOf(image->X, image->Y, qint64(image->X) + picture.width(),
                              qint64(image->Y) + picture.height(), 1);
    } else {
        // A component this composition does not know: drawn anew, everywhere, every time.
        layer.Kind = kOther;
        static qint64 unknown = 0;
        // The counter gives each call a new value, so SameDrawing sees a change and the whole
        // surface is redrawn on every paint.
        f << ++unknown;
        layer.Box = all;
    }
    return layer;
}

void TThemeComposition::Draw(TThemeElement& element, bool asMain) {
    // The display element is drawn only in the "main" slot, never from its place in the list.
    if (asMain || !element.IsDisplay())
        element.Draw(surface_);
}

void TThemeComposition::Paint(ICanvas* canvas) {
    TThemeElements& elements = theme_.Elements();
    TThemeElement* main = elements.Find(kMain);
    // lastRedrawn_ and lastDrawings_ describe only this paint: what was redrawn and how many
    // elements drew.
    lastRedrawn_ = QRegion();
    lastDrawings_ = 0;
    if (!main) {
        // With no "main" there is no picture; dropping the layers and setting whole_ makes the
        // next paint start from scratch.
        surface_.SetSize(0, 0);
        layers_.clear();
        whole_ = true;
        return;
    }
    const int oldWidth = surface_.Width();
    const int oldHeight = surface_.Height();
    // Over a glass sheet the picture keeps alpha, so that the window composes smoothed edges
    // with the glass rather than with black.
    const IDisplayTarget* display = theme_.DisplayTarget();
    const bool keepsAlpha = display && display->GlassSheetOn();
    // Switching alpha changes every pixel's meaning, so the whole picture is redrawn.
    if (keepsAlpha != surface_.KeepsAlpha()) {
        surface_.SetKeepsAlpha(keepsAlpha);
        whole_ = true;
    }
    surface_.SetSize(main->Width(), main->Height());
    if (surface_.Width() <= 0 || surface_.Height() <= 0) {
        layers_.clear();
        whole_ = true;
        return;
    }
    const QRect all(0, 0, surface_.Width(), surface_.Height());
    // A part of the picture is redrawn alone only where theme pixels are whole device pixels.
    const qreal scale = surface_.DeviceScale();
    // A full redraw is also forced by a size change, a different element count (plus one for
    // "main"), or a fractional device scale; at 1.5, for instance, a theme pixel does not cover
    // whole device pixels.
    bool whole = whole_ || surface_.Width() != oldWidth || surface_.Height() != oldHeight ||
                 layers_.size() != size_t(elements.Count()) + 1 || scale != std::floor(scale);
    // Until the picture is drawn, it counts as not drawn at all.
    whole_ = true;

    // "main" first, then the list; the display element is drawn only as "main".
    std::vector<TLayer> layers;
    layers.reserve(size_t(elements.Count()) + 1);
    for (int i = -1; i < elements.Count(); ++i) {
        TThemeElement* element = i < 0 ? main : &elements.Item(i);
        // A layer is compared only with the one at the same position for the same element; any
        // other element there means the list changed.
        const TLayer* previous =
            !whole && layers_[size_t(i + 1)].Element == element ? &layers_[size_t(i + 1)] : nullptr;
        if (!whole && !previous)
            whole = true; // the list changed
        TLayer layer = LayerOf(element, previous);
        // The display element in the list gets an empty box; its drawing happens through "main".
        if (i >= 0 && element->IsDisplay())
            layer.Box = QRect();
        layers.push_back(std::move(layer));
    }

    QRegion region;
    if (whole) {
        region = all;
    } else {
        // A changed layer adds both its old and its new box. Example: text moving from (0,0,10,10)
        // to (20,0,10,10) redraws both spots, erasing the old one and drawing the new.
        for (size_t i = 0; i < layers.size(); ++i)
            if (!layers[i].SameDrawing(layers_[i]) || layers[i].Box != layers_[i].Box) {
                region += layers_[i].Box & all;
                region += layers[i].Box & all;
            }
    }

    if (!region.isEmpty()) {
        const bool everything = region == QRegion(all);
        {
            const TClipScope clip(surface_, region, everything);
            // As on a fresh surface, what nothing draws over stays 0; a display element that
            // fills the surface with its colour covers it all anyway.
            const TLayer& first = layers.front();
            // The surface is cleared to 0 unless the first layer is a display colour fill, which
            // covers the surface anyway.
            if (first.Kind != kDisplay || first.Fields.front() != 0)
                surface_.Clear(0);
            for (size_t i = 0; i < layers.size(); ++i) {
                const QRect& box = layers[i].Box;
                // Only layers whose box touches the region draw; layers in front are drawn again
                // over what the region clears.
                if (box.isEmpty() || !region.intersects(box))
                    continue;
                const QRect& hole = layers[i].Hole;
                if (!hole.isEmpty() && (region.intersected(box) - hole).isEmpty())
                    continue;
                // An element wholly inside the redrawn part needs no clip, and draws faster
                // without one.
                if (!everything) {
                    // An element wholly inside the redrawn part is drawn unclipped; otherwise the
                    // clip limits it to the region so that it does not overwrite pixels outside.
                    if ((QRegion(box) - region).isEmpty())
                        surface_.ClearClip();
                    else
                        surface_.SetClip(region);
                }
                Draw(*layers[i].Element, i == 0);
                ++lastDrawings_;
            }
        }
        lastRedrawn_ = region;
    }
    layers_ = std::move(layers);
    whole_ = false;

    // When painting for one canvas, every other canvas records the region it did not receive, and
    // gets it on its next ordinary paint.
    for (TCanvasEntry& entry : canvases_) {
        if (canvas && entry.Canvas != canvas)
            entry.Missed += region;
    }
    if (canvas) {
        // The requested canvas receives the whole picture, so nothing it missed earlier matters.
        canvas->CopyFrom(surface_, all);
        for (TCanvasEntry& entry : canvases_)
            if (entry.Canvas == canvas)
                entry.Missed = QRegion();
        return;
    }
    // A canvas may remove itself or others while it is painted.
    const std::vector<TCanvasEntry> targets = canvases_;
    for (const TCanvasEntry& target : targets) {
        const QRegion changed = region + target.Missed;
        // Missed is cleared in the live list by pointer, since the target may already have been
        // removed there.
        for (TCanvasEntry& entry : canvases_)
            if (entry.Canvas == target.Canvas)
                entry.Missed = QRegion();
        target.Canvas->CopyRegion(surface_, changed);
    }
}

void TThemeComposition::SetScale(qreal scale) {
    // An unchanged scale keeps the layers; a new one makes every box stale, so the next paint is
    // whole.
    if (scale == surface_.Scale())
        return;
    surface_.SetScale(scale);
    whole_ = true;
}

void TThemeComposition::AddCanvas(ICanvas* canvas) {
    // A null canvas or one already registered is ignored; a new one is painted at once and
    // receives the full picture.
    if (!canvas || std::any_of(canvases_.begin(), canvases_.end(),
                               [canvas](const TCanvasEntry& e) { return e.Canvas == canvas; }))
        return;
    canvases_.push_back({canvas, QRegion()});
    Paint(canvas);
}

void TThemeComposition::RemoveCanvas(ICanvas* canvas) {
    // Removing a canvas that is not registered does nothing.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [canvas](const TCanvasEntry& e) { return e.Canvas == canvas; }),
                    canvases_.end());
}

void TThemeComposition::StartRefreshing() {
    // The first Step runs one second after this call; each later one runs one second after the
    // previous Step ends.
    timer_.start(1000);
}

void TThemeComposition::StopRefreshing() {
    // Only the pending tick is cancelled; a Step that is already running still finishes.
    timer_.stop();
}
