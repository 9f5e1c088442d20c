#include "config/DataFolder.h"
#include "platform/TimeZone.h"
#include "service/LoggingService.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

// meterlyn-service: the sampler and the usage logs without any window, for a service manager
// (a systemd user unit) or `meterlyn --service`. Qt Gui is never loaded.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--service") == 0)
            continue;
        std::fprintf(stderr, "usage: meterlyn --service\n");
        return 2;
    }
    FixTimeZone();
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Meterlyn"));
    InitFolders();
    TLoggingService service;
    return service.Run();
}
