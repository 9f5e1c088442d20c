#include "components/ThemeText.h"

#include "document/PropertyTable.h"
#include "document/ThemeErrors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Lines that are drawn as a whole text rather than from glyph runs: the text layout treats
// control characters (tabs, carriage returns) and separators its own way, and underlines are
// placed a little differently by a glyph run.
bool DrawnWhole(QStringView text, const TFontDesc& font) {
    if (font.Underline)
        return true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFFFC)
            return true;
    }
    return false;
}

QRect Unite(const QRect& a, const QRect& b) {
    return a.isEmpty() ? b : b.isEmpty() ? a : a | b;
}
} // namespace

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
    // The value is read from the node every second; while its one piece of text is what it
    // was, the text read last time is used again instead of being converted anew.
    const pugi::xml_node value = element.child(Props::TextValue.Path.First);
    const pugi::xml_node piece = value.first_child();
    const bool plain = !Props::TextValue.Path.Second && piece &&
                       piece.type() == pugi::node_pcdata && !piece.next_sibling() &&
                       *piece.value() != 0;
    if (!plain || valueUtf8_ != piece.value()) {
        value_ = ReadText(element, Props::TextValue);
        valueUtf8_ = plain ? QByteArray(piece.value()) : QByteArray();
    }
    Text = expander.Expand(value_);
}

qint64 TThemeText::LineAdvance(int size, double lineSpace) {
    // 1.2 is stored just below 1.2, so 8-point lines get floor(5 * 1.2) = 5, not 6.
    const long double gap =
        std::floor(static_cast<long double>(size / 2 + 1) * static_cast<long double>(lineSpace));
    return static_cast<qint64>(std::clamp(gap, -1.0e12L, 1.0e12L)) + size;
}

void TThemeText::PrepareFont() {
    if (font_.ready && font_.desc.Name == Font.Name && font_.desc.Size == Font.Size &&
        font_.desc.Bold == Font.Bold && font_.desc.Italic == Font.Italic &&
        font_.desc.Underline == Font.Underline)
        return;
    font_.desc = Font;
    font_.font = Font.ToQFont();
    const QFontMetrics metrics(font_.font);
    font_.ascent = metrics.ascent();
    font_.height = metrics.height();
    // Room around each glyph's box for smoothing and synthetic slant.
    font_.margin = 2 + font_.font.pixelSize() / 16;
    font_.ready = true;
    lines_.clear();
    glyphBoxes_.clear();
    shapes_ = TShapes();
}

qreal TThemeText::Shape(TLine& line) const {
    QTextLayout layout(line.text, font_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    // Kept for the glyph runs below, which would otherwise shape the line again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(1.0e6);
    layout.endLayout();
    const qreal baseline = textLine.ascent();
    for (QGlyphRun run : textLine.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position.ry() -= baseline;
        run.setPositions(positions);
        line.runs.push_back(std::move(run));
    }
    return textLine.horizontalAdvance();
}

bool TThemeText::Compose(TLine& line, qreal& advance, const TLine& previous) const {
    if (shapes_.glyphs.isEmpty())
        return false;
    const QString& text = line.text;
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    // The glyphs the line has in common with its previous text stand where they stood: a pair
    // the shaper kerns in a fixed part of the line ("To" of "Today") does not stop the rest
    // from being put together. The last of them is where the line goes on from.
    qsizetype from = 0;
    if (previous.glyphPerCharacter) {
        const QGlyphRun& run = previous.runs.front();
        if (run.rawFont() == shapes_.pattern.rawFont() && run.flags() == shapes_.pattern.flags()) {
            while (from < text.size() && from < previous.text.size() &&
                   text[from] == previous.text[from])
                ++from;
            const QList<quint32> kept = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype i = 0; i < from; ++i) {
                glyphs[i] = kept[i];
                positions[i] = at[i];
            }
        }
    }
    qreal x = 0;
    for (qsizetype i = from == 0 ? 0 : from - 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (i >= from && i > 0 &&
            !shapes_.plainPairs.contains(quint32(text[i - 1].unicode()) << 16 | c))
            return false;
        const auto known = shapes_.glyphs.constFind(c);
        if (known == shapes_.glyphs.cend())
            return false;
        if (i >= from) {
            glyphs[i] = known->first;
            positions[i] = QPointF(x, 0);
        } else {
            x = positions[i].x();
        }
        x += known->second;
    }
    QGlyphRun run = shapes_.pattern;
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    line.runs.push_back(std::move(run));
    line.glyphPerCharacter = true;
    advance = x;
    return true;
}

