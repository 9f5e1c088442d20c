// The logging service beside the window program, as real processes on loopback traffic: one of
// them logs at any time, the logs change hands without losing or doubling a second, and the
// service maps no Qt Gui.
#include "app/ProgramRun.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QByteArray kKnownSettings = "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nmonthoffset=0\n"
                                  "activeadapter=00-00-00-00-00-99\nautocheck=0\n";
const QString kLoopbackLog = QStringLiteral("/Logs/00-00-00-00-00-00.dat");
// Loopback bytes a second, each counted once received and once sent.
constexpr qint64 kRate = 256 * 1024;

// Steady traffic over a loopback connection of this test, sent while the test waits.
class Traffic {
public:
    Traffic() {
        server_.listen(QHostAddress::LocalHost);
        client_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        client_.waitForConnected(5000);
        server_.waitForNewConnection(5000);
        peer_ = server_.nextPendingConnection();
        clock_.start();
    }
    bool Ready() const { return peer_ != nullptr; }
    // Sends at kRate until `done` holds or the time is up; true when it held.
    bool Until(const std::function<bool()>& done, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!done() && !deadline.hasExpired())
            Step();
        return done();
    }
    void For(int ms) {
        QDeadlineTimer deadline(ms);
        Until([&] { return deadline.hasExpired(); }, ms + 1000);
    }
    // Off until a process samples: traffic before the first sample is nobody's to log.
    bool sending = false;

private:
    void Step() {
        const qint64 due = clock_.elapsed() * kRate / 1000;
        if (sending && sent_ < due) {
            const qint64 chunk = std::min<qint64>(due - sent_, 64 * 1024);
            client_.write(QByteArray(static_cast<int>(chunk), 'x'));
            client_.waitForBytesWritten(100);
            sent_ += chunk;
        } else if (!sending) {
            sent_ = clock_.elapsed() * kRate / 1000; // no catching up of a pause
        }
        peer_->waitForReadyRead(10);
        peer_->readAll();
    }

    QTcpServer server_;
    QTcpSocket client_;
    QTcpSocket* peer_ = nullptr;
    QElapsedTimer clock_;
    qint64 sent_ = 0;
};

struct Counters {
    quint64 in = 0;
    quint64 out = 0;
};

quint64 ReadNumber(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toULongLong() : 0;
}

Counters Loopback() {
    return {ReadNumber(QStringLiteral("/sys/class/net/lo/statistics/rx_bytes")),
            ReadNumber(QStringLiteral("/sys/class/net/lo/statistics/tx_bytes"))};
}

// The totals of a log file, and whether it is whole: a number of 24-byte records, each dated
// a whole day near today.
struct LogContent {
    Counters total;
    bool whole = false;
};

LogContent ReadLog(const QString& path) {
    LogContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    const QByteArray bytes = file.readAll();
    content.whole = bytes.size() % 24 == 0;
    const double today = static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    for (qsizetype at = 0; at + 24 <= bytes.size(); at += 24) {
        const double date = qFromLittleEndian<double>(bytes.constData() + at);
        if (date != std::floor(date) || std::fabs(date - today) > 1)
            content.whole = false;
        content.total.in += qFromLittleEndian<quint64>(bytes.constData() + at + 8);
        content.total.out += qFromLittleEndian<quint64>(bytes.constData() + at + 16);
    }
    return content;
}

