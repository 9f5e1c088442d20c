#include "raster/Metafile.h"
#include "components/ThemeImage.h"
#include "core/theme/ThemeFixture.h"
#include "raster/Bitmap32.h"
#include "raster/Picture.h"
#include "support/TestSupport.h"
#include "theme/DisplayCanvas.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

// The fixtures come from tests/data/metafiles/make_metafiles.py, which says what each holds.
namespace {
constexpr QRgb kOrange = 0xFFFF8000u;
constexpr QRgb kBlue = 0xFF0040FFu;

QString MetafilePath(const QString& name) {
    return TestDataPath(QStringLiteral("metafiles/") + name);
}

QByteArray ReadMetafile(const QString& name) {
    QFile file(MetafilePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels in `area` whose green clearly outweighs red and blue: the fixtures' text.
int GreenPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qAlpha(p) > 128 && qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60;
        }
    return count;
}

void Put32(QByteArray& data, qsizetype offset, quint32 value) {
    qToLittleEndian<quint32>(value, data.data() + offset);
}

QByteArray EmfRecord(quint32 type, std::initializer_list<qint32> fields) {
    QByteArray record(8 + 4 * qsizetype(fields.size()), '\0');
    Put32(record, 0, type);
    Put32(record, 4, quint32(record.size()));
    qsizetype at = 8;
    for (qint32 f : fields) {
        Put32(record, at, quint32(f));
        at += 4;
    }
    return record;
}

// shapes.emf with `records` put in before its end-of-file record (the last 20 bytes).
QByteArray ShapesEmfWith(const QByteArray& records) {
    QByteArray emf = ReadMetafile(QStringLiteral("shapes.emf"));
    emf.insert(emf.size() - 20, records);
    return emf;
}
} // namespace

TEST(Metafile, FixturesLoadAtTheirNaturalSizeOnATransparentGround) {
    struct Spot {
        QPoint at;
        QRgb colour;
    };
    struct Case {
        const char* name;
        QSize size;
        std::vector<Spot> spots;
        QRect text; // where the green text lies, or empty
    } const cases[] = {
        {"shapes.wmf",
         {160, 96},
         {{{12, 12}, kOrange},
          {{68, 68}, kOrange},
          {{120, 40}, kBlue},
          {{80, 40}, 0},
          {{5, 5}, 0},
          {{155, 90}, 0},
          {{120, 85}, 0}},
         {10, 74, 40, 22}},
        {"shapes.emf",
         {160, 96},
         {{{12, 12}, kOrange},
          {{68, 68}, kOrange},
          {{120, 40}, kBlue},
          {{80, 40}, 0},
          {{5, 5}, 0},
          {{155, 90}, 0},
          {{120, 85}, 0}},
         {10, 74, 40, 22}},
        // The records' own window lands on the box of the header.
        {"window.wmf",
         {160, 96},
         {{{12, 12}, kOrange}, {{68, 68}, kOrange}, {{8, 8}, 0}, {{72, 72}, 0}, {{120, 40}, 0}},
         {}},
        // Every kind of record the loader carries over from a WMF reaches the picture.
        {"records.wmf",
         {200, 100},
         {{{25, 15}, kBlue}, {{60, 50}, kBlue}, {{110, 85}, kBlue}, {{150, 30}, 0}},
         {5, 68, 110, 18}},
        // Device units of the reference device are scaled to 96 DPI; the frame's origin is the
        // picture's top-left corner.
        {"reference.emf",
         {192, 96},
         {{{22, 22}, kOrange}, {{78, 78}, kOrange}, {{18, 18}, 0}, {{82, 50}, 0}, {{2, 2}, 0}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        ASSERT_TRUE(picture.LoadFromFile(MetafilePath(QString::fromLatin1(c.name))));
        EXPECT_EQ(QSize(picture.Width(), picture.Height()), c.size);
        EXPECT_EQ(picture.Image().format(), QImage::Format_ARGB32_Premultiplied);
        for (const Spot& spot : c.spots)
            EXPECT_EQ(picture.Image().pixel(spot.at), spot.colour)
                << spot.at.x() << "," << spot.at.y();
        if (!c.text.isEmpty()) {
            EXPECT_GT(GreenPixels(picture.Image(), c.text), 20);
        }
    }
}

TEST(Metafile, UnreadableAndOversizedFilesFailQuietly) {
    for (const char* name :
         {"truncated.wmf", "truncated.emf", "empty.wmf", "empty.emf", "huge.wmf", "huge.emf"}) {
        TPicture picture;
        EXPECT_FALSE(picture.LoadFromFile(MetafilePath(QString::fromLatin1(name)))) << name;
        EXPECT_TRUE(picture.Empty()) << name;
    }
    // The huge ones are refused for their size, which their headers state: nothing is drawn.
    EXPECT_EQ(Metafile::NaturalSize(ReadMetafile(QStringLiteral("huge.wmf")), Metafile::Kind::Wmf),
              QSize(100032, 100032));
    EXPECT_EQ(Metafile::NaturalSize(ReadMetafile(QStringLiteral("huge.emf")), Metafile::Kind::Emf),
              QSize(100000, 100000));
    // A metafile named by the other kind's extension is unreadable too.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(MetafilePath(QStringLiteral("shapes.emf")),
                            dir.filePath(QStringLiteral("shapes.wmf"))));
    TPicture picture;
    EXPECT_FALSE(picture.LoadFromFile(dir.filePath(QStringLiteral("shapes.wmf"))));
}

