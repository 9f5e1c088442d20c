/*
 * Drives THTTPGet against a real local TCP server, so the test writes every reply byte for byte
 * and in chosen pieces. TestServer accepts the client's connection and gathers its request.
 * Recorder replaces the client's five callbacks with ones that append event names to one string,
 * so a test can compare the whole callback order at once. The fixture gives each test a fresh
 * temporary folder and target file. Tests that need several downloads build their own TestServer
 * for each case, because one server keeps just one connection.
 */
#include "updates/HTTPGet.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One-connection server on 127.0.0.1 whose replies the test writes piece by piece.
class TestServer {
public:
    TestServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        // Each new connection replaces connection_, so the server serves one client at a time. The
        // request text builds up across readyRead signals because it may come in several reads.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            connection_ = server_.nextPendingConnection();
            QObject::connect(connection_, &QTcpSocket::readyRead,
                             [this] { request_ += connection_->readAll(); });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    QByteArray Request() const { return request_; }
    // An empty line ends the request header. The client's requests carry no body, so this marks
    // the whole request.
    bool WaitForRequest() {
        return WaitFor([this] { return request_.endsWith("\r\n\r\n"); });
    }
    void Send(const QByteArray& bytes) {
        // flush pushes the bytes to the socket now rather than at the next event loop turn, so
        // they are on their way before the test starts waiting.
        connection_->write(bytes);
        connection_->flush();
    }
    void Close() { connection_->disconnectFromHost(); }

private:
    QTcpServer server_;
    // QPointer turns null if the socket is destroyed, so it never dangles.
    QPointer<QTcpSocket> connection_;
    QByteArray request_;
};

// Records every callback in order.
struct Recorder {
    // The callbacks capture this, so the Recorder must outlive every event of the download.
    // Building another Recorder on the same client overwrites all five callbacks, which is how a
    // test starts counting afresh.
    explicit Recorder(THTTPGet& get) {
        get.OnConnect = [this](THTTPGet*) { events += "connect;"; };
        get.OnProgress = [this](THTTPGet*) { events += "progress;"; };
        get.OnComplete = [this](THTTPGet*) { events += "complete;"; };
        get.OnDisconnect = [this](THTTPGet*) { events += "disconnect;"; };
        get.OnFail = [this](THTTPGet*, int code) {
            events += "fail " + std::to_string(code) + ";";
        };
    }
    bool Has(const std::string& event) const { return events.find(event) != std::string::npos; }
    std::string events;
};

class HTTPGetTest : public ::testing::Test {
protected:
    QString Target() const { return dir.path() + QStringLiteral("/meterlyn.xml"); }
    QByteArray Stored() const {
        QFile file(Target());
        // A file that cannot be opened reads as the text <missing>, so it can never compare equal
        // to an expected empty body.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Starts a download from the test server and waits until the request is in.
    void Start(THTTPGet& get,
               const QString& url = QStringLiteral("127.0.0.1/catalog/meterlyn.xml")) {
        get.Download(url, Target(), server.Port());
        ASSERT_TRUE(server.WaitForRequest());
    }
    // Sends each piece only after the client has taken in the ones before it, so every
    // piece reaches the client in a receive of its own.
    void SendPieces(THTTPGet& get, const QList<QByteArray>& pieces) {
        // Counting starts from what the client has already received, so a second call carries on
        // where the first stopped. BytesReceived counts header bytes too, since the pieces include
        // the header.
        qint64 sent = get.BytesReceived();
        for (const QByteArray& piece : pieces) {
            server.Send(piece);
            sent += piece.size();
            // Also stopping once the client is inactive keeps the wait from hanging after a
            // failure or a cancel.
            ASSERT_TRUE(WaitFor([&] { return get.BytesReceived() >= sent || !get.Active(); }));
        }
    }

    QTemporaryDir dir;
    TestServer server;
};

} // namespace

