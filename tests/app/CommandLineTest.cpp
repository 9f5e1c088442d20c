#include "app/ProgramRun.h"
#include "support/FirstRun.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
struct OptionCase {
    QStringList arguments;
    int exitCode;
    const char* out; // expected at the start of standard output ("" for nothing)
    const char* err; // expected at the start of standard error ("" for nothing)
};

const OptionCase kOptionCases[] = {
    {{QStringLiteral("--help")}, 0, "usage: meterlyn", ""},
    {{QStringLiteral("-h")}, 0, "usage: meterlyn", ""},
    {{QStringLiteral("--version")}, 0, "Meterlyn 2.", ""},
    {{QStringLiteral("some.dtp"), QStringLiteral("--version")}, 0, "Meterlyn 2.", ""},
    {{QStringLiteral("--bogus")}, 2, "", "meterlyn: unknown option --bogus\nusage: meterlyn"},
    {{QStringLiteral("-")}, 2, "", "meterlyn: unknown option -\nusage: meterlyn"},
    {{QStringLiteral("some.dtp"), QStringLiteral("-x")},
     2,
     "",
     "meterlyn: unknown option -x\nusage: meterlyn"},
    {{QStringLiteral("--service"), QStringLiteral("--metrics-file")},
     2,
     "",
     "usage: meterlyn --service [--metrics-file PATH]"},
    {{QStringLiteral("--service"), QStringLiteral("--bogus")},
     2,
     "",
     "usage: meterlyn --service [--metrics-file PATH]"},
};
} // namespace

// Asked from a terminal, the program answers there and ends; it makes no data folder and opens
// no window.
TEST(CommandLine, HelpVersionAndUnknownOptionsAnswerOnTheTerminal) {
    QTemporaryDir root;
    const QString data = root.path() + QStringLiteral("/data");
    for (const OptionCase& option : kOptionCases) {
        const std::string what = option.arguments.join(' ').toStdString();
        const EndedRun ended = RunToEnd(data, option.arguments);
        EXPECT_EQ(ended.exitCode, option.exitCode) << what << "\n" << ended.err.toStdString();
        EXPECT_TRUE(option.out[0] ? ended.out.startsWith(QString::fromUtf8(option.out))
                                  : ended.out.isEmpty())
            << what << ": " << ended.out.toStdString();
        EXPECT_TRUE(option.err[0] ? ended.err.startsWith(QString::fromUtf8(option.err))
                                  : ended.err.isEmpty())
            << what << ": " << ended.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(data)) << what;
    }
    // The usage names every form of the command line.
    const EndedRun help = RunToEnd(data, {QStringLiteral("--help")});
    for (const char* form : {"--snapshot", "--report", "--service", "--version", "PACKAGE.dtp"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(form))) << form;
}

// With an instance running, an option is answered here and never handed over as if it were a
// package path; "--" lets a package whose name starts with "-" through, as a full path.
TEST(CommandLine, AnOptionIsNeverHandedToTheRunningInstance) {
    QTemporaryDir data;
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    ProgramRun first(data.path());
    first.Start();
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Meterlyn running")))
        << first.output.toStdString();

    for (const OptionCase& option : kOptionCases) {
        const EndedRun ended = RunToEnd(data.path(), option.arguments);
        EXPECT_EQ(ended.exitCode, option.exitCode) << option.arguments.join(' ').toStdString();
    }
    // A hand-over waits until the running instance has handled it, so once this one has
    // arrived, any earlier one would have too.
    ProgramRun marker(data.path());
    marker.process.setWorkingDirectory(data.path());
    marker.Start({QStringLiteral("--"), QStringLiteral("-marker.dtp")});
    ASSERT_TRUE(marker.Finish());
    EXPECT_EQ(marker.process.exitCode(), 0) << marker.output.toStdString();
    const QString handed = QStringLiteral("Package handed over: ");
    ASSERT_TRUE(first.WaitForOutput(handed + data.path() + QStringLiteral("/-marker.dtp")))
        << first.output.toStdString();
    EXPECT_EQ(first.output.count(handed), 1) << first.output.toStdString();

    ::kill(static_cast<pid_t>(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.Finish());
    EXPECT_EQ(first.process.exitCode(), 0);
}