TEST(Metafile, HostileRecordsAreRefused) {
    const QByteArray wmf = ReadMetafile(QStringLiteral("shapes.wmf"));
    const QByteArray emf = ReadMetafile(QStringLiteral("shapes.emf"));
    ASSERT_FALSE(Metafile::Render(emf, Metafile::Kind::Emf, 8192, 1 << 24).isNull());
    ASSERT_FALSE(Metafile::Render(wmf, Metafile::Kind::Wmf, 8192, 1 << 24).isNull());

    // A WMF polygon claiming more points than its record holds.
    QByteArray polygon = wmf;
    const QByteArray record = QByteArray::fromHex("0500000024030010"); // 5 words, 4096 points
    polygon.insert(polygon.size() - 6, record + QByteArray(2, '\0'));
    EXPECT_TRUE(Metafile::EmfFromWmf(polygon).isEmpty());
    // A WMF record whose size runs past the end of the file.
    QByteArray runaway = wmf;
    Put32(runaway, runaway.size() - 6, 0x7FFFFFFF);
    EXPECT_TRUE(Metafile::EmfFromWmf(runaway).isEmpty());
    // Without the placeable header there is no size to draw at.
    EXPECT_TRUE(Metafile::Render(wmf.mid(22), Metafile::Kind::Wmf, 8192, 1 << 24).isNull());

    QByteArray runawayEmf = emf;
    Put32(runawayEmf, runawayEmf.size() - 16, 4096); // the end-of-file record's size
    const qsizetype headerSize = qFromLittleEndian<quint32>(emf.constData() + 4);
    struct Case {
        const char* what;
        QByteArray emf;
    } const cases[] = {
        {"a record past the end", runawayEmf},
        {"a record of size 0", ShapesEmfWith(QByteArray::fromHex("2b00000000000000"))},
        {"a rectangle too short for its fields", ShapesEmfWith(EmfRecord(43, {0, 0, 10}))},
        {"an unknown record type", ShapesEmfWith(EmfRecord(4000, {}))},
        {"a second header", ShapesEmfWith(emf.left(headerSize))},
        {"a text record whose string lies outside it",
         ShapesEmfWith(
             EmfRecord(84, {0, 0, 10, 10, 1, 0, 0, 0, 0, 1000, 0x7FFFFF00, 0, 0, 0, 0, 0, 0}))},
        // A pattern brush whose RLE bitmap claims 30000 x 30000 pixels from eight bytes.
        {"a bitmap past the limits",
         ShapesEmfWith(EmfRecord(
             94, {9, 0, 32, 44, 76, 8, 40, 30000, 30000, 0x00080001, 1, 8, 0, 0, 1, 0, 0, 0, 0}))},
        {"too many records", ShapesEmfWith(EmfRecord(18, {1}).repeated(Metafile::kMaxRecords))},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Metafile::SvgFromEmf(c.emf).isEmpty()) << c.what;
        EXPECT_TRUE(Metafile::Render(c.emf, Metafile::Kind::Emf, 8192, 1 << 24).isNull()) << c.what;
    }
    // Records that libuemf cannot check are left out, and the rest is drawn.
    const QImage unchecked = Metafile::Render(ShapesEmfWith(EmfRecord(96, {1, 2, 3})),
                                              Metafile::Kind::Emf, 8192, 1 << 24);
    ASSERT_FALSE(unchecked.isNull());
    EXPECT_EQ(unchecked.pixel(12, 12), kOrange);
    // A bitmap that libemf2svg cannot decode (run-length encoded) is left out, not the picture.
    QByteArray rle = EmfRecord(81, {0, 0, 100, 100, 0,          0,          0,         0,
                                    2, 2, 80,  44,  124,        8,          0,         0x00CC0020,
                                    2, 2, 40,  2,   2,          0x00080001, 1,         8,
                                    0, 0, 1,   0,   0x0000FF00, 0x00000202, 0x00010000});
    const QImage withRle = Metafile::Render(ShapesEmfWith(rle), Metafile::Kind::Emf, 8192, 1 << 24);
    ASSERT_FALSE(withRle.isNull());
    EXPECT_EQ(withRle.pixel(12, 12), kOrange);
    // Records after the end-of-file record are never read.
    QByteArray trailing = emf + QByteArray(64, '\xff');
    EXPECT_FALSE(Metafile::Render(trailing, Metafile::Kind::Emf, 8192, 1 << 24).isNull());
}

