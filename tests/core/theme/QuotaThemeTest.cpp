/*
 * Reads the quota theme's XML directly and checks its text elements that lie on the surface. Each
 * text holding a quota field must still fit its box's width when every such field is replaced by a
 * ten-digit figure. No two of those boxes may overlap. TextBoxes builds the box list in document
 * order and gives value, name, size and isbold tags to the latest text element.
 */
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct TextBox {
    QString name;
    QRect box;
    QString value;
    QFont font;
};

// The text elements of a theme document with their boxes and fonts.
std::vector<TextBox> TextBoxes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    std::vector<TextBox> boxes;
    // current points into boxes and is set again after each push_back, so a reallocation of the
    // vector never leaves it pointing at freed memory.
    TextBox* current = nullptr;
    QString fontName;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("element")) {
            // Reset before the kind check, so tags inside a non-text element are not given to the
            // previous text.
            current = nullptr;
            const auto a = xml.attributes();
            if (a.value(QLatin1String("kind")) != QLatin1String("TEXT"))
                continue;
            boxes.push_back(
                {a.value(QLatin1String("name")).toString(),
                 QRect(a.value(QLatin1String("x")).toInt(), a.value(QLatin1String("y")).toInt(),
                       a.value(QLatin1String("width")).toInt(),
                       a.value(QLatin1String("height")).toInt()),
                 {},
                 QFont()});
            current = &boxes.back();
        } else if (current && name == QLatin1String("value")) {
            current->value = xml.readElementText();
        } else if (current && name == QLatin1String("name")) {
            current->font.setFamily(xml.readElementText());
        } else if (current && name == QLatin1String("size")) {
            current->font.setPointSize(xml.readElementText().toInt());
        } else if (current && name == QLatin1String("isbold")) {
            // Only the exact text "true" makes the font bold.
            current->font.setBold(xml.readElementText() == QLatin1String("true"));
        }
    }
    return boxes;
}
} // namespace

// The data-cap theme keeps each figure in its own box, apart from its label, even for caps and
// uses of a thousand terabytes.
TEST(QuotaTheme, FiguresFitTheirBoxesAtLargeValues) {
    const std::vector<TextBox> boxes = TextBoxes(
        QStringLiteral(METERLYN_SOURCE_DIR "/defaults/Themes/Darvelo (Quota)/repositary.xml"));
    ASSERT_GE(boxes.size(), 10u);
    // Matches any quota field, whatever its unit letters.
    static const QRegularExpression quota(QStringLiteral("%Quota:[A-Za-z]+%"));
    std::vector<const TextBox*> shown;
    for (const TextBox& text : boxes) {
        if (text.box.y() < 0)
            continue; // the tray hint
        shown.push_back(&text);
        if (!text.value.contains(QStringLiteral("%Quota:")))
            continue;
        QString widest = text.value;
        // Every quota field becomes 1073741824.00 before the width is measured.
        widest.replace(quota, QStringLiteral("1073741824.00"));
        // Measured with the family named in the document at its point size; a family the system
        // lacks falls back to another font.
        const int width = QFontMetrics(text.font).horizontalAdvance(widest);
        EXPECT_LE(width, text.box.width()) << text.name.toStdString();
    }
    // Each pair of shown texts is compared once, labels included.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->box.intersects(shown[j]->box))
                << shown[i]->name.toStdString() << " and " << shown[j]->name.toStdString();
}
