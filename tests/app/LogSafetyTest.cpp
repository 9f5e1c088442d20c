// The usage logs of the real program under faults that live on disk: what reaches the files,
// and what never may.
#include "app/ProgramRun.h"
#include "support/FirstRun.h"
#include "usage/Archive.h"
#include "usage/CounterState.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {
const QString kLoopbackLog = QStringLiteral("/Logs/00-00-00-00-00-00.dat");

// A connection on the loopback interface that the test fills on demand.
class LoopbackTraffic {
public:
    bool Open() {
        if (!server_.listen(QHostAddress::LocalHost))
            return false;
        client_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        if (!client_.waitForConnected(5000) || !server_.waitForNewConnection(5000))
            return false;
        peer_ = server_.nextPendingConnection();
        return peer_ != nullptr;
    }
    // Sends the bytes and waits until the other end has read them all.
    void Send(qint64 bytes) {
        const QByteArray block(64 * 1024, 'x');
        qint64 received = 0;
        for (qint64 sent = 0; sent < bytes; sent += block.size()) {
            client_.write(
                block.left(static_cast<qsizetype>(std::min<qint64>(block.size(), bytes - sent))));
            client_.waitForBytesWritten(1000);
            while (peer_->waitForReadyRead(0) || peer_->bytesAvailable() > 0)
                received += peer_->readAll().size();
        }
        QDeadlineTimer deadline(10000);
        while (received < bytes && !deadline.hasExpired()) {
            peer_->waitForReadyRead(100);
            received += peer_->readAll().size();
        }
    }

private:
    QTcpServer server_;
    QTcpSocket client_;
    QTcpSocket* peer_ = nullptr;
};

bool Terminate(ProgramRun& program) {
    ::kill(static_cast<pid_t>(program.process.processId()), SIGTERM);
    return program.Finish() && program.process.exitStatus() == QProcess::NormalExit &&
           program.process.exitCode() == 0;
}

TDateTime DaysAgo(int days) {
    return EncodeDate(QDate::currentDate().addDays(-days));
}

const QString kLoopback = QStringLiteral("00-00-00-00-00-00");

// A data folder the program starts on without questions, logging every adapter.
bool PrepareDataFolder(const QString& folder) {
    if (!CompleteFirstRun(folder))
        return false;
    QFile ini(folder + QStringLiteral("/config.ini"));
    return ini.open(QIODevice::Append) &&
           ini.write("logsmigrated=1\nlogsmigrated2=1\nautocheck=0\n") > 0;
}

// The kernel's counters of the loopback interface: received and sent bytes.
std::pair<quint64, quint64> KernelLoopbackCounters() {
    const auto read = [](const char* name) {
        QFile file(QStringLiteral("/sys/class/net/lo/statistics/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toULongLong() : 0;
    };
    return {read("rx_bytes"), read("tx_bytes")};
}

// The first and the last counters the program kept on file for the loopback interface.
struct KeptCounters {
    std::optional<TCounterEntry> first;
    std::optional<TCounterEntry> last;
};
KeptCounters ReadKeptCounters(const QString& dataFolder) {
    KeptCounters kept;
    QFile file(dataFolder + QStringLiteral("/Logs/counters.state"));
    if (!file.open(QIODevice::ReadOnly))
        return kept;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        QString key;
        std::optional<TCounterEntry> entry;
        if (!TCounterState::ParseLine(line, key, entry) || key != kLoopback || !entry)
            continue;
        if (!kept.first)
            kept.first = entry;
        kept.last = entry;
    }
    return kept;
}

// Received plus sent bytes of every record of a log (and its journal).
quint64 LoggedBytes(const QString& log) {
    quint64 total = 0;
    if (QFileInfo::exists(log))
        for (const TUsageRecord& r : TArchive::ReadRecords(log))
            total += r.In + r.Out;
    return total;
}

// Waits until the program has sampled the loopback counters at these values or later.
bool WaitForSample(ProgramRun& program, const QString& dataFolder,
                   std::pair<quint64, quint64> counters) {
    return program.WaitFor(
        [&] {
            const KeptCounters kept = ReadKeptCounters(dataFolder);
            return kept.last && kept.last->In >= counters.first &&
                   kept.last->Out >= counters.second;
        },
        30000);
}
} // namespace

