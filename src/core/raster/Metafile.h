#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Windows metafiles drawn into pictures. An enhanced metafile is checked record by record
// (libuemf), turned into SVG (libemf2svg) and painted with Qt SVG; a placeable WMF is first
// rewritten as an enhanced metafile of the same size, record for record, so both kinds take one
// road and keep their exact colours and their window mapping.
namespace Metafile {

enum class Kind { Wmf, Emf };

// Input past these limits is refused before anything is drawn: they keep a hostile file from
// holding the program for more than a moment or taking memory without bound.
constexpr qsizetype kMaxFileSize = 8 * 1024 * 1024;
constexpr int kMaxRecords = 50000;
constexpr qsizetype kMaxSvgSize = 16 * 1024 * 1024;
// Pixels of all embedded bitmaps together.
constexpr qint64 kMaxBitmapPixels = qint64(4096) * 4096;
// Drawing records times the pixels of the picture: each record may cover the whole picture.
constexpr qint64 kMaxDrawWork = qint64(1) << 29;

// The picture's own size in pixels at 96 DPI: the box of a placeable WMF in its units per inch,
// the frame of an EMF in hundredths of a millimetre. An empty size when the header is unreadable.
QSize NaturalSize(const QByteArray& data, Kind kind);

// The records of a placeable WMF as an enhanced metafile whose frame is the WMF's box. Empty
// when the file is not a whole, readable placeable WMF.
QByteArray EmfFromWmf(const QByteArray& wmf);

// The SVG that libemf2svg makes of an enhanced metafile, after every record has been checked;
// its view box is the metafile's frame. Empty when the file is unreadable or past the limits.
QByteArray SvgFromEmf(const QByteArray& emf);

// The metafile drawn at its natural size on a transparent ARGB32 premultiplied image. A null
// image when the file is unreadable, larger than maxSide or maxPixels, or past the limits above;
// the size is checked before anything else is read or allocated. Drawing text needs a
// QGuiApplication; without one every metafile fails.
QImage Render(const QByteArray& data, Kind kind, int maxSide, qint64 maxPixels);

} // namespace Metafile
