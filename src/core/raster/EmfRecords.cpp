#include "raster/EmfRecords.h"

#include "raster/Metafile.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <uemf_safe.h>

namespace Metafile {
namespace {

constexpr qsizetype kEmfMinHeaderSize = 88;

// Record types that put pixels on the picture: poly lines and shapes, pixels, arcs and
// ellipses, flood fills, paths filled or stroked, regions, bitmaps and text.
bool IsDrawing(quint32 type) {
    static constexpr quint32 kDrawing[] = {2,  3,  4,  5,  6,  7,  8,  15, 41,  42,  43,  44,
                                           45, 46, 47, 53, 54, 55, 56, 62, 63,  64,  71,  72,
                                           73, 74, 76, 77, 78, 79, 80, 81, 83,  84,  85,  86,
                                           87, 88, 89, 90, 91, 92, 96, 97, 108, 114, 116, 118};
    return std::find(std::begin(kDrawing), std::end(kDrawing), type) != std::end(kDrawing);
}

// Where a record keeps the offsets of the bitmap headers (BITMAPINFO) it carries.
std::vector<qsizetype> BitmapHeaderFields(quint32 type) {
    switch (type) {
    case 76:
    case 77:
    case 114:
    case 116: // bit, stretch, alpha and transparent blits
        return {84};
    case 78: // mask blit
        return {84, 112};
    case 79: // parallelogram blit
        return {96, 124};
    case 80:
    case 81: // DIB bits to the device, stretched DIB bits
        return {48};
    case 93:
    case 94: // mono and DIB pattern brushes
        return {16};
    case 95: // extended pen
        return {12};
    default:
        return {};
    }
}

// Pixels of the bitmap whose header starts at `offset` within the record, or -1 when the header
// does not lie inside the record.
qint64 BitmapPixels(const TBytes& record, quint32 offset) {
    if (offset == 0)
        return 0;
    if (!record.Has(offset, 12))
        return -1;
    const quint32 headerSize = record.U32(offset);
    if (headerSize == 12) // core header: 16-bit sides
        return qint64(record.U16(offset + 4)) * record.U16(offset + 6);
    if (headerSize < 40 || !record.Has(offset, 40))
        return -1;
    return std::abs(qint64(record.I32(offset + 4))) * std::abs(qint64(record.I32(offset + 8)));
}

// libemf2svg gives up on the whole file at a run-length encoded bitmap; without that record
// the rest of the picture is still drawn.
bool IsRunLength(const TBytes& record, quint32 offset) {
    if (offset == 0 || record.U32(offset) < 40)
        return false;
    const quint32 compression = record.U32(offset + 16);
    return compression == 1 || compression == 2; // BI_RLE8, BI_RLE4
}

struct TEmfHeader {
    qint32 frame[4] = {};
    double devicePerMmX = 96.0 / 25.4;
    double devicePerMmY = 96.0 / 25.4;
};

bool ReadEmfHeader(const TBytes& emf, TEmfHeader& header) {
    if (emf.U32(0) != EMR_HEADER || emf.U32(40) != kEmfSignature)
        return false;
    const quint32 size = emf.U32(4);
    if (size < kEmfMinHeaderSize || size % 4 != 0 || !emf.Has(0, size))
        return false;
    for (int i = 0; i < 4; ++i)
        header.frame[i] = emf.I32(24 + 4 * i);
    // The reference device turns the frame into the device units the records are drawn in.
    const qint32 deviceX = emf.I32(72), deviceY = emf.I32(76);
    double mmX = emf.I32(80), mmY = emf.I32(84);
    if (size >= kEmfHeaderSize && emf.I32(100) > 0 && emf.I32(104) > 0) {
        mmX = emf.I32(100) / 1000.0;
        mmY = emf.I32(104) / 1000.0;
    }
    if (deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0) {
        header.devicePerMmX = deviceX / mmX;
        header.devicePerMmY = deviceY / mmY;
    }
    return true;
}

} // namespace

QSize EmfSize(const TBytes& emf) {
    TEmfHeader header;
    if (!ReadEmfHeader(emf, header))
        return {};
    return {PixelsAt96Dpi(qint64(header.frame[2]) - header.frame[0], kHundredthMmPerInch),
            PixelsAt96Dpi(qint64(header.frame[3]) - header.frame[1], kHundredthMmPerInch)};
}

namespace {

// Records that libuemf cannot check. None of them draws anything libemf2svg knows of (text on
// many lines, OpenGL, escapes, colour profiles), so they are left out rather than passed on
// unchecked.
bool Unchecked(quint32 type) {
    static constexpr quint32 kUnchecked[] = {69,  96,  97,  102, 103, 105, 106, 107, 109,
                                             110, 111, 112, 113, 117, 119, 120, 121};
    return std::find(std::begin(kUnchecked), std::end(kUnchecked), type) != std::end(kUnchecked);
}

// Walks every record up to the end-of-file record and keeps them in `kept`: each must lie inside
// the file, be of a known type, pass libuemf's own checks (which libemf2svg does not make) and
// carry no bitmap beyond the limit. A file without an end-of-file record is cut short and
// refused.
bool ScanEmf(const TBytes& emf, QByteArray& kept, int& drawing) {
    qsizetype offset = 0;
    qint64 bitmapPixels = 0;
    for (int count = 0; count <= kMaxRecords; ++count) {
        if (!emf.Has(offset, 8))
            return false;
        const quint32 type = emf.U32(offset);
        const quint32 size = emf.U32(offset + 4);
        if (size < 8 || size % 4 != 0 || !emf.Has(offset, size) || type == 0 || type > EMR_LAST)
            return false;
        if ((type == EMR_HEADER) != (offset == 0))
            return false;
        const TBytes record(emf.At(offset), size);
        offset += size;
        if (Unchecked(type))
            continue;
        if (!U_emf_record_safe(record.At(0)))
            return false;
        bool runLength = false;
        for (qsizetype field : BitmapHeaderFields(type)) {
            const quint32 header = record.U32(field);
            const qint64 pixels = BitmapPixels(record, header);
            if (pixels < 0)
                return false;
            bitmapPixels += pixels;
            if (bitmapPixels > kMaxBitmapPixels)
                return false;
            runLength = runLength || IsRunLength(record, header);
        }
        if (runLength)
            continue;
        if (IsDrawing(type))
            ++drawing;
        kept.append(record.At(0), size);
        if (type == EMR_EOF)
            return true;
    }
    return false;
}

} // namespace

QByteArray PrepareEmf(const TBytes& emf, int& drawing) {
    TEmfHeader header;
    QByteArray prepared;
    drawing = 0;
    if (!ReadEmfHeader(emf, header) || !ScanEmf(emf, prepared, drawing))
        return {};
    const double bounds[4] = {header.frame[0] / 100.0 * header.devicePerMmX,
                              header.frame[1] / 100.0 * header.devicePerMmY,
                              header.frame[2] / 100.0 * header.devicePerMmX,
                              header.frame[3] / 100.0 * header.devicePerMmY};
    for (int i = 0; i < 4; ++i) {
        if (!(std::abs(bounds[i]) < 1e9))
            return {};
        qToLittleEndian<qint32>(qint32(std::lround(bounds[i])), prepared.data() + 8 + 4 * i);
    }
    return prepared;
}

} // namespace Metafile
