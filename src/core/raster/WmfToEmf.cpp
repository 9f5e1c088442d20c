#include "raster/WmfToEmf.h"

#include "raster/Metafile.h"

#include <QString>
#include <QtEndian>

#include <cmath>
#include <set>
#include <vector>

namespace Metafile {
namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kWmfHeaderSize = 18;

// Builds the records of an enhanced metafile.
class TEmfWriter {
public:
    void Record(quint32 type, std::initializer_list<qint32> fields) {
        Begin(type);
        for (qint32 f : fields)
            Put32(f);
        End();
    }
    void Begin(quint32 type) {
        start_ = body_.size();
        Put32(qint32(type));
        Put32(0);
    }
    void Put32(qint32 v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        body_.append(b, 4);
    }
    void PutFloat(float v) {
        char b[4];
        qToLittleEndian<float>(v, b);
        body_.append(b, 4);
    }
    void Put16(qint16 v) {
        char b[2];
        qToLittleEndian<qint16>(v, b);
        body_.append(b, 2);
    }
    void PutBytes(const char* data, qsizetype count) { body_.append(data, count); }
    void Pad() {
        while ((body_.size() - start_) % 4 != 0)
            body_.append('\0');
    }
    qsizetype Offset() const { return body_.size() - start_; }
    void Patch32(qsizetype offsetInRecord, qint32 v) {
        qToLittleEndian<qint32>(v, body_.data() + start_ + offsetInRecord);
    }
    void End() {
        Pad();
        Patch32(4, qint32(body_.size() - start_));
        ++records_;
    }

    // The header for a picture of width by height pixels on a reference device of 96 DPI.
    QByteArray Finish(int width, int height, int handles) {
        Record(EMR_EOF, {0, 16, 20});
        TEmfWriter h;
        h.Begin(EMR_HEADER);
        for (qint32 v : {0, 0, width - 1, height - 1}) // bounds, inclusive
            h.Put32(v);
        for (qint32 v : {0, 0, qint32(std::lround(width * kHundredthMmPerInch / 96.0)),
                         qint32(std::lround(height * kHundredthMmPerInch / 96.0))})
            h.Put32(v);
        h.Put32(qint32(kEmfSignature));
        h.Put32(0x10000);
        h.Put32(qint32(kEmfHeaderSize + body_.size()));
        h.Put32(records_ + 1);
        h.Put16(qint16(handles));
        h.Put16(0);
        for (qint32 v : {0, 0, 0, 1920, 1080, 508, 286, 0, 0, 0, 508000, 285750})
            h.Put32(v);
        h.End();
        return h.body_ + body_;
    }

private:
    QByteArray body_;
    qsizetype start_ = 0;
    int records_ = 0;
};

// Text of a WMF record, in the code page most Windows metafiles were written in.
QString DecodeWindows1252(const char* data, qsizetype count) {
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const quint8 c = quint8(data[i]);
        text.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    }
    return text;
}

enum class TObject { Free, Drawing, Other };

// The WMF object table: each new object takes the lowest free slot, and slot n becomes EMF
// handle n + 1 (handle 0 is the metafile itself).
class TObjectTable {
public:
    static constexpr int kMaxSlots = 65535;

    int Add(TObject kind) {
        int slot;
        if (!free_.empty()) {
            slot = *free_.begin();
            free_.erase(free_.begin());
        } else if (int(slots_.size()) < kMaxSlots) {
            slot = int(slots_.size());
            slots_.push_back(TObject::Free);
        } else {
            return -1;
        }
        slots_[size_t(slot)] = kind;
        return slot;
    }
    TObject At(int slot) const {
        return slot >= 0 && slot < int(slots_.size()) ? slots_[size_t(slot)] : TObject::Free;
    }
    void Remove(int slot) {
        if (At(slot) == TObject::Free)
            return;
        slots_[size_t(slot)] = TObject::Free;
        free_.insert(slot);
    }
    int Handles() const { return int(slots_.size()) + 1; }

private:
    std::vector<TObject> slots_;
    std::set<int> free_;
};

