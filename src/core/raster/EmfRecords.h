#pragma once

#include <QByteArray>
#include <QSize>
#include <QtEndian>

#include <cmath>

// The enhanced metafile as this program reads it: little-endian fields, the record types it
// writes or looks at, and the record-by-record check every EMF passes before it is drawn.
namespace Metafile {

constexpr quint32 kEmfSignature = 0x464D4520u; // " EMF"
constexpr qsizetype kEmfHeaderSize = 108;      // with the pixel format and micrometre fields
constexpr double kHundredthMmPerInch = 2540.0;

// Little-endian fields of a byte range; a field that does not lie wholly inside reads as 0, so
// callers check lengths where a value decides how much is read next.
class TBytes {
public:
    TBytes(const char* data, qsizetype size) : data_(data), size_(size) {}
    qsizetype Size() const { return size_; }
    const char* At(qsizetype offset) const { return data_ + offset; }
    bool Has(qsizetype offset, qsizetype count) const {
        return offset >= 0 && count >= 0 && offset <= size_ && count <= size_ - offset;
    }
    quint8 U8(qsizetype o) const { return Has(o, 1) ? quint8(data_[o]) : 0; }
    quint16 U16(qsizetype o) const { return Has(o, 2) ? qFromLittleEndian<quint16>(data_ + o) : 0; }
    qint16 I16(qsizetype o) const { return Has(o, 2) ? qFromLittleEndian<qint16>(data_ + o) : 0; }
    quint32 U32(qsizetype o) const { return Has(o, 4) ? qFromLittleEndian<quint32>(data_ + o) : 0; }
    qint32 I32(qsizetype o) const { return Has(o, 4) ? qFromLittleEndian<qint32>(data_ + o) : 0; }

private:
    const char* data_;
    qsizetype size_;
};

inline int PixelsAt96Dpi(qint64 units, double unitsPerInch) {
    const double pixels = std::round(double(units) * 96.0 / unitsPerInch);
    return pixels >= 1 && pixels < 1e9 ? int(pixels) : 0;
}

enum : quint32 {
    EMR_HEADER = 1,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_BITBLT = 76,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYPOLYGON16 = 91,
    EMR_LAST = 122,
};

// The frame of an EMF in pixels at 96 DPI; an empty size when the header is unreadable.
QSize EmfSize(const TBytes& emf);

// The EMF as libemf2svg should see it: only the records up to the end-of-file record, with the
// header's bounds set to the frame in device units, so the SVG's view box is the frame.
// `drawing` counts the records that put pixels on the picture. Empty when a record fails the
// check or the file is past the limits.
QByteArray PrepareEmf(const TBytes& emf, int& drawing);

} // namespace Metafile
