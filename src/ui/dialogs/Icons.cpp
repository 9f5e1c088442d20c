#include "ui/dialogs/Icons.h"

QIcon ProgramIcon() {
    static const QIcon icon = [] {
        // The resources live in a static library: nothing else would pull them into the program.
        Q_INIT_RESOURCE(Icons);
        QIcon i;
        for (const int size : kProgramIconSizes)
            i.addFile(QStringLiteral(":/icons/program/%1.png").arg(size), QSize(size, size));
        return i;
    }();
    return icon;
}