// Size of a DIB's header and colour table, or -1 when it does not fit in `available` bytes.
qsizetype DibInfoSize(const TBytes& dib) {
    const quint32 headerSize = dib.U32(0);
    if (headerSize < 40 || headerSize > 1024 || !dib.Has(0, headerSize))
        return -1; // core headers are too rare in metafiles to be worth converting
    const quint16 bitCount = dib.U16(14);
    const quint32 compression = dib.U32(16);
    quint32 colours = dib.U32(32);
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    if (colours > 256)
        return -1;
    qsizetype size = headerSize + qsizetype(colours) * 4;
    if (headerSize == 40 && compression == 3) // bit-field masks follow a short header
        size += 12;
    return dib.Has(0, size) ? size : -1;
}

// One WMF record, read through `r` (the record, parameters from offset 6), written to `out`.
class TWmfTranslator {
public:
    TWmfTranslator(TEmfWriter& out, int width, int height)
        : out_(out), width_(width), height_(height) {}

    int Handles() const { return objects_.Handles(); }

    // False when the record is malformed; unknown records are skipped.
    bool Translate(const TBytes& r) {
        const quint16 function = r.U16(4);
        const qsizetype params = r.Size() - 6;
        auto p16 = [&](int i) { return qint32(r.I16(6 + 2 * i)); };
        auto need = [&](qsizetype bytes) { return params >= bytes; };
        switch (function) {
        case 0x0102: // SETBKMODE
        case 0x0106: // SETPOLYFILLMODE
        case 0x0104: // SETROP2
        case 0x0107: // SETSTRETCHBLTMODE
        case 0x012E: // SETTEXTALIGN
            if (!need(2))
                return false;
            out_.Record(function == 0x0102   ? EMR_SETBKMODE
                        : function == 0x0106 ? EMR_SETPOLYFILLMODE
                        : function == 0x0104 ? EMR_SETROP2
                        : function == 0x0107 ? EMR_SETSTRETCHBLTMODE
                                             : EMR_SETTEXTALIGN,
                        {qint32(r.U16(6))});
            return true;
        case 0x0209: // SETTEXTCOLOR
        case 0x0201: // SETBKCOLOR
            if (!need(4))
                return false;
            out_.Record(function == 0x0209 ? EMR_SETTEXTCOLOR : EMR_SETBKCOLOR, {qint32(r.U32(6))});
            return true;
        case 0x020B: // SETWINDOWORG y, x
        case 0x020C: // SETWINDOWEXT y, x
            if (!need(4))
                return false;
            out_.Record(function == 0x020B ? EMR_SETWINDOWORGEX : EMR_SETWINDOWEXTEX,
                        {p16(1), p16(0)});
            return true;
        case 0x0410: // SCALEWINDOWEXT yDenom, yNum, xDenom, xNum
            if (!need(8))
                return false;
            out_.Record(EMR_SCALEWINDOWEXTEX, {p16(3), p16(2), p16(1), p16(0)});
            return true;
        case 0x0214: // MOVETO y, x
        case 0x0213: // LINETO y, x
            if (!need(4))
                return false;
            out_.Record(function == 0x0214 ? EMR_MOVETOEX : EMR_LINETO, {p16(1), p16(0)});
            return true;
        case 0x041F: // SETPIXEL colour, y, x
            if (!need(8))
                return false;
            out_.Record(EMR_SETPIXELV, {p16(3), p16(2), qint32(r.U32(6))});
            return true;
        case 0x0415: // EXCLUDECLIPRECT bottom, right, top, left
        case 0x0416: // INTERSECTCLIPRECT
        case 0x041B: // RECTANGLE
        case 0x0418: // ELLIPSE
            if (!need(8))
                return false;
            out_.Record(function == 0x0415   ? EMR_EXCLUDECLIPRECT
                        : function == 0x0416 ? EMR_INTERSECTCLIPRECT
                        : function == 0x041B ? EMR_RECTANGLE
                                             : EMR_ELLIPSE,
                        {p16(3), p16(2), p16(1), p16(0)});
            return true;
        case 0x061C: // ROUNDRECT height, width, bottom, right, top, left
            if (!need(12))
                return false;
            out_.Record(EMR_ROUNDRECT, {p16(5), p16(4), p16(3), p16(2), p16(1), p16(0)});
            return true;
        case 0x0817: // ARC yEnd, xEnd, yStart, xStart, bottom, right, top, left
        case 0x081A: // PIE
        case 0x0830: // CHORD
            if (!need(16))
                return false;
            out_.Record(function == 0x0817   ? EMR_ARC
                        : function == 0x081A ? EMR_PIE
                                             : EMR_CHORD,
                        {p16(7), p16(6), p16(5), p16(4), p16(3), p16(2), p16(1), p16(0)});
            return true;
        case 0x001E: // SAVEDC
            out_.Record(EMR_SAVEDC, {});
            return true;
        case 0x0127: // RESTOREDC
            if (!need(2))
                return false;
            out_.Record(EMR_RESTOREDC, {p16(0)});
            return true;
        case 0x0324: // POLYGON
        case 0x0325: // POLYLINE
            return Poly(r, function == 0x0324 ? EMR_POLYGON16 : EMR_POLYLINE16);
        case 0x0538: // POLYPOLYGON
            return PolyPolygon(r);
        case 0x02FA: // CREATEPENINDIRECT style, width x, width y, colour
        case 0x02FC: // CREATEBRUSHINDIRECT style, colour, hatch
        case 0x02FB: // CREATEFONTINDIRECT
            return Create(r, function);
        case 0x00F7: // CREATEPALETTE
        case 0x01F9: // CREATEPATTERNBRUSH
        case 0x0142: // DIBCREATEPATTERNBRUSH
        case 0x06FF: // CREATEREGION
            // Objects that take a slot but that this road does not draw.
            objects_.Add(TObject::Other);
            return true;
        case 0x012D: { // SELECTOBJECT
            if (!need(2))
                return false;
            const int slot = r.U16(6);
            if (objects_.At(slot) == TObject::Drawing)
                out_.Record(EMR_SELECTOBJECT, {slot + 1});
            return true;
        }
        case 0x01F0: { // DELETEOBJECT
            if (!need(2))
                return false;
            const int slot = r.U16(6);
            if (objects_.At(slot) == TObject::Drawing)
                out_.Record(EMR_DELETEOBJECT, {slot + 1});
            objects_.Remove(slot);
            return true;
        }
        case 0x0521: { // TEXTOUT length, string, y, x
            if (!need(2))
                return false;
            const qsizetype length = r.U16(6);
            const qsizetype padded = length + (length & 1);
            if (!r.Has(8, padded + 4))
                return false;
            Text(r.I16(8 + padded + 2), r.I16(8 + padded), 0, nullptr, r.At(8), length, nullptr);
            return true;
        }
        case 0x0A32: // EXTTEXTOUT
            return ExtTextOut(r);
        case 0x061D: // PATBLT rop, height, width, y, x
            if (!need(12))
                return false;
            PatBlt(r.U32(6), p16(2), p16(3), p16(4), p16(5));
            return true;
        case 0x0F43: // STRETCHDIB rop, usage, srcH, srcW, srcY, srcX, dstH, dstW, dstY, dstX, DIB
            if (!need(22))
                return false;
            return Dib(r, 28, r.U32(6), r.U16(10), p16(3), p16(4), p16(5), p16(6), p16(7), p16(8),
                       p16(9), p16(10));
        case 0x0B41: // DIBSTRETCHBLT rop, srcH, srcW, srcY, srcX, dstH, dstW, dstY, dstX, DIB
            if (r.Size() == 28) { // without a bitmap: rop, srcH, srcW, srcY, srcX, 0, dstH, ...
                PatBlt(r.U32(6), p16(7), p16(8), p16(9), p16(10));
                return true;
            }
            if (!need(20))
                return false;
            return Dib(r, 26, r.U32(6), 0, p16(2), p16(3), p16(4), p16(5), p16(6), p16(7), p16(8),
                       p16(9));
        case 0x0940:              // DIBBITBLT rop, srcY, srcX, height, width, dstY, dstX, DIB
            if (r.Size() == 24) { // without a bitmap: rop, srcY, srcX, 0, height, width, ...
                PatBlt(r.U32(6), p16(5), p16(6), p16(7), p16(8));
                return true;
            }
            if (!need(16))
                return false;
            return Dib(r, 22, r.U32(6), 0, p16(4), p16(5), p16(2), p16(3), p16(4), p16(5), p16(6),
                       p16(7));
        default:
            return true; // palettes, regions, escapes and the like draw nothing here
        }
    }

private:
    void Bounds() {
        for (qint32 v : {0, 0, width_ - 1, height_ - 1})
            out_.Put32(v);
    }

