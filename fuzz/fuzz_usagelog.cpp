// Reads arbitrary bytes as a usage log and its journal (the first byte says where the log ends),
// asks every period total, adds traffic and saves. A log may be refused or reset; it may never
// crash, hang or take memory without bound, and a save and load keep what was added.
#include "UsageLogInput.h"
#include "config/DataFolder.h"
#include "seams/Clock.h"
#include "seams/Messages.h"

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
    const QString logs = DataFolder() + QStringLiteral("Logs/");
    // The copies damaged logs leave beside them would pile up over a run.
    const QDir folder(logs);
    for (const QString& name : folder.entryList({QStringLiteral("*.damaged*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    UsageLogInput::Write(bytes, logs, key);
    clock.now = UsageLogInput::Now(bytes);
    try {
        if (!UsageLogInput::Exercise(logs, key)) {
            fprintf(stderr, "a save and a load lost traffic\n");
            abort();
        }
    } catch (const EArchiveError&) {
        // Refused: a file that is no log of ours.
    }
    DiscardPostedMessages();
    return 0;
}