void TThemeText::WarmGlyphs() {
    // Figures land at any fraction of a pixel, and so does all that follows them on the line;
    // the font makes a glyph image for each quarter of a pixel the first time a glyph is drawn
    // there. Each character known so far is drawn once at every quarter now, so that those
    // images are made at once rather than one by one over the first minutes of drawing.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal x = 0;
    for (auto known = shapes_.glyphs.cbegin(); known != shapes_.glyphs.cend(); ++known) {
        glyphs.append(known->first);
        positions.append(QPointF(x, 0));
        x += known->second + 1;
    }
    QImage scratch(qCeil(x) + 2, font_.height + 2, QImage::Format_RGB32);
    if (glyphs.isEmpty() || scratch.isNull())
        return;
    QGlyphRun run = shapes_.pattern;
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(&scratch);
    for (int quarter = 0; quarter < 4; ++quarter)
        painter.drawGlyphRun(QPointF(quarter / 4.0, font_.ascent), run);
}

void TThemeText::Learn(TLine& line, qreal advance) {
    // Only one run of one glyph per character, in the font's own face, teaches anything: then
    // the n-th glyph is the n-th character's.
    const QString& text = line.text;
    if (line.runs.size() != 1)
        return;
    const QGlyphRun& run = line.runs.front();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.size() != text.size() || positions.size() != text.size() ||
        positions.front() != QPointF(0, 0))
        return;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() < 0x20 || text[i].unicode() > 0x7E || positions[i].y() != 0)
            return;
    const QRawFont font = run.rawFont();
    if (shapes_.glyphs.isEmpty())
        shapes_.pattern = run;
    else if (shapes_.pattern.rawFont() != font || shapes_.pattern.flags() != run.flags())
        return;
    const QList<quint32> own = font.glyphIndexesForString(text);
    line.glyphPerCharacter = own == glyphs;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    if (own.size() != glyphs.size() || advances.size() != glyphs.size())
        return;
    // A character is plain where it is its own glyph and the next one stands its plain advance
    // further on; two plain neighbours are a plain pair. A kerned or joined pair is left out.
    bool previousPlain = false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const qreal next = i + 1 < glyphs.size() ? positions[i + 1].x() : advance;
        const bool plain = glyphs[i] == own[i] && advances[i].y() == 0 &&
                           next - positions[i].x() == advances[i].x();
        if (plain) {
            shapes_.glyphs.insert(text[i].unicode(), {glyphs[i], advances[i].x()});
            if (previousPlain)
                shapes_.plainPairs.insert(quint32(text[i - 1].unicode()) << 16 | text[i].unicode());
        }
        previousPlain = plain;
    }
}

QRectF TThemeText::GlyphBox(const QRawFont& font, quint32 glyph) {
    // Asking the font for a box costs a glyph load, and one that the drawing must then load
    // again: each glyph is asked once.
    auto known = std::find_if(glyphBoxes_.begin(), glyphBoxes_.end(),
                              [&](const auto& entry) { return entry.first == font; });
    if (known == glyphBoxes_.end())
        known = glyphBoxes_.insert(glyphBoxes_.end(), {font, {}});
    auto box = known->second.find(glyph);
    if (box == known->second.end())
        box = known->second.insert(glyph, font.boundingRect(glyph));
    return *box;
}

