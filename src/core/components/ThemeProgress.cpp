/*
 * Draws a progress bar in three passes over one canvas: a framed background, a borderless fill
 * whose length FillLength derives from Value and Maximum, and a percentage label on horizontal
 * bars only. Read takes the fixed look once. Draw uses whatever Value and Maximum the last
 * UpdateData left. Both are 0 until then, which gives an empty bar and an empty label.
 */
#include "components/ThemeProgress.h"

#include "document/PropertyTable.h"

#include <algorithm>
#include <cmath>

namespace {
// Far beyond any surface, and safe to add to a 32-bit position.
constexpr long double kFar = 1.0e9L;
} // namespace

void TThemeProgress::Read(pugi::xml_node element, const IDataExpander&) {
    ProgressColour = ReadInteger(element, Props::ProgressColour);
    Vertical = ReadBoolean(element, Props::ProgressVertical);
    ShowPercentage = ReadBoolean(element, Props::ProgressShowPercentage);
    // Codes 0 and 2 pick left and right; 1 and every other code, negative ones included, centre
    // the label.
    switch (ReadInteger(element, Props::ProgressAlignment)) {
    case 0:
        Alignment = TAlignment::Left;
        break;
    case 2:
        Alignment = TAlignment::Right;
        break;
    default:
        Alignment = TAlignment::Centre;
        break;
    }
    BackgroundColour = ReadInteger(element, Props::ProgressBackgroundColour);
    // Only background style 1 makes the background transparent; any other value fills it solid.
    BackgroundTransparent = ReadInteger(element, Props::ProgressBackgroundStyle) == 1;
    BorderColour = ReadInteger(element, Props::ProgressBorderColour);
    // Only the low eight bits of the thickness are kept, so 257 becomes 1 and -1 becomes 255.
    BorderThickness =
        static_cast<quint8>(ReadInteger(element, Props::ProgressBorderThickness) & 0xFF);
    BorderStyle = PenStyleFromTheme(ReadInteger(element, Props::ProgressBorderStyle));
    Font.Name = ReadText(element, Props::ProgressFontName);
    Font.Size = ReadInteger(element, Props::ProgressFontSize);
    Font.Colour = ReadInteger(element, Props::ProgressFontColour);
    Font.Bold = ReadBoolean(element, Props::ProgressBold);
}

void TThemeProgress::UpdateData(pugi::xml_node element, const IDataExpander& expander) {
    Value = TextToNumber(expander.Expand(ReadText(element, Props::ProgressValue)));
    Maximum = TextToNumber(expander.Expand(ReadText(element, Props::ProgressMaximum)));
}

qint64 TThemeProgress::FillLength() const {
    if (!(Maximum > 0) || Width <= 0)
        return 0;
    // The ratio is taken first and then multiplied, in extended precision: Width 100, Maximum 3,
    // Value 1 gives 33.33… and ceil 34. A NaN maximum fails the test above just as 0 does.
    const long double ratio = static_cast<long double>(Width) / Maximum;
    const long double length = std::ceil(ratio * static_cast<long double>(Value));
    return static_cast<qint64>(std::clamp(length, -kFar, kFar));
}

QString TThemeProgress::Label() const {
    if (!(Maximum > 0))
        return {};
    // Maximum 3 and Value 2 give 100 / 3 * 2 = 66.67, floored to 66%; Value -0.5 against Maximum
    // 100 floors to -1%.
    const long double ratio = 100.0L / Maximum;
    const long double percent = std::floor(ratio * static_cast<long double>(Value));
    // A percentage too large for qint64 is printed from the double with no decimals instead.
    if (std::fabs(percent) < 1.0e18L)
        return QString::number(static_cast<qint64>(percent)) + QLatin1Char('%');
    return QString::number(static_cast<double>(percent), 'f', 0) + QLatin1Char('%');
}

void TThemeProgress::Draw(TBitmap32& surface) {
    TCanvas& canvas = surface.Canvas();
    canvas.Pen = {ThemeColourToSurface(BorderColour), BorderThickness, BorderStyle};
    canvas.Brush = {ThemeColourToSurface(BackgroundColour),
                    BackgroundTransparent ? TBrushStyle::Clear : TBrushStyle::Solid};
    canvas.Font = Font;
    const qint64 x = X, y = Y, w = Width, h = Height;
    // A vertical frame is Height wide and Width tall with its bottom at y + h: with w 100 and h 20
    // it spans y - 80 to y + 20.
    if (Vertical)
        canvas.Rectangle(x, y + h - w, x + h, y + h);
    else
        canvas.Rectangle(x, y, x + w, y + h);

    const qint64 length = FillLength();
    // The fill has no outline, and a length of 0 draws nothing.
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Pen.Width = 0;
    canvas.Brush = {ThemeColourToSurface(ProgressColour), TBrushStyle::Solid};
    if (length != 0) {
        if (Vertical)
            canvas.Rectangle(x, y + h - length, x + h, y + h);
        else
            canvas.Rectangle(x, y, x + length, y + h);
    }

    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Font = Font;
    const QString label = Label();
    const qint64 tw = label.isEmpty() ? 0 : canvas.TextWidth(label);
    if (!ShowPercentage || Vertical)
        return;
    // A third of the label's width, not of its height, as the themes were made for.
    const qint64 labelY = y + h / 2 - tw / 3;
    // With x 10, w 200 and tw 40, the label starts at 90 when centred, 15 when left and 165 when
    // right.
    qint64 labelX = x + w / 2 - tw / 2;
    if (Alignment == TAlignment::Left)
        labelX = x + 5;
    else if (Alignment == TAlignment::Right)
        labelX = x + w - 5 - tw;
    canvas.TextOut(labelX, labelY, label);
}