    bool Poly(const TBytes& r, quint32 type) {
        const qsizetype count = r.U16(6);
        if (!r.Has(8, count * 4))
            return false;
        out_.Begin(type);
        Bounds();
        out_.Put32(qint32(count));
        out_.PutBytes(r.At(8), count * 4);
        out_.End();
        return true;
    }

    bool PolyPolygon(const TBytes& r) {
        const qsizetype polygons = r.U16(6);
        if (!r.Has(8, polygons * 2))
            return false;
        qsizetype points = 0;
        for (qsizetype i = 0; i < polygons; ++i)
            points += r.U16(8 + 2 * i);
        const qsizetype first = 8 + polygons * 2;
        if (!r.Has(first, points * 4))
            return false;
        out_.Begin(EMR_POLYPOLYGON16);
        Bounds();
        out_.Put32(qint32(polygons));
        out_.Put32(qint32(points));
        for (qsizetype i = 0; i < polygons; ++i)
            out_.Put32(r.U16(8 + 2 * i));
        out_.PutBytes(r.At(first), points * 4);
        out_.End();
        return true;
    }

    bool Create(const TBytes& r, quint16 function) {
        const qsizetype params = r.Size() - 6;
        if (params < (function == 0x02FA ? 10 : function == 0x02FC ? 8 : 18))
            return false;
        const int slot = objects_.Add(TObject::Drawing);
        if (slot < 0)
            return true; // a full table: Windows too creates nothing
        const qint32 handle = slot + 1;
        if (function == 0x02FA) {
            out_.Record(EMR_CREATEPEN, {handle, qint32(r.U16(6)), r.I16(8), 0, qint32(r.U32(12))});
        } else if (function == 0x02FC) {
            out_.Record(EMR_CREATEBRUSHINDIRECT,
                        {handle, qint32(r.U16(6)), qint32(r.U32(8)), qint32(r.U16(12))});
        } else {
            out_.Begin(EMR_EXTCREATEFONTINDIRECTW);
            out_.Put32(handle);
            for (int i = 0; i < 5; ++i) // height, width, escapement, orientation, weight
                out_.Put32(r.I16(6 + 2 * i));
            out_.PutBytes(r.At(16), 8); // italic ... pitch and family
            qsizetype nameLength = 0;
            while (nameLength < 32 && r.Has(24 + nameLength, 1) && r.U8(24 + nameLength) != 0)
                ++nameLength;
            const QString face = DecodeWindows1252(r.At(24), nameLength);
            for (int i = 0; i < 32; ++i)
                out_.Put16(qint16(i < face.size() ? face.at(i).unicode() : 0));
            out_.End();
        }
        return true;
    }