TEST_F(HTTPGetTest, SendsTheRequestLineAndHostForEachFormOfURL) {
    // The URL comes with or without a scheme and with or without a path. The request line puts a
    // slash before the path, while Path() has none, and a bare host requests the root.
    struct Case {
        const char* url;
        QByteArray requestLine;
        const char* path;
    } const cases[] = {
        {"127.0.0.1/catalog/x.xml", "GET /catalog/x.xml HTTP/1.0\r\n", "catalog/x.xml"},
        {"http://127.0.0.1/catalog/x.xml", "GET /catalog/x.xml HTTP/1.0\r\n", "catalog/x.xml"},
        {"127.0.0.1", "GET / HTTP/1.0\r\n", ""},
    };
    for (const Case& c : cases) {
        // A fresh server for each case, because a TestServer keeps only one connection.
        TestServer own;
        THTTPGet get;
        Recorder recorder(get);
        get.Download(QString::fromUtf8(c.url), Target(), own.Port());
        EXPECT_TRUE(get.Active());
        ASSERT_TRUE(own.WaitForRequest()) << c.url;
        // The exact request is an HTTP/1.0 GET with a no-cache header and the host, ended by an
        // empty line.
        EXPECT_EQ(own.Request(),
                  c.requestLine + "Cache-Control: no-cache\r\nHost: 127.0.0.1\r\n\r\n")
            << c.url;
        EXPECT_EQ(get.Host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(get.Path(), QString::fromUtf8(c.path));
        // By the time the request is in, OnConnect has fired and nothing else has.
        EXPECT_EQ(recorder.events, "connect;");
    }
}

TEST_F(HTTPGetTest, StoresExactlyTheBodyHoweverTheReplyArrives) {
    // Content-Length 10 matches the body: two letters, CR LF CR LF, two letters, CR LF.
    const QByteArray header = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";
    const QByteArray body = "ab\r\n\r\ncd\r\n"; // holds the blank line itself
    // header.chopped(n) drops the last n of the four terminator bytes. The first piece then ends
    // partway through the empty line: after CR, after CR LF or after CR LF CR. The client must
    // find the header end across two receives and must not mistake the empty line inside the body
    // for it. The last case sends seven bytes past the announced length, and these must not reach
    // the file.
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
    } const cases[] = {
        {"one piece", {header + body}},
        {"cut after CR", {header.chopped(3), header.right(3) + body}},
        {"cut after CR LF", {header.chopped(2), header.right(2) + body}},
        {"cut after CR LF CR", {header.chopped(1), header.right(1) + body}},
        {"header then body in two", {header, body.left(4), body.mid(4)}},
        {"longer than announced", {header + body + "surplus"}},
    };
    for (const Case& c : cases) {
        THTTPGet get;
        Recorder recorder(get);
        TestServer own;
        get.Download(QStringLiteral("127.0.0.1/x"), Target(), own.Port());
        ASSERT_TRUE(own.WaitForRequest());
        qint64 sent = 0;
        for (const QByteArray& piece : c.pieces) {
            own.Send(piece);
            sent += piece.size();
            // There is no !Active fallback here, because the connection stays open after
            // completion, so every piece is counted.
            ASSERT_TRUE(WaitFor([&] { return get.BytesReceived() >= sent; })) << c.name;
        }
        EXPECT_TRUE(recorder.Has("complete;")) << c.name << ": " << recorder.events;
        EXPECT_EQ(Stored(), body) << c.name;
        EXPECT_EQ(get.ProgressPercent(), 100) << c.name;
        // Header names match regardless of case, since the reply spells it Content-Length.
        // HeaderLine(0) is the status line without its CR LF.
        EXPECT_EQ(get.HeaderValue(QStringLiteral("content-length")), QStringLiteral("10"));
        EXPECT_EQ(get.HeaderLine(0), QStringLiteral("HTTP/1.0 200 OK"));
        // The connection stays open until the server closes it.
        EXPECT_TRUE(get.Active()) << c.name;
        own.Close();
        ASSERT_TRUE(WaitFor([&] { return !get.Active(); })) << c.name;
        // The last 11 characters are exactly disconnect;, so disconnect is the final event and
        // comes after complete.
        EXPECT_EQ(recorder.events.substr(recorder.events.size() - 11), "disconnect;") << c.name;
        EXPECT_FALSE(recorder.Has("fail")) << c.name;
    }
}

