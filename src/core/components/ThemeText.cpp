#include "components/ThemeText.h"

#include "document/PropertyTable.h"
#include "document/ThemeErrors.h"

#include <algorithm>
#include <cmath>

void TThemeText::Read(pugi::xml_node element, const IDataExpander&) {
    Text = ReadText(element, Props::TextValue);
    if (Text.size() > kMaxTextLength)
        throw ETooLarge(QStringLiteral("its text is %1 characters long, and a text of a theme "
                                       "holds at most %2")
                            .arg(Text.size())
                            .arg(kMaxTextLength));
    LineSpace = ReadReal(element, Props::TextLineSpace);
    Font.Name = ReadText(element, Props::TextFontName);
    Font.Size = ReadInteger(element, Props::TextFontSize);
    Font.Colour = ReadInteger(element, Props::TextFontColour);
    Font.Bold = ReadBoolean(element, Props::TextBold);
    Font.Italic = ReadBoolean(element, Props::TextItalic);
    Font.Underline = ReadBoolean(element, Props::TextUnderline);
    Justify = ReadInteger(element, Props::TextJustify);
}

qint64 TThemeText::Weight() const {
    return Text.size();
}

void TThemeText::UpdateData(pugi::xml_node element, const IDataExpander& expander) {
    Text = expander.Expand(ReadText(element, Props::TextValue));
}

qint64 TThemeText::LineAdvance(int size, double lineSpace) {
    // 1.2 is stored just below 1.2, so 8-point lines get floor(5 * 1.2) = 5, not 6.
    const long double gap =
        std::floor(static_cast<long double>(size / 2 + 1) * static_cast<long double>(lineSpace));
    return static_cast<qint64>(std::clamp(gap, -1.0e12L, 1.0e12L)) + size;
}

void TThemeText::Draw(TBitmap32& surface) {
    TCanvas& canvas = surface.Canvas();
    const qint64 advance = LineAdvance(Font.Size, LineSpace);
    const qint64 left = X;
    const qint64 right = qint64(X) + Width;
    qint64 y = Y;
    qsizetype start = 0;
    while (start < Text.size()) {
        const qsizetype feed = Text.indexOf(QLatin1Char('\n'), start);
        const QString line = Text.mid(start, feed < 0 ? -1 : feed - start);
        canvas.Brush.Style = TBrushStyle::Clear;
        canvas.Font = Font;
        switch (Justify) {
        case 0:
            canvas.TextOut(left, y, line);
            break;
        case 1:
            canvas.TextOut(left + (right - left) / 2 - canvas.TextWidth(line) / 2, y, line);
            break;
        case 2:
            canvas.TextOut(right - canvas.TextWidth(line), y, line);
            break;
        default:
            break;
        }
        y += advance;
        // Lines below the surface cannot come back into view.
        if (feed < 0 || (advance >= 0 && y > surface.Height()))
            break;
        start = feed + 1;
    }
}
