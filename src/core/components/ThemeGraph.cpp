#include "components/ThemeGraph.h"

#include "document/PropertyTable.h"
#include "document/ThemeErrors.h"
#include "raster/Polygon32.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
int ToCoord(long double value) {
    if (std::isnan(value))
        return 0;
    return ClampCoord(static_cast<TCoord>(std::clamp(value, -1.0e9L, 1.0e9L)));
}

TSurfaceColour WithAlpha(TThemeColour colour, int alpha) {
    return (ThemeColourToSurface(colour) & 0x00FFFFFFu) | (quint32(alpha) << 24);
}

QString WithLocalePoint(QString text) {
    const QString point = QLocale::system().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

// Fixed notation with `digits` decimals after rounding to `precision` significant digits;
// values with more integer digits than the precision fall back to exponent notation.
QString FixedText(long double value, int precision, int digits) {
    if (!std::isfinite(value))
        return QString::number(static_cast<double>(value));
    if (value != 0 && std::fabs(value) >= std::pow(10.0L, precision))
        return WithLocalePoint(QString::number(static_cast<double>(value), 'E', precision - 1));
    const double rounded = QString::number(static_cast<double>(value), 'g', precision).toDouble();
    return WithLocalePoint(QString::number(rounded, 'f', digits));
}
} // namespace

void TGraphPlot::SetCapacity(int n) {
    ++changes_;
    capacity_ = std::clamp(n, 0, kMaxCapacity);
    while (values_.size() < size_t(capacity_))
        values_.emplace_back();
}

void TGraphPlot::AddValue(double value) {
    ++changes_;
    values_.emplace_front(value);
    if (values_.size() > size_t(capacity_))
        values_.pop_back();
}

double TGraphPlot::ValueAt(qsizetype index) const {
    if (index < 0 || size_t(index) >= values_.size() || !values_[size_t(index)])
        return 0;
    return *values_[size_t(index)];
}

double TGraphPlot::MaxValue() const {
    double result = 0;
    for (const std::optional<double>& value : values_)
        if (value && *value > result)
            result = *value;
    return result;
}

TThemeColour TGraphPlot::Colour() const {
    // Read while drawing, so a bad value is drawn white instead of failing the whole theme;
    // converted again only when the attribute's text changed.
    const pugi::xml_attribute attribute = node_.attribute("colour");
    const char* text = attribute ? attribute.value() : nullptr;
    if (colourRead_ && (text ? colourText_ == text : !hadColour_))
        return colour_;
    colourRead_ = true;
    hadColour_ = text != nullptr;
    colourText_ = text ? text : "";
    try {
        colour_ = ThemeProperty::IntegerAttribute(node_, "colour", 16777215);
    } catch (const std::exception&) {
        colour_ = 16777215;
    }
    return colour_;
}

void TThemeGraph::Read(pugi::xml_node element, const IDataExpander&) {
    AutoScale = ReadBoolean(element, Props::GraphAutoScale);
    ScaleSize = ReadReal(element, Props::GraphScaleSize);
    BufferSize = ReadInteger(element, Props::GraphBufferSize);
    Antialias = ReadBoolean(element, Props::GraphAntialias);
    BackgroundColour = ReadInteger(element, Props::GraphBackgroundColour);
    BorderColour = ReadInteger(element, Props::GraphBorderColour);
    BorderThickness = ReadInteger(element, Props::GraphBorderThickness);
    BorderStyle = PenStyleFromTheme(ReadInteger(element, Props::GraphBorderStyle));
    BackgroundTransparent = ReadInteger(element, Props::GraphBackgroundStyle) == 1;
    Opacity = static_cast<quint8>(ReadInteger(element, Props::GraphOpacity) & 0xFF);
    ShowScale = ReadBoolean(element, Props::GraphShowScale);
    Font.Name = ReadText(element, Props::GraphFontName);
    Font.Size = ReadInteger(element, Props::GraphFontSize);
    Font.Colour = ReadInteger(element, Props::GraphFontColour);
    BuildPlots(ThemeProperty::Node(element, {"plots"}));
}

qint64 TThemeGraph::Weight() const {
    qint64 values = 0;
    for (const auto& plot : plots_)
        values += plot->Capacity();
    return values;
}

void TThemeGraph::UpdateData(pugi::xml_node, const IDataExpander& expander) {
    for (auto& plot : plots_) {
        const QString value =
            ThemeProperty::TextAttribute(plot->Node(), Props::PlotValue.Path.First);
        AddValue(*plot, expander.ExpandNumber(value));
    }
}

