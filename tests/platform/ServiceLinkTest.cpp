// The logging service's socket: one service per data folder, a window that asks gets the logs
// once the service has let them go, and the service hears when that window has gone.
#include "platform/ServiceLink.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {
// Serves this thread's events until `done` holds or five seconds have passed.
template <class Condition> bool ServeUntil(Condition done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString SocketIn(const QTemporaryDir& dir) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    return TServiceLink::Name(dir.path());
}
} // namespace

TEST(ServiceLink, HasASocketOfItsOwnBesideTheInstanceSocket) {
    QTemporaryDir data;
    const QString name = SocketIn(data);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_NE(name, TSingleInstance::Name(data.path()));
    EXPECT_EQ(QFileInfo(name).path(), QFileInfo(TSingleInstance::Name(data.path())).path());
    QTemporaryDir other;
    EXPECT_NE(name, SocketIn(other));
}

TEST(ServiceLink, ASecondServiceFindsTheFirst) {
    QTemporaryDir data;
    const QString name = SocketIn(data);
    TServiceLink first(name);
    ASSERT_EQ(first.Listen(), TServiceLink::TListen::Listening);
    TServiceLink second(name);
    EXPECT_EQ(second.Listen(), TServiceLink::TListen::AlreadyRunning);
}

TEST(ServiceLink, ASocketLeftBehindIsTakenOver) {
    QTemporaryDir data;
    const QString name = SocketIn(data);
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    TServiceLink service(name);
    EXPECT_EQ(service.Listen(), TServiceLink::TListen::Listening);
}

TEST(ServiceLink, WithoutAServiceNothingIsHandedOver) {
    QTemporaryDir data;
    TServiceLink::TConnection link;
    EXPECT_EQ(TServiceLink::AskHandOver(SocketIn(data), link, nullptr),
              TServiceLink::TAsk::NoService);
    EXPECT_EQ(TServiceLink::AskHandOver(QString(), link, nullptr), TServiceLink::TAsk::NoService);
    EXPECT_FALSE(link);
}

// The window is told only after the service has let the logs go, and the service hears of the
// window's end through the connection alone.
TEST(ServiceLink, TheWindowGetsTheLogsAfterTheServiceLetThemGoAndIsMissedWhenGone) {
    QTemporaryDir data;
    const QString name = SocketIn(data);
    TServiceLink service(name);
    ASSERT_EQ(service.Listen(), TServiceLink::TListen::Listening);
    std::atomic<bool> released{false};
    std::atomic<bool> releasedBeforeAnswer{false};
    int gone = 0;
    service.OnHandOver = [&] { released = true; };
    service.OnWindowGone = [&] { ++gone; };

    std::atomic<bool> asked{false};
    std::atomic<bool> dropLink{false};
    std::atomic<int> result{-1};
    std::thread window([&] {
        TServiceLink::TConnection link;
        const auto answer = TServiceLink::AskHandOver(name, link, nullptr, 5000);
        releasedBeforeAnswer = released.load();
        result = static_cast<int>(answer);
        asked = true;
        while (!dropLink)
            std::this_thread::yield();
        link.Close(); // the window ends
    });
    ASSERT_TRUE(ServeUntil([&] { return asked.load(); }));
    EXPECT_EQ(result, static_cast<int>(TServiceLink::TAsk::HandedOver));
    EXPECT_TRUE(releasedBeforeAnswer);
    EXPECT_TRUE(service.WindowPresent());
    EXPECT_EQ(gone, 0);
    dropLink = true;
    window.join();
    ASSERT_TRUE(ServeUntil([&] { return gone == 1; }));
    EXPECT_FALSE(service.WindowPresent());
}

// Something that connects without asking (a second service looking) takes nothing and leaves
// nothing to wait for.
TEST(ServiceLink, AConnectionThatDoesNotAskIsNoWindow) {
    QTemporaryDir data;
    const QString name = SocketIn(data);
    TServiceLink service(name);
    ASSERT_EQ(service.Listen(), TServiceLink::TListen::Listening);
    int handedOver = 0;
    int gone = 0;
    service.OnHandOver = [&] { ++handedOver; };
    service.OnWindowGone = [&] { ++gone; };
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        ASSERT_TRUE(probe.waitForConnected(2000));
        probe.write("something else\n");
        probe.flush();
        // The service closes it.
        ASSERT_TRUE(ServeUntil([&] { return probe.state() == QLocalSocket::UnconnectedState; }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(handedOver, 0);
    EXPECT_EQ(gone, 0);
    EXPECT_FALSE(service.WindowPresent());
}