// A FIFO in the journal's place: the log is saved whole instead, and never grows by a record
// that was not written (a day of zeros dated 30 Dec 1899).
TEST(LogSafety, AnUnusableJournalNeverPutsAFalseDayIntoTheLog) {
    QTemporaryDir data;
    ASSERT_TRUE(PrepareDataFolder(data.path()));
    ASSERT_TRUE(QDir().mkpath(data.path() + QStringLiteral("/Logs")));
    const QString logPath = data.path() + kLoopbackLog;
    const TUsageRecord first{DaysAgo(10), 123, 456};
    {
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        char bytes[TArchive::kRecordSize];
        EncodeRecord(first, bytes);
        log.write(bytes, sizeof bytes);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(logPath + QStringLiteral(".journal")).constData(), 0600),
              0);

    ProgramRun program(data.path());
    program.Start();
    ASSERT_TRUE(program.WaitForOutput(QStringLiteral("Meterlyn running")))
        << qPrintable(program.output);
    LoopbackTraffic traffic;
    ASSERT_TRUE(traffic.Open());
    // The first sample is a baseline; the traffic after it is logged.
    ASSERT_TRUE(WaitForSample(program, data.path(), KernelLoopbackCounters()))
        << qPrintable(program.output);
    traffic.Send(1024 * 1024);
    ASSERT_TRUE(WaitForSample(program, data.path(), KernelLoopbackCounters()))
        << qPrintable(program.output);
    ASSERT_TRUE(Terminate(program)) << qPrintable(program.output);

    EXPECT_EQ(QFileInfo(logPath).size() % TArchive::kRecordSize, 0);
    const std::vector<TUsageRecord> days = TArchive::ReadRecords(logPath);
    ASSERT_GE(days.size(), 2u);
    EXPECT_EQ(days[0].Date, first.Date);
    EXPECT_EQ(days[0].In, first.In);
    EXPECT_EQ(days[0].Out, first.Out);
    quint64 in = 0;
    for (size_t i = 1; i < days.size(); ++i) {
        EXPECT_GE(days[i].Date, DaysAgo(1)) << "record " << i << " is dated " << days[i].Date;
        EXPECT_EQ(days[i].Date, std::floor(days[i].Date)) << "record " << i;
        in += days[i].In;
    }
    EXPECT_GE(in, 1024u * 1024u);
}

// Start, traffic, stop, traffic while stopped, start again: the log holds every byte the
// kernel counted on the loopback interface from the first run's first sample to the second
// run's last, the stopped time included.
TEST(LogSafety, TrafficWhileStoppedIsCountedAtTheNextStart) {
    QTemporaryDir data;
    ASSERT_TRUE(PrepareDataFolder(data.path()));
    const auto before = KernelLoopbackCounters();
    LoopbackTraffic traffic;
    ASSERT_TRUE(traffic.Open());
    std::optional<TCounterEntry> first; // the first run's first sample
    {
        ProgramRun program(data.path());
        program.Start();
        ASSERT_TRUE(WaitForSample(program, data.path(), before)) << qPrintable(program.output);
        first = ReadKeptCounters(data.path()).first;
        traffic.Send(4 * 1024 * 1024);
        ASSERT_TRUE(WaitForSample(program, data.path(), KernelLoopbackCounters()))
            << qPrintable(program.output);
        ASSERT_TRUE(Terminate(program)) << qPrintable(program.output);
    }
    traffic.Send(8 * 1024 * 1024); // nothing runs
    const auto stopped = KernelLoopbackCounters();
    {
        ProgramRun program(data.path());
        program.Start();
        ASSERT_TRUE(WaitForSample(program, data.path(), stopped)) << qPrintable(program.output);
        ASSERT_TRUE(Terminate(program)) << qPrintable(program.output);
    }
    const auto after = KernelLoopbackCounters();

    const std::optional<TCounterEntry> last = ReadKeptCounters(data.path()).last;
    ASSERT_TRUE(first && last);
    const quint64 logged = LoggedBytes(data.path() + kLoopbackLog);
    // Exactly what the kernel counted between the first sample and the last.
    EXPECT_EQ(logged, (last->In - first->In) + (last->Out - first->Out));
    // Which lies within what the test saw the kernel count around both runs, and holds the
    // test's own traffic, each byte received and sent once on loopback.
    EXPECT_LE(logged, (after.first - before.first) + (after.second - before.second));
    EXPECT_GE(logged, 2u * 12 * 1024 * 1024);
}

// A burst, then nothing: the bytes reach the disk within seconds, not after 25 more seconds of
// traffic, so a program killed then loses none of them.
TEST(LogSafety, AKilledProgramKeepsWhatItLoggedBeforeTheLastSecond) {
    QTemporaryDir data;
    ASSERT_TRUE(PrepareDataFolder(data.path()));
    LoopbackTraffic traffic;
    ASSERT_TRUE(traffic.Open());
    ProgramRun program(data.path());
    program.Start();
    ASSERT_TRUE(program.WaitForOutput(QStringLiteral("Meterlyn running")))
        << qPrintable(program.output);
    ASSERT_TRUE(WaitForSample(program, data.path(), KernelLoopbackCounters()))
        << qPrintable(program.output);
    const quint64 logBefore = LoggedBytes(data.path() + kLoopbackLog);
    traffic.Send(2 * 1024 * 1024);
    const quint64 burst = 2u * 2 * 1024 * 1024; // received and sent
    // On disk (the log and its journal) well before a 25th second of traffic could come.
    const QString log = data.path() + kLoopbackLog;
    EXPECT_TRUE(program.WaitFor([&] { return LoggedBytes(log) >= logBefore + burst; }, 10000))
        << LoggedBytes(log) - logBefore << " of " << burst << " bytes on disk";
    program.process.kill();
    ASSERT_TRUE(program.Finish());
    EXPECT_GE(LoggedBytes(log), logBefore + burst);
    // The next start reads the log and its journal as they were left.
    ProgramRun again(data.path());
    again.Start();
    ASSERT_TRUE(again.WaitForOutput(QStringLiteral("Meterlyn running")))
        << qPrintable(again.output);
    ASSERT_TRUE(WaitForSample(again, data.path(), KernelLoopbackCounters()))
        << qPrintable(again.output);
    ASSERT_TRUE(Terminate(again)) << qPrintable(again.output);
    EXPECT_GE(LoggedBytes(log), logBefore + burst);
    EXPECT_EQ(QFileInfo(log).size() % TArchive::kRecordSize, 0);
}
