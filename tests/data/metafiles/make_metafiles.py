#!/usr/bin/env python3
"""Writes small Windows metafiles record by record, independently of any metafile library.

shapes.wmf       placeable WMF, 1440 units per inch, 160 x 96 pixels at 96 DPI
shapes.emf       EMF whose frame is 160 x 96 pixels at 96 DPI
                 Both hold the same picture on a transparent ground:
                   an orange filled rectangle, pixels (10, 10) to (70, 70), no outline
                   a blue ellipse with a black outline inscribed in (90, 10) to (150, 70)
                   green text at (10, 75), 18 pixels high
window.wmf       placeable WMF in the anisotropic mapping mode with a window of its own
                 (origin 1000, 1000; 240 x 144 units over a box of 160 x 96 pixels): an orange
                 rectangle at pixels (10, 10) to (70, 70)
reference.emf    EMF recorded on a 120 DPI reference device whose frame starts one inch from
                 the origin: 192 x 96 pixels at 96 DPI, an orange rectangle at (20, 20) to (80, 80)
records.wmf      placeable WMF, 200 x 100 pixels, with one record of each kind the loader
                 carries over (lines, polygons, arcs, text with advances, a bitmap, clipping...):
                 a seed for the fuzzer and a check that every one of them is drawn
huge.wmf         placeable WMF whose box is 100032 x 100032 pixels at 96 DPI
huge.emf         EMF whose frame is 100000 x 100000 pixels at 96 DPI
truncated.wmf    shapes.wmf cut in the middle of its records
truncated.emf    shapes.emf cut in the middle of its records
empty.wmf        no bytes at all
empty.emf        no bytes at all
Run from this folder; the output is checked in.
"""
import struct

# Colours as COLORREF, 0x00BBGGRR.
ORANGE = 0x000080FF  # red 255, green 128, blue 0
BLUE = 0x00FF4000  # red 0, green 64, blue 255
BLACK = 0x00000000
GREEN = 0x0000A000  # red 0, green 160, blue 0

TRANSPARENT = 1  # background mode: text cells are not filled
PS_SOLID, PS_NULL, BS_SOLID = 0, 5, 0

# ---------------------------------------------------------------------------- WMF


def wmf_record(function: int, params: bytes) -> bytes:
    if len(params) % 2:
        params += b"\0"
    return struct.pack("<IH", 3 + len(params) // 2, function) + params


def placeable_wmf(box, inch: int, records, objects: int) -> bytes:
    body = b"".join(records) + wmf_record(0x0000, b"")  # META_EOF
    largest = max(struct.unpack_from("<I", r)[0] for r in records)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, objects, largest, 0)
    left, top, right, bottom = box
    key = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", key):
        checksum ^= word
    return key + struct.pack("<H", checksum) + header + body


