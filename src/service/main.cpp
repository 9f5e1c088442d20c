#include "config/DataFolder.h"
#include "platform/TimeZone.h"
#include "service/LoggingService.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstring>

// meterlyn-service: the sampler and the usage logs without any window, for a service manager
// (a systemd user unit) or `meterlyn --service`. Qt Gui is never loaded.
int main(int argc, char** argv) {
    QString metricsFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--service") == 0)
            continue;
        if (std::strcmp(argv[i], "--metrics-file") == 0 && i + 1 < argc && argv[i + 1][0]) {
            metricsFile = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "usage: meterlyn --service [--metrics-file PATH]\n");
        return 2;
    }
    FixTimeZone();
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Meterlyn"));
    InitFolders();
    TLoggingService service(metricsFile);
    return service.Run();
}