TEST_F(HTTPGetTest, ReportsProgressWhileTheBodyArrives) {
    THTTPGet get;
    Recorder recorder(get);
    Start(get);
    // Two of the four announced body bytes arrive, which gives 50 percent.
    SendPieces(get, {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nab"});
    EXPECT_EQ(recorder.events, "connect;progress;");
    EXPECT_EQ(get.ProgressPercent(), 50);
    SendPieces(get, {"cd"});
    // The piece that finishes the body reports complete with no further progress event.
    EXPECT_EQ(recorder.events, "connect;progress;complete;");
    EXPECT_EQ(get.ProgressPercent(), 100);
}

TEST_F(HTTPGetTest, ContentLengthZeroCompletesWithAnEmptyFile) {
    // Both spellings must be recognised. With a zero length the download completes as soon as the
    // header ends, with no body and no close.
    for (const char* name : {"Content-Length", "content-length"}) {
        THTTPGet get;
        Recorder recorder(get);
        TestServer own;
        get.Download(QStringLiteral("127.0.0.1/x"), Target(), own.Port());
        ASSERT_TRUE(own.WaitForRequest());
        own.Send(QByteArray("HTTP/1.0 200 OK\r\n") + name + ": 0\r\n\r\n");
        ASSERT_TRUE(WaitFor([&] { return recorder.Has("complete;"); })) << name;
        // The result is an empty QByteArray, not <missing>: the file exists and is empty.
        EXPECT_EQ(Stored(), QByteArray()) << name;
    }
}

TEST_F(HTTPGetTest, NotFoundDeletesTheFileAndReports404) {
    // A file left over from an earlier download must not survive a failed one.
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("from an earlier check");
    old.close();
    THTTPGet get;
    Recorder recorder(get);
    Start(get);
    server.Send("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!");
    ASSERT_TRUE(WaitFor([&] { return recorder.Has("fail"); }));
    // OnFail receives the status code, and no progress or complete event comes before it.
    EXPECT_EQ(recorder.events, "connect;fail 404;");
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_FALSE(get.Active());
}

TEST_F(HTTPGetTest, ABodyWithoutLengthEndsWhenTheServerCloses) {
    THTTPGet get;
    Recorder recorder(get);
    Start(get);
    // Without Content-Length the total is unknown, so the percentage stays at 0 while each piece
    // still reports progress.
    SendPieces(get, {"HTTP/1.0 200 OK\r\n\r\nfirst ", "second"});
    EXPECT_EQ(get.ProgressPercent(), 0);
    server.Close();
    ASSERT_TRUE(WaitFor([&] { return recorder.Has("disconnect;"); }));
    // Only the server's close ends such a body, and it is reported as complete followed by
    // disconnect.
    EXPECT_EQ(recorder.events, "connect;progress;progress;complete;disconnect;");
    EXPECT_EQ(Stored(), "first second");
}

TEST_F(HTTPGetTest, AReplyCutShortFailsAndLeavesNoFile) {
    // One reply stops seven bytes short of its length and the other stops inside the header.
    // Either way the close turns into failure code 0, and the partial file is removed.
    for (const QByteArray& reply : {QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
                                    QByteArray("HTTP/1.0 200 OK\r\nContent-Le")}) {
        THTTPGet get;
        Recorder recorder(get);
        TestServer own;
        get.Download(QStringLiteral("127.0.0.1/x"), Target(), own.Port());
        ASSERT_TRUE(own.WaitForRequest());
        own.Send(reply);
        own.Close();
        ASSERT_TRUE(WaitFor([&] { return recorder.Has("disconnect;"); })) << reply.constData();
        EXPECT_TRUE(recorder.Has("fail 0;")) << recorder.events;
        EXPECT_FALSE(recorder.Has("complete;"));
        EXPECT_FALSE(QFile::exists(Target()));
    }
}

TEST_F(HTTPGetTest, ARefusedConnectionFailsWithCode0) {
    quint16 port;
    {
        // The port comes from a server destroyed at the end of this block, so the test no longer
        // listens on it when the client connects.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    THTTPGet get;
    Recorder recorder(get);
    get.Download(QStringLiteral("127.0.0.1/x"), Target(), port);
    EXPECT_EQ(recorder.events, ""); // reported later, never from inside Download
    ASSERT_TRUE(WaitFor([&] { return recorder.Has("fail"); }));
    // A refused connection gives no connect event, only fail with code 0.
    EXPECT_EQ(recorder.events, "fail 0;");
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_FALSE(get.Active());
    // A failed download reports 100 percent.
    EXPECT_EQ(get.ProgressPercent(), 100);

    // No host at all fails the same way, after Download returned.
    Recorder again(get);
    // A URL that starts with a slash has no host part.
    get.Download(QStringLiteral("/no-host"), Target(), port);
    EXPECT_EQ(again.events, "");
    ASSERT_TRUE(WaitFor([&] { return again.Has("fail"); }));
    EXPECT_EQ(again.events, "fail 0;");
    EXPECT_FALSE(get.Active());
}

TEST_F(HTTPGetTest, AnOversizeHeaderFailsWithCode0) {
    THTTPGet get;
    Recorder recorder(get);
    Start(get);
    server.Send("HTTP/1.0 200 OK\r\n");
    // Each filler line is 10 + 1000 + 2 = 1012 bytes. The loop sends up to 70 of them and stops as
    // soon as the client has failed.
    const QByteArray line = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
    for (int i = 0; i < 70 && !recorder.Has("fail"); ++i) {
        server.Send(line);
        // 17 is the length of the status line sent first. The wait's result is not asserted,
        // because a client that has failed may stop counting.
        WaitFor([&] { return get.BytesReceived() >= 17 + (i + 1) * line.size() || !get.Active(); });
    }
    ASSERT_TRUE(WaitFor([&] { return recorder.Has("fail"); }));
    EXPECT_EQ(recorder.events, "connect;fail 0;");
    EXPECT_FALSE(QFile::exists(Target()));
    EXPECT_FALSE(get.Active());
}

TEST_F(HTTPGetTest, CancelDeliversNoLaterEvents) {
    THTTPGet get;
    Recorder recorder(get);
    Start(get);
    SendPieces(get, {"HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nabc"});
    // Cancel acts at once: right afterwards the client is inactive and the partial file is gone.
    get.Cancel();
    EXPECT_FALSE(get.Active());
    EXPECT_FALSE(QFile::exists(Target()));
    const std::string before = recorder.events;
    // These three bytes complete the announced six, so any complete or disconnect event that
    // leaked through would show up.
    server.Send("def");
    server.Close();
    // Nothing may arrive: waiting for a change must run out.
    EXPECT_FALSE(WaitFor([&] { return recorder.events != before; }, 300)) << recorder.events;
    EXPECT_EQ(before, "connect;progress;");
}

TEST_F(HTTPGetTest, RaisesItsOwnErrors) {
    THTTPGet get;
    Start(get);
    try {
        // A second download on an active client throws EAlreadyActive and leaves the first
        // download's host untouched.
        get.Download(QStringLiteral("other/y"), Target(), server.Port());
        FAIL() << "a second download was started";
    } catch (const EAlreadyActive& e) {
        EXPECT_STREQ(e.what(), "This object is already downloading a file");
    }
    EXPECT_EQ(get.Host(), QStringLiteral("127.0.0.1")); // nothing changed
    get.Cancel();

    THTTPGet other;
    try {
        // The destination folder does not exist, so the target file cannot be created.
        other.Download(QStringLiteral("host/a/b.xml"),
                       dir.path() + QStringLiteral("/no/such/folder/x"), 80);
        FAIL() << "an impossible destination was accepted";
    } catch (const EFileAccessError& e) {
        EXPECT_STREQ(e.what(), "The temporary update folder could not be accessed");
    }
    // Host and path are already parsed when the file error is thrown, yet the client stays
    // inactive.
    EXPECT_EQ(other.Host(), QStringLiteral("host"));
    EXPECT_EQ(other.Path(), QStringLiteral("a/b.xml"));
    EXPECT_FALSE(other.Active());
}

TEST_F(HTTPGetTest, ACallbackMayStartTheNextDownloadOrDestroyTheClient) {
    // Restart from OnFail: the failed download has let go of everything already.
    quint16 refused;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        refused = closed.serverPort();
    }
    THTTPGet get;
    int fails = 0;
    // Only the first failure restarts, so a second failure cannot loop. The Download call made
    // from inside OnFail must not throw EAlreadyActive.
    get.OnFail = [&](THTTPGet* sender, int) {
        if (++fails == 1)
            sender->Download(QStringLiteral("127.0.0.1/second"), Target(), server.Port());
    };
    get.Download(QStringLiteral("127.0.0.1/first"), Target(), refused);
    ASSERT_TRUE(server.WaitForRequest());
    // A request for the second path shows the restart reached the server.
    EXPECT_TRUE(server.Request().startsWith("GET /second HTTP/1.0\r\n"));

    // Destroying the client from OnComplete, inside the socket's own event.
    auto owned = std::make_unique<THTTPGet>();
    TestServer own;
    bool completed = false;
    // The lambda resets the unique_ptr that owns the client while that client is still running
    // this callback.
    owned->OnComplete = [&](THTTPGet*) {
        owned.reset();
        completed = true;
    };
    owned->Download(QStringLiteral("127.0.0.1/x"), dir.path() + QStringLiteral("/y"), own.Port());
    ASSERT_TRUE(own.WaitForRequest());
    // Four bytes past the announced length of 2 go out in the same write as the body, so
    // completion comes with more data still arriving.
    own.Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nokMORE");
    ASSERT_TRUE(WaitFor([&] { return completed; }));
    EXPECT_EQ(owned, nullptr);
    // Delivers pending deferred deletions before the test returns, so anything the destroyed
    // client scheduled with deleteLater is deleted while the test still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
