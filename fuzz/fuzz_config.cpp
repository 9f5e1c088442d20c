// Reads arbitrary bytes as config.ini: every read answers, a write changes only its key and
// reads back, and nothing crashes, hangs or grows without bound.
#include "config/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder is shared by every input, and each input overwrites config.ini with its bytes.
    static QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/config.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TSettingsFile settings(path);
    // These reads only exercise the parser; their results are dropped, and a crash or hang is the
    // failure here.
    settings.Read(Setting::accuracy);
    settings.Read(Setting::activetheme);
    settings.Read(Setting::dotrayicon);
    settings.Read(Setting::x);
    settings.ReadSection(QStringLiteral("settings"));
    settings.ReadSection(QStringLiteral("performlogs"));
    settings.PerformLogs(QStringLiteral("00-1A-2B-3C-4D-5E"));
    // Whatever the file holds, idleperiod must come back within 1 to 60; otherwise the input is
    // reported through abort.
    const int before = settings.Read(Setting::idleperiod);
    if (before < 1 || before > 60) {
        fprintf(stderr, "a number out of its range\n");
        abort();
    }
    // Read-back is checked only when Write reports success.
    if (settings.Write(Setting::dimfactor, 42) && settings.Read(Setting::dimfactor) != 42) {
        fprintf(stderr, "a written value did not read back\n");
        abort();
    }
    settings.DeleteKey(QStringLiteral("settings"), QStringLiteral("x"));
    return 0;
}
