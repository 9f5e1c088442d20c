/*
 * Loads a picture file into an ARGB32 premultiplied image. LoadFromFile empties the image,
 * resolves the theme path, then routes by lowercase suffix. wmf and emf go to LoadMetafile and
 * Metafile::Render, using TPicture's side and pixel limits. Other suffixes go through ReaderFormat
 * and QImageReader, with the header size checked before decoding.
 */
#include "raster/Picture.h"
#include "raster/Metafile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {
// Expects a lowercase extension; "jpg" and "jpeg" both map to Qt's "jpeg" reader, and an empty
// result means the extension is refused.
QByteArray ReaderFormat(const QString& extension) {
    if (extension == QLatin1String("bmp") || extension == QLatin1String("ico") ||
        extension == QLatin1String("png"))
        return extension.toLatin1();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QByteArrayLiteral("jpeg");
    return {};
}

bool LoadMetafile(const QString& path, Metafile::Kind kind, QImage& image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > Metafile::kMaxFileSize)
        return false;
    // Reading at most one byte past the limit caps memory even if the file grew after the size
    // check.
    const QByteArray data = file.read(Metafile::kMaxFileSize + 1);
    image = Metafile::Render(data, kind, TPicture::kMaxSide, TPicture::kMaxPixels);
    return !image.isNull();
}
} // namespace

QString ResolveThemePath(const QString& path) {
    QString cleaned = path;
    cleaned.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (cleaned.isEmpty())
        return cleaned;
    cleaned = QDir::cleanPath(cleaned);
    if (QFileInfo::exists(cleaned))
        return cleaned;
    // Themes made on a system that ignores letter case name files in any case.
    const bool absolute = cleaned.startsWith(QLatin1Char('/'));
    // Walks the path one part at a time, with current ending in '/' after each step:
    // "Skins/BACK.bmp" on a disk holding "skins/back.bmp" becomes "skins/back.bmp".
    const QStringList parts = cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        QString next = current + part;
        if (!QFileInfo::exists(next)) {
            // For a relative path the first part is looked up in the working directory.
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
            auto match = std::find_if(entries.begin(), entries.end(), [&](const QString& entry) {
                return entry.compare(part, Qt::CaseInsensitive) == 0;
            });
            // No entry matches even ignoring case, so the cleaned path is returned and the caller
            // finds no file.
            if (match == entries.end())
                return cleaned;
            next = current + *match;
        }
        current = next + QLatin1Char('/');
    }
    // Drops the '/' the loop appended after the last part.
    current.chop(1);
    return current;
}

bool TPicture::LoadFromFile(const QString& fileName) {
    // Cleared first so every failed load leaves the picture empty.
    image_ = QImage();
    const QString path = ResolveThemePath(fileName);
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString extension = info.suffix().toLower();
    if (extension == QLatin1String("wmf") || extension == QLatin1String("emf"))
        return LoadMetafile(
            path, extension == QLatin1String("wmf") ? Metafile::Kind::Wmf : Metafile::Kind::Emf,
            image_);
    const QByteArray format = ReaderFormat(extension);
    if (format.isEmpty())
        return false;
    QImageReader reader(path, format);
    // Refuse pictures too large to be a theme decoration before decoding a single pixel; the
    // header of a corrupt file may claim any size.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide ||
                           qint64(size.width()) * size.height() > kMaxPixels))
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // Checked again after decoding, since the header may not have reported a size.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        return false;
    image_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !image_.isNull();
}
