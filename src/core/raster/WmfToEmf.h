#pragma once

#include "raster/EmfRecords.h"

#include <QByteArray>
#include <QSize>

// A placeable WMF rewritten as an enhanced metafile of the same size, record for record, so that
// both kinds of metafile are checked and drawn the same way.
namespace Metafile {

// The box of a placeable WMF in pixels at 96 DPI; an empty size when the header is unreadable.
QSize WmfSize(const TBytes& wmf);

// The records of a placeable WMF as an enhanced metafile whose frame is the WMF's box. Empty
// when the file is not a whole, readable placeable WMF.
QByteArray EmfFromWmf(const TBytes& wmf);

} // namespace Metafile