def shapes_wmf() -> bytes:
    # Twips: 15 to a pixel at 96 DPI.
    def px(v):
        return v * 15

    font_name = b"Arial\0"
    log_font = struct.pack("<hhhhhBBBBBBBB", -px(18), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
    text = b"Wm"
    records = [
        wmf_record(0x020B, struct.pack("<hh", 0, 0)),  # SETWINDOWORG y, x
        wmf_record(0x020C, struct.pack("<hh", px(96), px(160))),  # SETWINDOWEXT y, x
        wmf_record(0x0102, struct.pack("<H", TRANSPARENT)),  # SETBKMODE
        # Object 0: orange brush, object 1: null pen.
        wmf_record(0x02FC, struct.pack("<HIH", BS_SOLID, ORANGE, 0)),  # CREATEBRUSHINDIRECT
        wmf_record(0x02FA, struct.pack("<HhhI", PS_NULL, 0, 0, BLACK)),  # CREATEPENINDIRECT
        wmf_record(0x012D, struct.pack("<H", 0)),  # SELECTOBJECT
        wmf_record(0x012D, struct.pack("<H", 1)),
        wmf_record(0x041B, struct.pack("<hhhh", px(70), px(70), px(10), px(10))),  # RECTANGLE b r t l
        # Object 2: blue brush, object 3: black pen one pixel wide.
        wmf_record(0x02FC, struct.pack("<HIH", BS_SOLID, BLUE, 0)),
        wmf_record(0x02FA, struct.pack("<HhhI", PS_SOLID, px(1), 0, BLACK)),
        wmf_record(0x012D, struct.pack("<H", 2)),
        wmf_record(0x012D, struct.pack("<H", 3)),
        wmf_record(0x0418, struct.pack("<hhhh", px(70), px(150), px(10), px(90))),  # ELLIPSE b r t l
        # Object 4: the font.
        wmf_record(0x02FB, log_font + font_name),  # CREATEFONTINDIRECT
        wmf_record(0x012D, struct.pack("<H", 4)),
        wmf_record(0x0209, struct.pack("<I", GREEN)),  # SETTEXTCOLOR
        wmf_record(0x0521, struct.pack("<H", len(text)) + text + struct.pack("<hh", px(75), px(10))),  # TEXTOUT
    ]
    return placeable_wmf((0, 0, px(160), px(96)), 1440, records, 5)


def window_wmf() -> bytes:
    # Window units are 2/3 of a pixel; the box is in twips.
    def unit(v):
        return 1000 + v * 3 // 2

    records = [
        wmf_record(0x0103, struct.pack("<H", 8)),  # SETMAPMODE MM_ANISOTROPIC
        wmf_record(0x020B, struct.pack("<hh", 1000, 1000)),
        wmf_record(0x020C, struct.pack("<hh", 144, 240)),
        wmf_record(0x02FC, struct.pack("<HIH", BS_SOLID, ORANGE, 0)),
        wmf_record(0x02FA, struct.pack("<HhhI", PS_NULL, 0, 0, BLACK)),
        wmf_record(0x012D, struct.pack("<H", 0)),
        wmf_record(0x012D, struct.pack("<H", 1)),
        wmf_record(0x041B, struct.pack("<hhhh", unit(70), unit(70), unit(10), unit(10))),
    ]
    return placeable_wmf((0, 0, 2400, 1440), 1440, records, 2)


def records_wmf() -> bytes:
    def pts(*xy):
        return struct.pack("<%dh" % len(xy), *xy)

    # A 2 x 2 24-bit bitmap, bottom row first, rows padded to 4 bytes.
    dib = (struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0)
           + bytes([0, 0, 255, 0, 255, 0, 0, 0]) + bytes([255, 0, 0, 255, 255, 255, 0, 0]))
    text = b"Dx"
    records = [
        wmf_record(0x0103, struct.pack("<H", 8)),
        wmf_record(0x020B, struct.pack("<hh", 0, 0)),
        wmf_record(0x020C, struct.pack("<hh", 100, 200)),
        wmf_record(0x001E, b""),  # SAVEDC
        wmf_record(0x0106, struct.pack("<H", 1)),  # SETPOLYFILLMODE alternate
        wmf_record(0x0104, struct.pack("<H", 13)),  # SETROP2 copy pen
        wmf_record(0x0107, struct.pack("<H", 3)),  # SETSTRETCHBLTMODE
        wmf_record(0x012E, struct.pack("<H", 0)),  # SETTEXTALIGN
        wmf_record(0x0201, struct.pack("<I", 0x00FFFFFF)),  # SETBKCOLOR
        wmf_record(0x02FC, struct.pack("<HIH", BS_SOLID, BLUE, 0)),  # object 0
        wmf_record(0x02FA, struct.pack("<HhhI", PS_SOLID, 2, 0, BLACK)),  # object 1
        wmf_record(0x00F7, struct.pack("<HH", 0x300, 1) + struct.pack("<I", 0)),  # object 2, a palette
        wmf_record(0x012D, struct.pack("<H", 0)),
        wmf_record(0x012D, struct.pack("<H", 1)),
        wmf_record(0x012D, struct.pack("<H", 2)),  # selecting the palette draws nothing
        wmf_record(0x0214, pts(5, 5)),  # MOVETO y, x
        wmf_record(0x0213, pts(5, 195)),  # LINETO
        wmf_record(0x0324, struct.pack("<H", 3) + pts(10, 10, 40, 10, 25, 30)),  # POLYGON
        wmf_record(0x0325, struct.pack("<H", 3) + pts(10, 40, 40, 40, 25, 60)),  # POLYLINE
        wmf_record(0x0538, struct.pack("<HHH", 2, 3, 3) + pts(50, 10, 70, 10, 60, 30, 50, 40, 70, 40, 60, 60)),
        wmf_record(0x061C, pts(6, 6, 30, 110, 10, 80)),  # ROUNDRECT h, w, b, r, t, l
        wmf_record(0x0817, pts(10, 140, 10, 120, 30, 140, 10, 120)),  # ARC
        wmf_record(0x081A, pts(10, 170, 10, 150, 30, 170, 10, 150)),  # PIE
        wmf_record(0x0830, pts(10, 195, 10, 175, 30, 195, 10, 175)),  # CHORD
        wmf_record(0x041F, struct.pack("<I", GREEN) + pts(95, 195)),  # SETPIXEL colour, y, x
        wmf_record(0x0410, pts(1, 1, 1, 1)),  # SCALEWINDOWEXT
        wmf_record(0x0416, pts(99, 199, 0, 0)),  # INTERSECTCLIPRECT b, r, t, l
        wmf_record(0x0415, pts(99, 199, 98, 198)),  # EXCLUDECLIPRECT
        wmf_record(0x02FB, struct.pack("<hhhhhBBBBBBBB", -14, 0, 0, 0, 700, 1, 1, 0, 0, 0, 0, 0, 0) + b"Times New Roman\0"),
        wmf_record(0x012D, struct.pack("<H", 3)),
        wmf_record(0x0209, struct.pack("<I", GREEN)),
        wmf_record(0x0A32, pts(70, 10) + struct.pack("<HH", len(text), 4) + pts(60, 5, 95, 60) + text + pts(12, 12)),  # EXTTEXTOUT
        wmf_record(0x0521, struct.pack("<H", 3) + b"\x80\xe9z\0" + pts(70, 60)),  # TEXTOUT in Windows-1252
        wmf_record(0x061D, struct.pack("<I", 0x00F00021) + pts(10, 20, 80, 100)),  # PATBLT rop, h, w, y, x
        wmf_record(0x0F43, struct.pack("<IH", 0x00CC0020, 0) + pts(2, 2, 0, 0, 20, 20, 75, 140) + dib),  # STRETCHDIB
        wmf_record(0x0B41, struct.pack("<I", 0x00CC0020) + pts(2, 2, 0, 0, 10, 10, 75, 165) + dib),  # DIBSTRETCHBLT
        wmf_record(0x0940, struct.pack("<I", 0x00CC0020) + pts(0, 0, 2, 2, 75, 180) + dib),  # DIBBITBLT
        wmf_record(0x0626, struct.pack("<HH", 15, 0)),  # ESCAPE, skipped
        wmf_record(0x01F0, struct.pack("<H", 1)),  # DELETEOBJECT: slot 1 is free again
        wmf_record(0x02FA, struct.pack("<HhhI", PS_SOLID, 1, 0, ORANGE)),  # takes slot 1
        wmf_record(0x012D, struct.pack("<H", 1)),
        wmf_record(0x0214, pts(95, 5)),
        wmf_record(0x0213, pts(95, 100)),
        wmf_record(0x0127, struct.pack("<h", -1)),  # RESTOREDC
    ]
    return placeable_wmf((0, 0, 3000, 1500), 1440, records, 4)