void TThemeGraph::BuildPlots(pugi::xml_node plots) {
    // Past every count of the old plots, so the version never returns to an earlier value.
    version_ = Version() + 1;
    plots_.clear();
    // Counted before a single value is kept: a thousand plots of a hundred thousand values
    // would take gigabytes.
    qint64 values = 0;
    for (pugi::xml_node child = plots.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            values += std::clamp(BufferSize, 0, TGraphPlot::kMaxCapacity);
    if (values > kMaxThemeWeight)
        throw ETooLarge(QStringLiteral("its plots would keep %1 values, and a theme keeps at most "
                                       "%2")
                            .arg(values)
                            .arg(kMaxThemeWeight));
    for (pugi::xml_node child = plots.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        auto plot = std::make_unique<TGraphPlot>(child);
        plot->SetCapacity(BufferSize);
        plots_.push_back(std::move(plot));
    }
}

void TThemeGraph::SetBufferSize(int n) {
    ++version_;
    BufferSize = n;
    for (auto& plot : plots_)
        plot->SetCapacity(n);
}

quint64 TThemeGraph::Version() const {
    quint64 version = version_;
    for (const auto& plot : plots_)
        version += plot->Changes();
    return version;
}

void TThemeGraph::AddValue(TGraphPlot& plot, double value) {
    plot.AddValue(value);
    if (AutoScale)
        Rescale();
}

void TThemeGraph::Rescale() {
    double largest = 0;
    for (const auto& plot : plots_)
        largest = std::max(largest, plot->MaxValue());
    // Extended precision: 10 gives 11 and 20 gives 22, where doubles would give 12 and 23.
    if (largest > 0)
        ScaleSize = static_cast<double>(std::ceil(static_cast<long double>(largest) * 1.1L));
}

QString TThemeGraph::ScaleText(double scaleSize) {
    return FixedText(scaleSize, 4, 2);
}

QString TThemeGraph::LabelText(long double value) {
    return FixedText(value, 14, 2);
}

std::vector<QPoint> TThemeGraph::PlotPoints(const TGraphPlot& plot, int scaleWidth,
                                            int from) const {
    // A history shorter than two values has no step; everything then sits at the right edge.
    const double dx = BufferSize >= 2 ? double(qint64(Width) - scaleWidth) / (BufferSize - 1) : 0.0;
    const double k = ScaleSize > 0 ? Height / ScaleSize : 1.0;
    const long double width = Width;
    const long double height = Height;
    const int bottom = ToCoord(height);
    std::vector<QPoint> points;
    const qsizetype slots = plot.SlotCount();
    points.reserve(size_t(slots) + 2);
    points.emplace_back(ToCoord(width), bottom);
    for (qsizetype g = 0; g < slots; ++g) {
        const int x = ToCoord(std::ceil(width - static_cast<long double>(g) * dx));
        points.emplace_back(
            x, ToCoord(std::ceil(height - static_cast<long double>(plot.ValueAt(g)) * k)));
        // Only pixels right of `from` are wanted: the outline is cut at its first point left of
        // it and closed straight down, which fills those pixels as the whole outline does.
        if (x < from) {
            points.emplace_back(x, bottom);
            return points;
        }
    }
    points.emplace_back(ToCoord(std::ceil(width - static_cast<long double>(slots - 1) * dx)),
                        bottom);
    return points;
}

bool TThemeGraph::TPlotsDrawn::SameGeometry(const TPlotsDrawn& other) const {
    return changes.size() == other.changes.size() && colours == other.colours &&
           version == other.version && width == other.width && height == other.height &&
           scaleWidth == other.scaleWidth && scaleSize == other.scaleSize &&
           bufferSize == other.bufferSize && antialias == other.antialias &&
           background == other.background;
}

void TThemeGraph::FillPlots(TBitmap32& target, int alpha, int scaleWidth, int from) const {
    if (target.Image().isNull() || plots_.empty())
        return;
    QPainter painter(&target.Image());
    TPolygon32::BeginFill(painter, target, Antialias);
    TPolygon32 polygon;
    for (const auto& plot : plots_) {
        polygon.Clear();
        const std::vector<QPoint> points = PlotPoints(*plot, scaleWidth, from);
        polygon.Reserve(qsizetype(points.size()));
        for (const QPoint& point : points)
            polygon.Add(point.x(), point.y());
        polygon.Fill(painter, WithAlpha(plot->Colour(), alpha));
    }
}

void TThemeGraph::DrawPlots(int scaleWidth) {
    const int w = WorkSurface.Width();
    const int h = WorkSurface.Height();
    plotsLayer_.SetLayoutOf(WorkSurface);
    plotsLayer_.SetSize(w, h);
    TPlotsDrawn now;
    for (const auto& plot : plots_) {
        now.changes.push_back(plot->Changes());
        now.colours.push_back(ThemeColourToSurface(plot->Colour()));
    }
    now.version = version_;
    now.width = Width;
    now.height = Height;
    now.scaleWidth = scaleWidth;
    now.scaleSize = ScaleSize;
    now.bufferSize = BufferSize;
    now.antialias = Antialias;
    now.background = ThemeColourToSurface(BackgroundColour);

    // Each plot took exactly one value: every point moved one step left, and only what lies
    // right of the second-newest point is new. The fill of a pixel depends only on the outline
    // inside it, so a shifted pixel is the one a whole drawing gives.
    int shift = -1;
    if (plotsDrawn_ && plotsDrawn_->SameGeometry(now) && w == Width && h == Height) {
        bool unchanged = true;
        bool oneValue = true;
        for (size_t i = 0; i < now.changes.size(); ++i) {
            unchanged = unchanged && now.changes[i] == plotsDrawn_->changes[i];
            oneValue = oneValue && now.changes[i] == plotsDrawn_->changes[i] + 1;
        }
        const qint64 span = qint64(Width) - scaleWidth;
        const int steps = BufferSize - 1;
        if (unchanged)
            shift = 0;
        else if (oneValue && steps > 0 && span > 0 && span % steps == 0)
            shift = int(span / steps);
    }
    plotsDrawn_ = std::move(now);
    if (shift == 0)
        return;
    // Two columns more than the step, so that no rounding at the edge of the clip can show.
    const int redrawn = shift + 2;
    if (shift > 0 && redrawn < w) {
        uchar* bits = plotsLayer_.Image().bits();
        const qsizetype stride = plotsLayer_.Image().bytesPerLine();
        for (int y = 0; y < h; ++y)
            std::memmove(bits + y * stride, bits + y * stride + shift * 4, size_t(w - shift) * 4);
        plotsLayer_.SetClip(QRegion(w - redrawn, 0, redrawn, h));
        ++shifts_;
    }
    plotsLayer_.Clear(plotsDrawn_->background);
    FillPlots(plotsLayer_, 255, scaleWidth, plotsLayer_.Clip() ? w - redrawn : INT_MIN);
    plotsLayer_.ClearClip();
}

void TThemeGraph::Draw(TBitmap32& surface) {
    const int alpha = std::min(255, (Opacity * 255 + 99) / 100);
    WorkSurface.SetLayoutOf(surface);
    WorkSurface.SetSize(Width, Height);
    const int w = WorkSurface.Width();
    const int h = WorkSurface.Height();
    if (w <= 0 || h <= 0)
        return;
    TPolygon32 polygon;
    polygon.Antialiased = Antialias;
    const int left = ClampCoord(X);
    const int top = ClampCoord(Y);
    // An opaque background covers every pixel of the work surface: what lies beneath does
    // not show, and the background is a plain fill.
    const bool opaque = !BackgroundTransparent && alpha == 255;
    if (!opaque)
        WorkSurface.Canvas().CopyRect(QRect(0, 0, w, h), surface.Canvas(), QRect(left, top, w, h));

    int scaleWidth = 0;
    if (ShowScale) {
        WorkSurface.Font = Font;
        scaleWidth = WorkSurface.TextWidth(ScaleText(ScaleSize)) + 7;
    }
    // A picture of the plots is kept only where it can be shifted: the step between values is
    // a whole number of pixels. It doubles the memory of a graph, so a very large one is drawn
    // whole instead.
    const qint64 span = qint64(Width) - scaleWidth;
    const bool wholeSteps = BufferSize >= 2 && span > 0 && span % (BufferSize - 1) == 0;
    // The kept picture is shifted in whole theme pixels, which are whole device pixels only
    // at scale 1.
    const bool kept =
        opaque && wholeSteps && qint64(w) * h <= kMaxKeptPixels && WorkSurface.DeviceScale() == 1;
    if (kept) {
        DrawPlots(scaleWidth);
        // Row by row: one copy of the whole picture would be a byte-wise string move.
        QImage& work = WorkSurface.Image();
        const QImage& plots = plotsLayer_.Image();
        for (int y = 0; y < h; ++y)
            std::memcpy(work.scanLine(y), plots.constScanLine(y), size_t(w) * 4);
    } else if (opaque) {
        plotsLayer_.SetSize(0, 0);
        plotsDrawn_.reset();
        WorkSurface.Clear(ThemeColourToSurface(BackgroundColour));
    } else if (!BackgroundTransparent) {
        polygon.Add(0, -1);
        polygon.Add(Width, -1);
        polygon.Add(Width, Height);
        polygon.Add(0, Height);
        polygon.Fill(WorkSurface, WithAlpha(BackgroundColour, alpha));
    }
    if (!kept)
        FillPlots(WorkSurface, alpha, scaleWidth, INT_MIN);
    if (ShowScale) {
        const int f = Font.Size + 10;
        const auto n = f > 0 ? static_cast<quint8>(int(std::floor(double(Height) / f))) : quint8(0);
        if (n > 0) {
            const auto step = static_cast<qint64>(std::floor(double(Height) / n));
            WorkSurface.Font = Font;
            for (int i = 0; i <= n; ++i) {
                const long double value = static_cast<long double>(ScaleSize) / n * i;
                WorkSurface.RenderText(2, qint64(Height) - i * step, LabelText(value),
                                       WithAlpha(Font.Colour, alpha));
            }
        }
    }
    if (BorderStyle != TPenStyle::Clear) {
        TCanvas& canvas = WorkSurface.Canvas();
        canvas.Pen = {ThemeColourToSurface(BorderColour), BorderThickness, BorderStyle};
        canvas.Brush.Style = TBrushStyle::Clear;
        canvas.Rectangle(scaleWidth, 0, Width, Height);
    }
    surface.Canvas().CopyRect(QRect(left, top, w, h), WorkSurface.Canvas(), QRect(0, 0, w, h));
}