    bool ExtTextOut(const TBytes& r) {
        if (r.Size() - 6 < 8)
            return false;
        const qint32 y = r.I16(6), x = r.I16(8);
        const qsizetype length = r.U16(10);
        const quint16 options = r.U16(12);
        qsizetype at = 14;
        qint32 clip[4] = {0, 0, -1, -1};
        const bool hasRect = (options & 0x0006) != 0; // opaque or clipped
        if (hasRect) {
            if (!r.Has(at, 8))
                return false;
            for (int i = 0; i < 4; ++i)
                clip[i] = r.I16(at + 2 * i);
            at += 8;
        }
        const qsizetype padded = length + (length & 1);
        if (!r.Has(at, length))
            return false;
        const char* text = r.At(at);
        const char* dx = r.Has(at + padded, length * 2) ? r.At(at + padded) : nullptr;
        Text(x, y, hasRect ? options : 0, clip, text, length, dx);
        return true;
    }

    void Text(qint32 x, qint32 y, quint32 options, const qint32* clip, const char* bytes,
              qsizetype length, const char* dx) {
        const QString text = DecodeWindows1252(bytes, length);
        out_.Begin(EMR_EXTTEXTOUTW);
        Bounds();
        out_.Put32(1); // compatible graphics mode
        out_.PutFloat(1.0f);
        out_.PutFloat(1.0f);
        out_.Put32(x);
        out_.Put32(y);
        out_.Put32(qint32(text.size()));
        const qsizetype stringField = out_.Offset();
        out_.Put32(0);
        out_.Put32(qint32(options & 0x0006));
        for (int i = 0; i < 4; ++i)
            out_.Put32(clip ? clip[i] : (i < 2 ? 0 : -1));
        const qsizetype dxField = out_.Offset();
        out_.Put32(0);
        out_.Patch32(stringField, qint32(out_.Offset()));
        for (QChar c : text)
            out_.Put16(qint16(c.unicode()));
        out_.Pad();
        if (dx) {
            out_.Patch32(dxField, qint32(out_.Offset()));
            const TBytes advances(dx, length * 2);
            for (qsizetype i = 0; i < length; ++i)
                out_.Put32(advances.I16(2 * i));
        }
        out_.End();
    }