TEST(Metafile, DrawingWorkIsBoundedByRecordsTimesPixels) {
    // shapes.emf blown up to a frame of 4096 x 4096 pixels: each drawing record may cover all
    // of it, so only a few dozen are drawn at that size.
    auto big = [](int rectangles) {
        QByteArray emf = ShapesEmfWith(EmfRecord(43, {0, 0, 4096, 4096}).repeated(rectangles));
        Put32(emf, 32, 108373); // frame right and bottom, hundredths of a millimetre
        Put32(emf, 36, 108373);
        return emf;
    };
    const qint64 pixels = qint64(4096) * 4096;
    const int allowed = int(Metafile::kMaxDrawWork / pixels) - 3; // shapes.emf draws three
    const QImage image = Metafile::Render(big(allowed), Metafile::Kind::Emf, 8192, pixels);
    ASSERT_EQ(image.size(), QSize(4096, 4096));
    EXPECT_EQ(image.pixel(4000, 4000), kBlue); // the brush shapes.emf selected last
    EXPECT_TRUE(Metafile::Render(big(allowed + 1), Metafile::Kind::Emf, 8192, pixels).isNull());
    // The caller's limits hold too.
    EXPECT_TRUE(Metafile::Render(big(1), Metafile::Kind::Emf, 4095, pixels).isNull());
}

TEST(Metafile, WmfBecomesAnEmfOfTheSameSize) {
    const QByteArray wmf = ReadMetafile(QStringLiteral("shapes.wmf"));
    const QByteArray emf = Metafile::EmfFromWmf(wmf);
    ASSERT_FALSE(emf.isEmpty());
    EXPECT_EQ(Metafile::NaturalSize(emf, Metafile::Kind::Emf),
              Metafile::NaturalSize(wmf, Metafile::Kind::Wmf));
    const QByteArray svg = Metafile::SvgFromEmf(emf);
    EXPECT_TRUE(svg.contains("fill=\"#FF8000\"")) << svg.toStdString();
    EXPECT_TRUE(svg.contains("fill=\"#0040FF\"")) << svg.toStdString();
    EXPECT_TRUE(svg.contains("Wm")) << svg.toStdString();
}

