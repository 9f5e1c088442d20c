// Draws arbitrary bytes as a metafile: as a placeable WMF when they start with its key, else as
// an EMF. Besides the sanitizers it checks that a drawn picture has the size its header states
// and stays within the limits it was given.
#include "raster/Metafile.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs fonts, and fonts need a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small limits keep every run short; the limits themselves are checked by the unit tests.
    constexpr int kMaxSide = 512;
    constexpr qint64 kMaxPixels = 128 * 1024;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Metafile::Kind kind =
        bytes.startsWith("\xd7\xcd\xc6\x9a") ? Metafile::Kind::Wmf : Metafile::Kind::Emf;
    if (kind == Metafile::Kind::Wmf) {
        const QByteArray emf = Metafile::EmfFromWmf(bytes);
        if (!emf.isEmpty())
            Check(Metafile::NaturalSize(emf, Metafile::Kind::Emf) ==
                      Metafile::NaturalSize(bytes, kind),
                  "the EMF made of a WMF has another size");
    }
    const QImage image = Metafile::Render(bytes, kind, kMaxSide, kMaxPixels);
    if (!image.isNull()) {
        Check(image.size() == Metafile::NaturalSize(bytes, kind), "a picture of another size");
        Check(image.width() <= kMaxSide && image.height() <= kMaxSide &&
                  qint64(image.width()) * image.height() <= kMaxPixels,
              "a picture past the limits");
        Check(image.format() == QImage::Format_ARGB32_Premultiplied, "a picture of another format");
    }
    return 0;
}
