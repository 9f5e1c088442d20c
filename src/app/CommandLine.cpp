/*
 * Turns argv into a TCommandLine in two passes, and gives the usage and version texts that main
 * prints. The first pass only looks for a mode option before "--" and returns at the first one,
 * leaving that mode's own options to its runner. The second pass, reached only when no mode was
 * found, accepts --help, -h and --version, calls any other dash argument wrong, and keeps the
 * first non-option argument as the package.
 */
#include "app/CommandLine.h"

#include "config/Product.h"

#include <QByteArray>
#include <QStringList>

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
    TCommandLine command;
    // The modes first: they read their own options, which need not be known here.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // "--" also stops the mode search, so "meterlyn -- --report" opens the window with
        // "--report" as the package path.
        if (arg == "--")
            break;
        if (arg == "--report") {
            command.mode = TCommandMode::Report;
            return command;
        }
        if (arg == "--snapshot") {
            command.mode = TCommandMode::Snapshot;
            return command;
        }
        if (arg == "--service") {
            command.mode = TCommandMode::Service;
            return command;
        }
    }
    // Once "--" is seen, every later argument counts as a path even if it starts with "-", so
    // "meterlyn -- -x.dtp" sets package to "-x.dtp".
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (options && arg.startsWith('-')) {
            if (arg == "--help" || arg == "-h") {
                command.mode = TCommandMode::Help;
                return command;
            }
            if (arg == "--version") {
                command.mode = TCommandMode::Version;
                return command;
            }
            command.mode = TCommandMode::Wrong;
            command.wrong = QString::fromLocal8Bit(arg);
            return command;
        }
        // Only the first path counts; the ones after it are ignored, as they always were.
        if (command.package.isEmpty())
            command.package = QString::fromLocal8Bit(arg);
    }
    return command;
}

QString UsageText() {
    const QStringList forms = {
        QStringLiteral("meterlyn [PACKAGE.dtp]"),
        QStringLiteral("meterlyn --snapshot FILE.png [--theme PATH/repositary.xml] [--seconds N] "
                       "[--scale N]"),
        QStringLiteral("meterlyn --report [--adapter NAME|KEY] [--hours [DATE] | --days [N] | "
                       "--months [N] | --years | --top [N] | --list]"),
        QStringLiteral("         [--begin DATE] [--end DATE] [--json | --oneline | --openmetrics] "
                       "[--bytes]"),
        QStringLiteral("meterlyn --report --alert [--adapter KEY] [--json]"),
        QStringLiteral("meterlyn --service [--metrics-file PATH]"),
        QStringLiteral("meterlyn --help | --version"),
    };
    QString text;
    // Only the first form gets the "usage: " prefix; the others, including the report's
    // continuation line, get seven spaces so they line up under it.
    for (qsizetype i = 0; i < forms.size(); ++i)
        text += (i == 0 ? QStringLiteral("usage: ") : QStringLiteral("       ")) + forms[i] +
                QLatin1Char('\n');
    return text;
}

QString VersionText() {
    return QStringLiteral("%1 %2\n").arg(QLatin1String(kApplicationTitle),
                                         QStringLiteral(METERLYN_VERSION));
}