def huge_wmf() -> bytes:
    # One unit to the inch: 1042 units are 100032 pixels at 96 DPI.
    records = [
        wmf_record(0x02FC, struct.pack("<HIH", BS_SOLID, ORANGE, 0)),
        wmf_record(0x012D, struct.pack("<H", 0)),
        wmf_record(0x041B, struct.pack("<hhhh", 1042, 1042, 0, 0)),
    ]
    return placeable_wmf((0, 0, 1042, 1042), 1, records, 1)


# ---------------------------------------------------------------------------- EMF


def emf_record(kind: int, params: bytes) -> bytes:
    assert len(params) % 4 == 0
    return struct.pack("<II", kind, 8 + len(params)) + params


def rect(left, top, right, bottom) -> bytes:
    return struct.pack("<iiii", left, top, right, bottom)


def emf(bounds, frame, records, handles: int) -> bytes:
    description = "Meterlyn\0test\0".encode("utf-16-le")
    eof = emf_record(14, struct.pack("<III", 0, 16, 20))  # EMR_EOF
    header_size = 108 + len(description)
    size = header_size + sum(len(r) for r in records) + len(eof)
    header = (struct.pack("<II", 1, header_size) + rect(*bounds) + rect(*frame)
              + struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, size, len(records) + 2, handles, 0,
                            len(description) // 2, 108, 0)
              # Reference device: 1920 x 1080 pixels on 508 x 286 mm, about 96 DPI.
              + struct.pack("<iiii", 1920, 1080, 508, 286)
              + struct.pack("<IIIii", 0, 0, 0, 508000, 285750))
    assert len(header) == 108
    return header + description + b"".join(records) + eof


