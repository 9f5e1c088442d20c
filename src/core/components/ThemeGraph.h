#pragma once

#include "document/ThemeComponent.h"
#include "raster/Bitmap32.h"

#include <QString>
#include <climits>
#include <deque>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

// The history of one figure of a graph; slot 0 is the newest value.
class TGraphPlot {
public:
    // Histories longer than this are cut: a "buffersize" of two billion must not take memory
    // for two billion slots.
    static constexpr int kMaxCapacity = 100000;

    explicit TGraphPlot(pugi::xml_node node) : node_(node) {}

    int Capacity() const { return capacity_; }
    qsizetype SlotCount() const { return qsizetype(values_.size()); }
    // Appends empty slots up to the capacity; never removes any.
    void SetCapacity(int n);
    // Inserts at slot 0 and drops the oldest slot beyond the capacity.
    void AddValue(double value);
    double ValueAt(qsizetype index) const; // 0 for an empty slot
    double MaxValue() const;               // never below 0
    // The node's "colour" attribute, read at each call (white when absent).
    TThemeColour Colour() const;
    pugi::xml_node Node() const { return node_; }
    // Counts the changes of the history.
    quint64 Changes() const { return changes_; }

private:
    std::deque<std::optional<double>> values_;
    quint64 changes_ = 0;
    int capacity_ = 0;
    pugi::xml_node node_;
    mutable std::string colourText_;
    mutable TThemeColour colour_ = 0;
    mutable bool colourRead_ = false;
    mutable bool hadColour_ = false;
};

// Filled areas of recent values, newest at the right edge, with an optional scale and border.
class TThemeGraph : public TThemeComponent {
public:
    TBitmap32 WorkSurface;
    bool Antialias = true;
    bool AutoScale = true;
    TThemeColour BackgroundColour = -1;
    bool BackgroundTransparent = false;
    TThemeColour BorderColour = 0;
    TPenStyle BorderStyle = TPenStyle::Solid;
    int BorderThickness = 1;
    int BufferSize = 60;
    quint8 Opacity = 100;
    TFontDesc Font;
    double ScaleSize = 0;
    bool ShowScale = false;

    void Read(pugi::xml_node element, const IDataExpander& expander) override;
    // One value per plot: the expansion of its "value" attribute, read as a number.
    void UpdateData(pugi::xml_node element, const IDataExpander& expander) override;
    // One plot per child of the node, whatever its name, each sized to BufferSize.
    void BuildPlots(pugi::xml_node plots);
    void SetBufferSize(int n);
    void AddValue(TGraphPlot& plot, double value);
    // ScaleSize = ceil(largest value * 1.1) in extended precision; unchanged while all are 0.
    void Rescale();
    qsizetype PlotCount() const { return qsizetype(plots_.size()); }
    TGraphPlot& Plot(qsizetype index) { return *plots_.at(size_t(index)); }
    // Counts the changes of the plots and their values; the picture can change only with it,
    // the fields above, or the plots' colours.
    quint64 Version() const;

    void Draw(TBitmap32& surface) override;
    qint64 Weight() const override;

    // The outline of a plot as drawn: (Width, Height), one point per slot, the closing point.
    // Cut after the first point left of column `from` and closed straight down from it.
    std::vector<QPoint> PlotPoints(const TGraphPlot& plot, int scaleWidth,
                                   int from = INT_MIN) const;
    // The text measured for the scale's width, and the labels drawn beside it.
    static QString ScaleText(double scaleSize);
    static QString LabelText(long double value);

    // Pictures of the plots made by shifting the last one rather than by drawing it whole.
    int Shifts() const { return shifts_; }
    // Graphs larger than this keep no picture of their plots, nor do graphs whose step between
    // values is not a whole number of pixels.
    static constexpr qint64 kMaxKeptPixels = qint64(1) << 20;

private:
    // What the background and the plots were last drawn from.
    struct TPlotsDrawn {
        std::vector<quint64> changes; // each plot's Changes()
        std::vector<TSurfaceColour> colours;
        quint64 version = 0;
        int width = 0;
        int height = 0;
        int scaleWidth = 0;
        double scaleSize = 0;
        int bufferSize = 0;
        bool antialias = false;
        TSurfaceColour background = 0;
        bool SameGeometry(const TPlotsDrawn& other) const;
    };
    // Puts the opaque background and the plots into plotsLayer_.
    void DrawPlots(int scaleWidth);
    // Fills the plots where they reach right of column `from`.
    void FillPlots(TBitmap32& target, int alpha, int scaleWidth, int from) const;

    std::vector<std::unique_ptr<TGraphPlot>> plots_;
    quint64 version_ = 0;
    // The background and the plots without scale and border. A graph moves on by one value a
    // second; when the step between values is a whole number of pixels, the new picture is the
    // last one shifted left by that step with only the newest values drawn at the right.
    TBitmap32 plotsLayer_;
    std::optional<TPlotsDrawn> plotsDrawn_;
    int shifts_ = 0;
};