    void PatBlt(quint32 rop, qint32 height, qint32 width, qint32 y, qint32 x) {
        out_.Begin(EMR_BITBLT);
        Bounds();
        for (qint32 v : {x, y, width, height, qint32(rop), 0, 0})
            out_.Put32(v);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) // source transform
            out_.PutFloat(f);
        for (qint32 v : {0, 0, 0, 0, 0, 0}) // background, usage, no bitmap
            out_.Put32(v);
        out_.End();
    }

    bool Dib(const TBytes& r, qsizetype dibAt, quint32 rop, quint16 usage, qint32 srcH, qint32 srcW,
             qint32 srcY, qint32 srcX, qint32 dstH, qint32 dstW, qint32 dstY, qint32 dstX) {
        if (!r.Has(dibAt, 0))
            return false;
        const TBytes dib(r.At(dibAt), r.Size() - dibAt);
        const qsizetype info = DibInfoSize(dib);
        if (info < 0)
            return true; // a bitmap we cannot carry over is left out, like an unknown record
        const qsizetype bits = dib.Size() - info;
        out_.Begin(EMR_STRETCHDIBITS);
        Bounds();
        for (qint32 v : {dstX, dstY, srcX, srcY, srcW, srcH})
            out_.Put32(v);
        out_.Put32(80); // the bitmap header right after the fixed fields
        out_.Put32(qint32(info));
        out_.Put32(qint32(80 + info));
        out_.Put32(qint32(bits));
        for (qint32 v : {qint32(usage), qint32(rop), dstW, dstH})
            out_.Put32(v);
        out_.PutBytes(dib.At(0), dib.Size());
        out_.End();
        return true;
    }

    TEmfWriter& out_;
    qint32 width_;
    qint32 height_;
    TObjectTable objects_;
};

} // namespace

QSize WmfSize(const TBytes& wmf) {
    if (wmf.U32(0) != kPlaceableKey || !wmf.Has(0, kPlaceableSize))
        return {};
    const quint16 inch = wmf.U16(14);
    if (inch == 0)
        return {};
    return {PixelsAt96Dpi(qint64(wmf.I16(10)) - wmf.I16(6), inch),
            PixelsAt96Dpi(qint64(wmf.I16(12)) - wmf.I16(8), inch)};
}

QByteArray EmfFromWmf(const TBytes& wmf) {
    const QSize size = WmfSize(wmf);
    if (size.isEmpty() || !wmf.Has(kPlaceableSize, kWmfHeaderSize))
        return {};
    const qsizetype header = kPlaceableSize;
    const quint16 type = wmf.U16(header);
    if ((type != 1 && type != 2) || wmf.U16(header + 2) != 9)
        return {};
    TEmfWriter out;
    // The box of the placeable header is the window unless the records set their own, and the
    // window always fills the picture, as when Windows plays the file into its frame.
    const qint32 left = wmf.I16(6), top = wmf.I16(8);
    out.Record(EMR_SETMAPMODE, {8}); // anisotropic
    out.Record(EMR_SETWINDOWORGEX, {left, top});
    out.Record(EMR_SETWINDOWEXTEX, {wmf.I16(10) - left, wmf.I16(12) - top});
    out.Record(EMR_SETVIEWPORTORGEX, {0, 0});
    out.Record(EMR_SETVIEWPORTEXTEX, {size.width(), size.height()});
    TWmfTranslator translator(out, size.width(), size.height());
    qsizetype offset = header + kWmfHeaderSize;
    for (int count = 0; count <= kMaxRecords; ++count) {
        if (!wmf.Has(offset, 6))
            return {};
        const qint64 bytes = qint64(wmf.U32(offset)) * 2;
        if (bytes < 6 || !wmf.Has(offset, bytes))
            return {};
        const TBytes record(wmf.At(offset), bytes);
        if (record.U16(4) == 0x0000) // EOF
            return out.Finish(size.width(), size.height(), translator.Handles());
        if (!translator.Translate(record))
            return {};
        offset += bytes;
    }
    return {};
}

} // namespace Metafile
