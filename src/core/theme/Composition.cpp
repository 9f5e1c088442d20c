#include "theme/Composition.h"

#include "raster/Bitmap32.h"
#include "theme/DisplayCanvas.h"
#include "theme/DisplayTarget.h"
#include "theme/Theme.h"

#include <QDebug>
#include <algorithm>

namespace {
const QString kMain = QStringLiteral("main");
} // namespace

TThemeComposition::TThemeComposition(TTheme& theme) : theme_(theme) {
    handler_ =
        theme_.AddChangeHandler([this](const TThemeChange& change) { ThemeChanged(change); });
    timer_.setSingleShot(true);
    timer_.callOnTimeout([this] {
        Step();
        timer_.start(1000);
    });
}

TThemeComposition::~TThemeComposition() {
    theme_.RemoveChangeHandler(handler_);
}

void TThemeComposition::ThemeChanged(const TThemeChange& change) {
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
        if (message != lastError_)
            qWarning().noquote() << "Theme refresh failed:" << message;
        lastError_ = message;
    }
}

void TThemeComposition::Refresh() {
    TThemeElements& elements = theme_.Elements();
    const QString hintName =
        elements.Count() > 0 ? elements.Item(0).Property({"hintdata"}) : QString();
    IDisplayTarget* target = theme_.DisplayTarget();
    bool tipSet = false;
    for (int i = 0; i < elements.Count(); ++i) {
        TThemeElement& element = elements.Item(i);
        element.UpdateData();
        if (!hintName.isEmpty() && element.Name() == hintName) {
            const QString tip = theme_.Expander().Expand(element.Property({"value"}));
            if (target)
                target->SetHint(tip);
            tipSet = true;
        }
    }
    if (!tipSet && target)
        target->SetHint(QStringLiteral("Meterlyn"));
    if (PaintEnabled)
        Paint();
}

void TThemeComposition::DrawInto(TBitmap32& surface) {
    TThemeElements& elements = theme_.Elements();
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

void TThemeComposition::Paint(ICanvas* canvas) {
    TBitmap32 surface;
    DrawInto(surface);
    if (surface.Width() <= 0 || surface.Height() <= 0)
        return;
    const QRect rect(0, 0, surface.Width(), surface.Height());
    if (canvas) {
        canvas->CopyFrom(surface, rect);
        return;
    }
    const std::vector<ICanvas*> targets = canvases_;
    for (ICanvas* target : targets)
        target->CopyFrom(surface, rect);
}

void TThemeComposition::AddCanvas(ICanvas* canvas) {
    if (!canvas || std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end())
        return;
    canvases_.push_back(canvas);
    Paint(canvas);
}

void TThemeComposition::RemoveCanvas(ICanvas* canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

void TThemeComposition::StartRefreshing() {
    timer_.start(1000);
}

void TThemeComposition::StopRefreshing() {
    timer_.stop();
}
