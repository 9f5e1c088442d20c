#include "seams/Boot.h"

#include "seams/FileSystem.h"

#include <QFile>

namespace {
// A /proc file, bounded: it is small, but a file system mounted there could serve anything.
QByteArray ReadProcFile(const char* path) {
    QFile file;
    if (!OpenRegularFile(file, QString::fromLatin1(path)))
        return {};
    return file.read(64 * 1024);
}

class SystemBoot final : public IBootSource {
public:
    TBoot CurrentBoot() const override {
        TBoot boot;
        const QByteArray id = ReadProcFile("/proc/sys/kernel/random/boot_id").trimmed();
        const qint64 started = BootTimeOf(ReadProcFile("/proc/stat"));
        // Without both, a boot cannot be told from another, nor its start known.
        if (id.isEmpty() || id.size() > 64 || started <= 0)
            return boot;
        boot.Id = QString::fromLatin1(id);
        boot.Started = EncodeDateTime(QDateTime::fromSecsSinceEpoch(started));
        return boot;
    }
};

const SystemBoot kSystemBoot;
const IBootSource* installed = nullptr;
} // namespace

const IBootSource& BootSource() {
    return installed ? *installed : kSystemBoot;
}

void SetBootSource(const IBootSource* source) {
    installed = source;
}

TBoot CurrentBoot() {
    return BootSource().CurrentBoot();
}

qint64 BootTimeOf(const QByteArray& procStat) {
    for (const QByteArray& line : procStat.split('\n')) {
        if (!line.startsWith("btime "))
            continue;
        bool ok = false;
        const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
        return ok && seconds > 0 ? seconds : 0;
    }
    return 0;
}