// Whether some process holds the Logs folder (the test's own try is let go at once).
bool LogsHeld(const QString& dataFolder) {
    const int fd = ::open(QFile::encodeName(dataFolder + QStringLiteral("/Logs")).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

class Service : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(data.isValid());
        QFile ini(data.path() + QStringLiteral("/config.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(kKnownSettings);
        ini.close();
        ASSERT_TRUE(traffic.Ready());
        start = Loopback();
    }
    void StartService(ProgramRun& service) {
        service.Start({QStringLiteral("--service")});
        ASSERT_TRUE(WaitForOutput(service, QStringLiteral("logging service running")))
            << qPrintable(service.output);
        traffic.sending = true;
    }
    void StartWindow(ProgramRun& window) {
        window.Start();
        ASSERT_TRUE(WaitForOutput(window, QStringLiteral("Meterlyn running")))
            << qPrintable(window.output);
        traffic.sending = true;
    }
    bool WaitForOutput(ProgramRun& process, const QString& text) {
        return traffic.Until([&] {
            process.process.waitForReadyRead(10);
            process.Collect();
            return process.output.contains(text) || !process.Running();
        }) && process.output.contains(text);
    }
    // After every process has ended: the log's totals against the kernel's counters over the
    // whole run, within one second's traffic, and every file whole.
    void ExpectEveryByteLoggedOnce() {
        const Counters end = Loopback();
        const LogContent log = ReadLog(data.path() + kLoopbackLog);
        EXPECT_TRUE(log.whole);
        const auto near = [](quint64 logged, quint64 delta) {
            const qint64 difference = static_cast<qint64>(logged) - static_cast<qint64>(delta);
            return std::llabs(difference) <= kRate + kRate / 4;
        };
        EXPECT_TRUE(near(log.total.in, end.in - start.in))
            << "received: logged " << log.total.in << ", kernel " << end.in - start.in;
        EXPECT_TRUE(near(log.total.out, end.out - start.out))
            << "sent: logged " << log.total.out << ", kernel " << end.out - start.out;
        EXPECT_GT(log.total.in, static_cast<quint64>(kRate));
        // The program reads every log and journal without a complaint.
        ProgramRun report(data.path());
        report.Start({QStringLiteral("--report"), QStringLiteral("--bytes")});
        ASSERT_TRUE(report.process.waitForFinished(30000));
        report.Collect();
        EXPECT_EQ(report.process.exitCode(), 0) << qPrintable(report.output);
        EXPECT_FALSE(report.output.contains(QStringLiteral("Meterlyn:")))
            << qPrintable(report.output);
    }

    QTemporaryDir data;
    Traffic traffic;
    Counters start;
};
} // namespace

TEST_F(Service, MapsNeitherQtGuiNorQtNetworkAndASecondOneEndsAtOnce) {
    ProgramRun service(data.path());
    StartService(service);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(service.process.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Core")) << "not the service's map";
    EXPECT_FALSE(mapped.contains("libQt6Gui"));
    EXPECT_FALSE(mapped.contains("libQt6Widgets"));
    // Qt Network would bring Kerberos and proxy libraries: a sixth of the service's memory.
    EXPECT_FALSE(mapped.contains("libQt6Network"));

    ProgramRun second(data.path());
    second.Start({QStringLiteral("--service")});
    ASSERT_TRUE(second.process.waitForFinished(10000));
    second.Collect();
    EXPECT_EQ(second.process.exitCode(), 1);
    EXPECT_TRUE(second.output.contains(QStringLiteral("already runs")))
        << qPrintable(second.output);
    EXPECT_TRUE(service.Running());
    EXPECT_TRUE(service.Terminate()) << qPrintable(service.output);
}

TEST_F(Service, AloneLogsEverythingAndEndsInOrderOnSigterm) {
    ProgramRun service(data.path());
    StartService(service);
    EXPECT_TRUE(LogsHeld(data.path()));
    traffic.For(3000);
    traffic.sending = false;
    traffic.For(1500);
    ASSERT_TRUE(service.Terminate()) << qPrintable(service.output);
    EXPECT_FALSE(LogsHeld(data.path()));
    ExpectEveryByteLoggedOnce();
}

// The window's start beside the service is a first start: it takes the logs over (and shows no
// sign of handing anything to the service); when it ends, the service takes them back.
TEST_F(Service, AWindowStartedBesideItTakesTheLogsAndGivesThemBackWhenItEnds) {
    ProgramRun service(data.path());
    StartService(service);
    traffic.For(2000);
    ProgramRun window(data.path());
    StartWindow(window);
    EXPECT_TRUE(WaitForOutput(service, QStringLiteral("a window took the logs over")));
    traffic.For(3000);
    EXPECT_TRUE(window.Terminate()) << qPrintable(window.output);
    ASSERT_TRUE(WaitForOutput(service, QStringLiteral("logging service: logging\n")));
    traffic.For(2000);
    traffic.sending = false;
    traffic.For(1500);
    ASSERT_TRUE(service.Terminate()) << qPrintable(service.output);
    ExpectEveryByteLoggedOnce();
}

// A window that dies leaves the logs to the service within 2 s (a second more on a machine as
// busy as a test machine), and the service catches up from what the window last saved.
TEST_F(Service, AKilledWindowLeavesTheLogsToTheServiceAtOnce) {
    ProgramRun service(data.path());
    StartService(service);
    ProgramRun window(data.path());
    StartWindow(window);
    traffic.For(3000);
    window.Kill();
    QElapsedTimer taken;
    taken.start();
    // The window's lock went with it; the service holds the folder again.
    ASSERT_TRUE(traffic.Until([&] { return LogsHeld(data.path()); }, 10000));
    EXPECT_LT(taken.elapsed(), 3000);
    traffic.For(2000);
    traffic.sending = false;
    traffic.For(1500);
    ASSERT_TRUE(service.Terminate()) << qPrintable(service.output);
    ExpectEveryByteLoggedOnce();
}

TEST_F(Service, AWindowEndedNormallyGivesTheLogsBackWhileTrafficFlows) {
    ProgramRun service(data.path());
    StartService(service);
    ProgramRun window(data.path());
    StartWindow(window);
    traffic.For(2000);
    ASSERT_TRUE(window.Terminate()) << qPrintable(window.output);
    QElapsedTimer taken;
    taken.start();
    ASSERT_TRUE(traffic.Until([&] { return LogsHeld(data.path()); }, 10000));
    EXPECT_LT(taken.elapsed(), 3000);
    traffic.For(3000);
    traffic.sending = false;
    traffic.For(1500);
    ASSERT_TRUE(service.Terminate()) << qPrintable(service.output);
    ExpectEveryByteLoggedOnce();
}

TEST_F(Service, StoppedWhileTheWindowRunsLeavesTheWindowLogging) {
    ProgramRun service(data.path());
    StartService(service);
    traffic.For(1000);
    ProgramRun window(data.path());
    StartWindow(window);
    traffic.For(2000);
    ASSERT_TRUE(service.Terminate()) << qPrintable(service.output);
    EXPECT_TRUE(LogsHeld(data.path()));
    traffic.For(2000);
    traffic.sending = false;
    traffic.For(1500);
    ASSERT_TRUE(window.Terminate()) << qPrintable(window.output);
    EXPECT_FALSE(LogsHeld(data.path()));
    ExpectEveryByteLoggedOnce();
}