// The fuzzer's corpus (and any input that once broke the loader): each input either fails or
// gives a picture of its natural size within the limits. Inputs that start with the placeable
// key are read as WMF, the rest as EMF, as the fuzzer does.
TEST(Metafile, ReplaysTheFuzzCorpus) {
    const QDir folder(TestDataPath(QStringLiteral("metafiles/fuzz")));
    const QStringList inputs = folder.entryList(QDir::Files);
    ASSERT_FALSE(inputs.isEmpty());
    int drawn = 0;
    for (const QString& name : inputs) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const Metafile::Kind kind =
            data.startsWith("\xd7\xcd\xc6\x9a") ? Metafile::Kind::Wmf : Metafile::Kind::Emf;
        const QImage image = Metafile::Render(data, kind, 1024, 256 * 1024);
        if (!image.isNull()) {
            ++drawn;
            EXPECT_EQ(image.size(), Metafile::NaturalSize(data, kind)) << name.toStdString();
        }
    }
    EXPECT_GT(drawn, 0); // the corpus holds good metafiles too
}

// An IMAGE element of a theme draws each metafile at its natural size at (x, y); the display
// colour shows wherever the metafile paints nothing.
TEST_F(ThemeTest, ImageElementsDrawMetafiles) {
    const QString folder = env.DataPath() + QStringLiteral("Themes/Meta/");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(MetafilePath(QStringLiteral("shapes.wmf")),
                            folder + QStringLiteral("logo.wmf")));
    ASSERT_TRUE(QFile::copy(MetafilePath(QStringLiteral("shapes.emf")),
                            folder + QStringLiteral("Logo.EMF")));
    ASSERT_TRUE(QFile::copy(MetafilePath(QStringLiteral("truncated.emf")),
                            folder + QStringLiteral("cut.emf")));
    LoadElements("<element name=\"main\" kind=\"DISPLAY\" width=\"200\" height=\"220\">"
                 "<colour>8421504</colour></element>"
                 "<element name=\"W\" kind=\"IMAGE\" x=\"20\" y=\"10\" width=\"5\" height=\"5\">"
                 "<path>%THEME:Path%\\logo.wmf</path></element>"
                 "<element name=\"E\" kind=\"IMAGE\" x=\"20\" y=\"120\">"
                 "<path>%THEME:Path%\\logo.emf</path></element>"
                 "<element name=\"T\" kind=\"IMAGE\" x=\"0\" y=\"0\">"
                 "<path>%THEME:Path%\\cut.emf</path></element>",
                 QStringLiteral("Meta"));
    TImageCanvas canvas;
    theme->Composition().Paint(&canvas);
    const QImage& image = canvas.Image();
    ASSERT_EQ(image.size(), QSize(200, 220));
    const QRgb grey = 0xFF808080u;
    for (int top : {10, 120}) {
        SCOPED_TRACE(top);
        EXPECT_EQ(image.pixel(20 + 12, top + 12), kOrange);
        EXPECT_EQ(image.pixel(20 + 68, top + 68), kOrange);
        EXPECT_EQ(image.pixel(20 + 120, top + 40), kBlue);
        EXPECT_EQ(image.pixel(20 + 80, top + 40), grey);
        EXPECT_EQ(image.pixel(20 + 8, top + 8), grey);
        EXPECT_EQ(image.pixel(20 + 155, top + 90), grey);
        EXPECT_GT(GreenPixels(image, QRect(30, top + 74, 40, 22)), 20);
    }
    EXPECT_EQ(image.pixel(10, 5), grey); // the cut file draws nothing
    auto* cut =
        dynamic_cast<TThemeImage*>(theme->Elements().Find(QStringLiteral("T"))->Component());
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->Picture.Empty());
    EXPECT_TRUE(env.messages.messages.empty());
}
