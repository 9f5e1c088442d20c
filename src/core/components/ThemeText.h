#pragma once

#include "document/ThemeComponent.h"
#include "raster/Bitmap32.h"

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QSet>
#include <QString>
#include <pugixml.hpp>
#include <utility>
#include <vector>

// Lines of text with data items, each justified within the element's width.
//
// The text is drawn once a second though most lines read as they did a second ago, so each
// line keeps its shaped glyphs, width and ink box, and a line is laid out again only when its
// text or the font changed. Lines that cannot reach the surface are not laid out at all.
class TThemeText : public TThemeComponent {
public:
    int Justify = 0; // 0 left, 1 centred, 2 right; anything else is not drawn
    TFontDesc Font;
    double LineSpace = 1.0;
    QString Text; // raw after a build, expanded after each refresh

    // Reads "value", "linespace" and the "font" group.
    void Read(pugi::xml_node element, const IDataExpander& expander) override;
    // Text becomes the expansion of the current "value".
    void UpdateData(pugi::xml_node element, const IDataExpander& expander) override;
    void Draw(TBitmap32& surface) override;
    qint64 Weight() const override;
    // Far beyond any line a display shows, and drawn in a moment.
    static constexpr qsizetype kMaxTextLength = 65536;

    // The box the text covers when drawn now onto a surface of this height, ink included;
    // empty when no line can reach the surface.
    QRect Bounds(int surfaceHeight);
    // Lines laid out (shaped or put together) so far; an unchanged line drawn again does not
    // count.
    int Shapings() const { return shapings_; }
    // Of those, the lines put together from what earlier shapings showed, without the shaper.
    int Compositions() const { return compositions_; }

    // Distance from one line's top to the next: floor((size div 2 + 1) * lineSpace) + size,
    // the product taken in extended precision from the exact 64-bit line space.
    static qint64 LineAdvance(int size, double lineSpace);

private:
    static constexpr size_t kRecentLines = 8;
    struct TLine {
        QString text;
        // Glyphs with positions from the pen position on the baseline; empty when the line is
        // drawn as a whole text (underlined fonts, control characters).
        std::vector<QGlyphRun> runs;
        int width = 0; // as the font's metrics measure the text
        QRect box;     // ink and advance, from the line's top-left
        // One run whose n-th glyph is the n-th character's own glyph in the learned font.
        bool glyphPerCharacter = false;
    };
    struct TFont {
        TFontDesc desc;
        QFont font;
        int ascent = 0;
        int height = 0;
        int margin = 0;
        bool ready = false;
    };

    // What the lines shaped so far showed of the font: for each printable ASCII character its
    // glyph and advance, and the pairs of characters that the shaper set one plain advance
    // apart (no kerning, no ligature). Most new lines (a new rate, the next second of a clock)
    // are made only of such pairs, and are put together from them without the shaper, to the
    // same glyphs and positions.
    struct TShapes {
        QHash<char16_t, std::pair<quint32, qreal>> glyphs;
        QSet<quint32> plainPairs; // first character << 16 | second
        QGlyphRun pattern;        // a shaped run of the font, for its font and flags
        bool primed = false;
    };

    void PrepareFont();
    const TLine& LineAt(size_t index, QStringView text);
    // Lays the line out with the shaper into its runs; returns its advance.
    qreal Shape(TLine& line) const;
    // Puts the line's runs together from what it shares with its previous text and from known
    // pairs; false when a pair is not known.
    bool Compose(TLine& line, qreal& advance, const TLine& previous) const;
    // Has the font make the glyph images of the known characters at every sub-pixel offset.
    void WarmGlyphs();
    // Takes note of what a shaped line showed, and marks a line of one glyph per character.
    void Learn(TLine& line, qreal advance);
    // Calls f(line, left, top) for each line that may reach a surface of this height.
    template <class F> void ForEachLine(int surfaceHeight, F&& f);

    QRectF GlyphBox(const QRawFont& font, quint32 glyph);

    TFont font_;
    std::vector<std::vector<TLine>> lines_; // per line of the text, its recent layouts
    std::vector<std::pair<QRawFont, QHash<quint32, QRectF>>> glyphBoxes_;
    QString value_;        // the "value" read last
    QByteArray valueUtf8_; // its text in the node, when it is one plain piece
    TShapes shapes_;
    int shapings_ = 0;
    int compositions_ = 0;
};
