/*
 * Renders WMF and EMF pictures to images. Render checks the natural size and file size against
 * limits and needs a running GUI application. It turns a WMF into an EMF, then PrepareEmf scans
 * each record and sets the bounds. libemf2svg converts the result to SVG, and QSvgRenderer paints
 * it onto a transparent image of the natural size.
 */
#include "raster/Metafile.h"

#include "raster/EmfRecords.h"
#include "raster/WmfToEmf.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>

#include <emf2svg.h>

namespace Metafile {
namespace {

// Refuses invalid or empty sizes. For example, 5000 by 4000 passes a side limit of 8192 but is
// 20,000,000 pixels, above 4096 by 4096.
bool Fits(QSize size, int maxSide, qint64 maxPixels) {
    return size.isValid() && !size.isEmpty() && size.width() <= maxSide &&
           size.height() <= maxSide && qint64(size.width()) * size.height() <= maxPixels;
}

// libemf2svg allocates the output, so it is freed after every call. Output above kMaxSvgSize is
// dropped and reads as empty.
QByteArray Convert(QByteArray emf) {
    generatorOptions options{};
    char nameSpace[] = "";
    options.nameSpace = nameSpace;
    options.svgDelimiter = true;
    options.emfplus = false; // dual files carry plain records too; fewer paths for bad input
    char* out = nullptr;
    size_t outLength = 0;
    const int ok = emf2svg(emf.data(), size_t(emf.size()), &out, &outLength, &options);
    QByteArray svg;
    if (ok && out && outLength <= size_t(kMaxSvgSize))
        svg = QByteArray(out, qsizetype(outLength));
    free(out);
    return svg;
}

} // namespace

QSize NaturalSize(const QByteArray& data, Kind kind) {
    const TBytes bytes(data.constData(), data.size());
    const QSize size = kind == Kind::Wmf ? WmfSize(bytes) : EmfSize(bytes);
    // An empty frame becomes an invalid size, which Fits refuses.
    return size.isEmpty() ? QSize() : size;
}

QByteArray EmfFromWmf(const QByteArray& wmf) {
    if (wmf.size() > kMaxFileSize)
        return {};
    return EmfFromWmf(TBytes(wmf.constData(), wmf.size()));
}

QByteArray SvgFromEmf(const QByteArray& emf) {
    if (emf.size() > kMaxFileSize)
        return {};
    int drawing = 0;
    const QByteArray prepared = PrepareEmf(TBytes(emf.constData(), emf.size()), drawing);
    return prepared.isEmpty() ? QByteArray() : Convert(prepared);
}

QImage Render(const QByteArray& data, Kind kind, int maxSide, qint64 maxPixels) {
    const QSize size = NaturalSize(data, kind);
    if (!Fits(size, maxSide, maxPixels) || data.size() > kMaxFileSize)
        return {};
    // Without a GUI application, the result is an empty image.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QByteArray emf = kind == Kind::Wmf ? EmfFromWmf(data) : data;
    int drawing = 0;
    const QByteArray prepared = PrepareEmf(TBytes(emf.constData(), emf.size()), drawing);
    // Estimated work is drawing records times pixels. For example, 100 records on 200 by 100 gives
    // 2,000,000.
    if (prepared.isEmpty() || qint64(drawing) * size.width() * size.height() > kMaxDrawWork)
        return {};
    const QByteArray svg = Convert(prepared);
    if (svg.isEmpty())
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Pixels the SVG never covers stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
    painter.end();
    return image;
}

} // namespace Metafile