def shapes_emf() -> bytes:
    face = "Arial".encode("utf-16-le").ljust(64, b"\0")
    log_font = struct.pack("<iiiiiBBBBBBBB", -18, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + face
    text = "Em".encode("utf-16-le")
    text_record = (
        rect(10, 75, 40, 93)  # bounds
        + struct.pack("<Iff", 1, 1.0, 1.0)  # GM_COMPATIBLE, scales
        + struct.pack("<ii", 10, 75)  # reference point
        + struct.pack("<II", 2, 76)  # characters, offset of the string in the record
        + struct.pack("<I", 0)  # options
        + rect(0, 0, -1, -1)  # clip rectangle (unused)
        + struct.pack("<I", 80)  # offset of the advances
        + text + struct.pack("<II", 14, 14))
    assert 8 + 68 == 76 and 76 + len(text) == 80
    records = [
        emf_record(17, struct.pack("<I", 1)),  # SETMAPMODE MM_TEXT
        emf_record(18, struct.pack("<I", TRANSPARENT)),  # SETBKMODE
        emf_record(39, struct.pack("<IIII", 1, BS_SOLID, ORANGE, 0)),  # CREATEBRUSHINDIRECT
        emf_record(37, struct.pack("<I", 1)),  # SELECTOBJECT
        emf_record(37, struct.pack("<I", 0x80000008)),  # SELECTOBJECT stock NULL_PEN
        emf_record(43, rect(10, 10, 70, 70)),  # RECTANGLE
        emf_record(39, struct.pack("<IIII", 2, BS_SOLID, BLUE, 0)),
        emf_record(38, struct.pack("<IIiiI", 3, PS_SOLID, 1, 0, BLACK)),  # CREATEPEN
        emf_record(37, struct.pack("<I", 2)),
        emf_record(37, struct.pack("<I", 3)),
        emf_record(42, rect(90, 10, 150, 70)),  # ELLIPSE
        emf_record(82, struct.pack("<I", 4) + log_font),  # EXTCREATEFONTINDIRECTW
        emf_record(37, struct.pack("<I", 4)),
        emf_record(24, struct.pack("<I", GREEN)),  # SETTEXTCOLOR
        emf_record(84, text_record),  # EXTTEXTOUTW
    ]
    # Frame in hundredths of a millimetre: 160 x 96 pixels at 96 DPI.
    return emf((0, 0, 159, 95), (0, 0, 4233, 2540), records, 5)


def reference_emf() -> bytes:
    # Records in device units of a 120 DPI device: 1.25 device pixels to a pixel at 96 DPI.
    def dev(v):
        return v * 5 // 4

    inch = 120
    records = [
        emf_record(39, struct.pack("<IIII", 1, BS_SOLID, ORANGE, 0)),
        emf_record(37, struct.pack("<I", 1)),
        emf_record(37, struct.pack("<I", 0x80000008)),
        emf_record(43, rect(inch + dev(20), inch + dev(20), inch + dev(80), inch + dev(80))),
    ]
    data = bytearray(emf((inch + dev(20), inch + dev(20), inch + dev(80), inch + dev(80)),
                         (2540, 2540, 2540 + 5080, 2540 + 2540), records, 2))
    # 1200 x 1000 device pixels on 254 x 211.667 mm.
    struct.pack_into("<iiii", data, 72, 1200, 1000, 254, 212)
    struct.pack_into("<ii", data, 100, 254000, 211667)
    return bytes(data)


def huge_emf() -> bytes:
    records = [
        emf_record(39, struct.pack("<IIII", 1, BS_SOLID, ORANGE, 0)),
        emf_record(37, struct.pack("<I", 1)),
        emf_record(43, rect(0, 0, 100000, 100000)),
    ]
    return emf((0, 0, 99999, 99999), (0, 0, 2645833, 2645833), records, 2)


def main():
    wmf, emf_ = shapes_wmf(), shapes_emf()
    files = {
        "shapes.wmf": wmf,
        "shapes.emf": emf_,
        "window.wmf": window_wmf(),
        "reference.emf": reference_emf(),
        "records.wmf": records_wmf(),
        "huge.wmf": huge_wmf(),
        "huge.emf": huge_emf(),
        "truncated.wmf": wmf[: len(wmf) * 2 // 3],
        "truncated.emf": emf_[: len(emf_) * 2 // 3],
        "empty.wmf": b"",
        "empty.emf": b"",
    }
    for name, data in files.items():
        with open(name, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