const TThemeText::TLine& TThemeText::LineAt(size_t index, QStringView text) {
    if (lines_.size() <= index)
        lines_.resize(index + 1);
    // The recent texts of this line, the latest first: figures that come back (a steady rate)
    // are not laid out again.
    std::vector<TLine>& recent = lines_[index];
    const auto found = std::find_if(recent.begin(), recent.end(),
                                    [&](const TLine& line) { return line.text == text; });
    if (found != recent.end()) {
        std::rotate(recent.begin(), found, found + 1);
        return recent.front();
    }
    if (recent.size() >= kRecentLines)
        recent.pop_back();
    // Kept before the new layout goes in front: what the line showed last.
    const TLine previous = recent.empty() ? TLine() : recent.front();
    recent.insert(recent.begin(), TLine());
    TLine& line = recent.front();
    ++shapings_;
    line.text = text.toString();
    const QFontMetrics metrics(font_.font);
    QRect ink;
    if (line.text.isEmpty()) {
        line.width = 0;
    } else if (DrawnWhole(line.text, Font)) {
        line.width = metrics.horizontalAdvance(line.text);
        // The whole text's ink and cell, and a full em around them for what the metrics may
        // not tell (underlines, tabs).
        const int em = font_.font.pixelSize();
        ink = Unite(metrics.boundingRect(line.text).translated(0, font_.ascent),
                    QRect(0, 0, std::max(line.width, 1), font_.height))
                  .adjusted(-em, -em, em, em);
    } else {
        qreal advance = 0;
        if (!Compose(line, advance, previous) && !shapes_.primed && !shapes_.glyphs.isEmpty()) {
            // The second text of a line: most likely figures that will change every second.
            // One line holding every pair of digits, and each digit beside each separator,
            // teaches them all at once.
            shapes_.primed = true;
            TLine primer;
            primer.text = QStringLiteral(
                "00102030405060708091121314151617181922324252627282933435363738394454647484955657"
                "585966768697787988990 0.1.2.3.4.5.6.7.8.9.0:1:2:3:4:5:6:7:8:9:0,1,2,3,4,5,6,7,8,"
                "9,0 1 2 3 4 5 6 7 8 9 0/1/2/3/4/5/6/7/8/9/0-1-2-3-4-5-6-7-8-9-0%");
            Learn(primer, Shape(primer));
            WarmGlyphs();
            Compose(line, advance, previous);
        }
        if (!line.runs.empty()) {
            ++compositions_;
        } else {
            advance = Shape(line);
            Learn(line, advance);
        }
        line.width = qRound(advance);
        for (const QGlyphRun& run : line.runs) {
            const QList<QPointF> positions = run.positions();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QRawFont raw = run.rawFont();
            for (qsizetype g = 0; g < positions.size() && g < glyphs.size(); ++g) {
                const QRectF glyph = GlyphBox(raw, glyphs[g]).translated(positions[g]);
                const int m = font_.margin;
                if (!glyph.isEmpty())
                    ink = Unite(
                        ink,
                        glyph.toAlignedRect().translated(0, font_.ascent).adjusted(-m, -m, m, m));
            }
        }
    }
    // Only ink is drawn: the glyphs' boxes, or for a whole text its measured box.
    line.box = line.text.isEmpty() ? QRect() : ink;
    return line;
}

template <class F> void TThemeText::ForEachLine(int surfaceHeight, F&& f) {
    PrepareFont();
    const qint64 advance = LineAdvance(Font.Size, LineSpace);
    const qint64 left = X;
    const qint64 right = qint64(X) + Width;
    // How far a line's ink may reach beyond its cell: far more than any font's accents do.
    const qint64 reach = qint64(font_.height) * 4 + font_.margin;
    qint64 y = Y;
    qsizetype start = 0;
    size_t index = 0;
    while (start < Text.size()) {
        const qsizetype feed = Text.indexOf(QLatin1Char('\n'), start);
        const QStringView text = QStringView(Text).mid(start, feed < 0 ? -1 : feed - start);
        if (y + reach >= 0 && y - reach < surfaceHeight && Justify >= 0 && Justify <= 2) {
            const TLine& line = LineAt(index, text);
            qint64 x = left;
            if (Justify == 1)
                x = left + (right - left) / 2 - line.width / 2;
            else if (Justify == 2)
                x = right - line.width;
            f(line, x, y);
        }
        ++index;
        y += advance;
        // Lines below the surface cannot come back into view.
        if (feed < 0 || (advance >= 0 && y > surfaceHeight))
            break;
        start = feed + 1;
    }
}

QRect TThemeText::Bounds(int surfaceHeight) {
    QRect bounds;
    ForEachLine(surfaceHeight, [&](const TLine& line, qint64 x, qint64 y) {
        if (line.box.isEmpty())
            return;
        bounds =
            Unite(bounds, QRect(ClampCoord(x + line.box.left()), ClampCoord(y + line.box.top()),
                                line.box.width(), line.box.height()));
    });
    return bounds;
}

void TThemeText::Draw(TBitmap32& surface) {
    if (surface.Image().isNull())
        return;
    std::optional<QPainter> painter;
    ForEachLine(surface.Height(), [&](const TLine& line, qint64 x, qint64 y) {
        if (line.text.isEmpty())
            return;
        if (!painter) {
            painter.emplace(&surface.Image());
            surface.ApplyClip(*painter);
            painter->setFont(font_.font);
            painter->setPen(QColor::fromRgb(ThemeColourToSurface(Font.Colour) | 0xFF000000u));
        }
        const QPoint origin(ClampCoord(x), ClampCoord(y + font_.ascent));
        if (line.runs.empty()) {
            painter->drawText(origin, line.text);
            return;
        }
        for (const QGlyphRun& run : line.runs)
            painter->drawGlyphRun(origin, run);
    });
}
