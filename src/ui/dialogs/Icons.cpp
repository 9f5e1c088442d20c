#include "ui/dialogs/Icons.h"

#include <QImageReader>
#include <QPixmap>

QIcon ProgramIcon() {
    static const QIcon icon = [] {
        // The resources live in a static library: nothing else would pull them into the program.
        Q_INIT_RESOURCE(Icons);
        // Read as PNG and nothing else: an image whose format is left to be found is shown to
        // every image plugin, which loads all of them (a megabyte of libraries for the run).
        QIcon i;
        for (const int size : kProgramIconSizes) {
            QImageReader reader(QStringLiteral(":/icons/program/%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            i.addPixmap(QPixmap::fromImage(reader.read()));
        }
        return i;
    }();
    return icon;
}
