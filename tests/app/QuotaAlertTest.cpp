/*
 * Runs the program with --report --alert against one fresh data folder per case, holding a
 * config.ini whose [quota] section is the case's text and, unless the case's log is empty, one
 * adapter log. Each run's exit status and a fragment of its output are checked. Output merges
 * standard output and standard error, so the fragment may come from either. A folder per case
 * keeps one case's files out of the next.
 */
#include "app/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Today's record logs 5 GiB in and 2 GiB out, 7 GiB together: under a 100 GiB or 10 GiB cap it
// stays below 80 %, while under the 8 GiB cap it is 87.5 % and passes 80 %.
constexpr quint64 kGiB = quint64(1) << 30;

// An ASSERT here ends only this helper, not the test that called it; the file is closed when it
// goes out of scope.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

// Scripts read the exit status: 0 under every first threshold, 1 past one, 2 for a command that
// is wrong or use that cannot be read; the output says which, as text or JSON.
TEST(QuotaAlert, TheExitStatusTellsWhetherACapWasPassed) {
    struct Case {
        const char* name;
        QByteArray quota;
        QByteArray log; // empty: none
        QStringList extra;
        int status;
        const char* says;
    };
    // A date the program takes as today's, so the usage falls in the current period.
    const QByteArray today = LogRecord(EncodeDate(QDate::currentDate()), 5 * kGiB, 2 * kGiB);
    const std::vector<Case> cases = {
        {"no cap", "", today, {}, 0, "OK: no adapter has a data cap"},
        {"under", "00-1A-2B-3C-4D-5E=107374182400\n", today, {}, 0, "OK: every capped"},
        {"in only",
         "00-1A-2B-3C-4D-5E=10737418240\n00-1A-2B-3C-4D-5E.count=out\n",
         today,
         {},
         0,
         "OK: every capped"},
        {"passed", "00-1A-2B-3C-4D-5E=8589934592\n", today, {}, 1, "PASSED 80 %"},
        {"passed json", "00-1A-2B-3C-4D-5E=8589934592\n", today, {"--json"}, 1, "\"alert\""},
        {"never logged", "00-1A-2B-3C-4D-5E=1\n", {}, {}, 0, "OK: every capped"},
        {"damaged log",
         "00-1A-2B-3C-4D-5E=8589934592\n",
         LogRecord(1e300, 1, 1) + today,
         {},
         2,
         "ERROR"},
        {"wrong option", "", today, {"--colour"}, 2, "usage: meterlyn --report"},
        {"uncapped adapter named", "", today, {"--adapter", "00-1A-2B-3C-4D-5E"}, 2, "no data cap"},
    };
    for (const Case& c : cases) {
        QTemporaryDir data;
        // The case's quota lines follow the [quota] header directly; an empty quota leaves the
        // section empty.
        Write(data.path() + QStringLiteral("/config.ini"),
              "[settings]\nlogsmigrated=1\nlogsmigrated2=1\n[quota]\n" + c.quota);
        // An empty log means the Logs folder is never made, as in the "never logged" case.
        if (!c.log.isEmpty())
            Write(data.path() + QStringLiteral("/Logs/00-1A-2B-3C-4D-5E.dat"), c.log);
        ProgramRun run(data.path());
        run.Start(QStringList{QStringLiteral("--report"), QStringLiteral("--alert")} + c.extra);
        ASSERT_TRUE(run.Finish()) << c.name;
        EXPECT_EQ(run.process.exitCode(), c.status) << c.name << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QString::fromLatin1(c.says)))
            << c.name << ": " << run.output.toStdString();
    }
}
