// Reads arbitrary bytes as a usage log and its journal (the first byte says where the log ends),
// asks every period total, adds traffic and saves. A log may be refused or reset; it may never
// crash, hang or take memory without bound, and a save and load keep what was added.
#include "config/DataFolder.h"
#include "seams/Clock.h"
#include "seams/Messages.h"
#include "usage/Archive.h"
#include "usage/LogJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
class FixedClock final : public IClock {
public:
    TDateTime Now() const override { return now; }
    TDateTime now = 46367.5;
};

void Write(const QString& path, const char* bytes, qsizetype size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        abort();
    file.write(bytes, size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    static FixedClock clock;
    static bool ready = [] {
        SetFolders(root.path() + QStringLiteral("/data"), root.path() + QStringLiteral("/program"));
        QDir().mkpath(DataFolder() + QStringLiteral("Logs"));
        SetClock(&clock);
        return true;
    }();
    (void)ready;
    const QString key = QStringLiteral("00-1A-2B-3C-4D-5E");
    const QString log = DataFolder() + QStringLiteral("Logs/") + key + QStringLiteral(".dat");
    // The copies damaged logs leave beside them would pile up over a run.
    const QDir logs(DataFolder() + QStringLiteral("Logs"));
    for (const QString& name : logs.entryList({QStringLiteral("*.damaged*")}, QDir::Files))
        QFile::remove(logs.filePath(name));
    const char* bytes = reinterpret_cast<const char*>(data);
    const qsizetype total = static_cast<qsizetype>(size);
    const qsizetype split = total > 0 ? std::min<qsizetype>(total - 1, (data[0] % 16) * 24) : 0;
    Write(log, bytes + (total > 0 ? 1 : 0), split);
    Write(LogJournal::PathOf(log), bytes + (total > 0 ? 1 + split : 0),
          std::max<qsizetype>(0, total - 1 - split));
    clock.now = 46367.5 + (size % 400) - 200;
    try {
        TArchive archive(key);
        for (int period = ThisHour; period <= AllRecords; ++period)
            for (int kind = KindIn; kind <= KindBoth; ++kind)
                archive.Total(period, kind);
        for (int second = 0; second < 30; ++second)
            archive.Add(1000, 10);
        const quint64 today = archive.Total(Today, KindIn);
        archive.Flush();
        TArchive again(key);
        if (again.Total(Today, KindIn) != today) {
            fprintf(stderr, "a save and a load lost traffic\n");
            abort();
        }
        TArchive::ReadRecords(log);
    } catch (const EArchiveError&) {
        // Refused: a file that is no log of ours.
    }
    DiscardPostedMessages();
    return 0;
}
