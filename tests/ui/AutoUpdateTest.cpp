/*
 * Tests the update window against a small HTTP/1.0 server built in this file. The window fetches a
 * definition and its detached signature, compares the version, shows the changes, asks, downloads
 * the installer, checks its digest and hands it to the shell seam. The fixture points the update
 * host setting at the server, installs the public half of a freshly made key, and replaces
 * messages, shell and program end with recorders. A timer advances the fake tick count only once a
 * test declares the transfer stalled, so time-outs pass quickly. Interactive checks block in a
 * modal window, so RunInteractive acts on it from a polling timer.
 */
#include "ui/dialogs/AutoUpdate.h"

#include "config/SettingsFile.h"
#include "seams/ProgramEnd.h"
#include "seams/Shell.h"
#include "support/TestSupport.h"
#include "support/UpdateSigner.h"
#include "ui/display/Display.h"
#include "updates/UpdateSignature.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The length header tells the client when the body is whole; the "cut short" case promises 500
// bytes and sends fewer.
QByteArray Ok(const QByteArray& body) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

QByteArray Definition(const QByteArray& meterlyn) {
    return "<?xml version=\"1.0\"?>\n<software>" + meterlyn + "</software>\n";
}

// Lowercase hexadecimal, the form the digest attribute carries in these tests.
QByteArray Sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// An HTTP/1.0 server on 127.0.0.1 serving fixed replies by path. A path without a reply is
// answered with nothing at all; the test may send more on its connection later.
class UpdateServer {
public:
    UpdateServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        // One signal may cover several pending sockets, so all are taken; each is then read as its
        // bytes arrive.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* connection = server_.nextPendingConnection())
                QObject::connect(connection, &QTcpSocket::readyRead,
                                 [this, connection] { Read(connection); });
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    QByteArray Address() const { return "127.0.0.1:" + QByteArray::number(Port()); }

    // `close`: the server ends the connection after the reply, as HTTP/1.0 servers do.
    void Reply(const QByteArray& path, const QByteArray& reply, bool close = true) {
        // A later Reply for the same path replaces the earlier one, which is how the loops change
        // the answer case by case.
        routes_[path] = {reply, close};
    }
    void Send(const QByteArray& path, const QByteArray& bytes) {
        // Only a connection whose request line has been read is known here; Send before that fails
        // the test.
        QTcpSocket* connection = connections_.value(path);
        ASSERT_NE(connection, nullptr) << path.constData();
        connection->write(bytes);
        connection->flush();
    }
    void Close(const QByteArray& path) {
        if (QTcpSocket* connection = connections_.value(path))
            connection->disconnectFromHost();
    }
    // True once the client has ended the connection on `path` (or it ended otherwise).
    bool HungUp(const QByteArray& path) const {
        // A path that was never requested has no socket, so the answer stays false.
        const QTcpSocket* connection = connections_.value(path);
        return connection && connection->state() == QAbstractSocket::UnconnectedState;
    }
    // Request lines in the order they came in, such as "GET /catalog/meterlyn.xml HTTP/1.0".
    QList<QByteArray> requests;

private:
    struct Route {
        QByteArray reply;
        bool close = true;
    };

    void Read(QTcpSocket* connection) {
        // Bytes gather per socket until the blank line ending the headers arrives, since a request
        // may come in several reads.
        QByteArray& request = pending_[connection];
        request += connection->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // Only the request line is kept; for "GET /catalog/meterlyn.xml HTTP/1.0" the second
        // space-separated field, "/catalog/meterlyn.xml", is the path.
        const QByteArray line = request.left(request.indexOf("\r\n"));
        requests.append(line);
        const QByteArray path = line.split(' ').value(1);
        // The latest connection for a path replaces the one before, so Send, Close and HungUp act
        // on the most recent request.
        connections_[path] = connection;
        const Route route = routes_.value(path);
        // An unknown path gives a default Route with an empty reply, so nothing is written and the
        // connection stays open.
        if (!route.reply.isEmpty()) {
            connection->write(route.reply);
            connection->flush();
        }
        // close=false, or no reply at all, keeps the socket open for Send to finish later.
        if (route.close && !route.reply.isEmpty())
            connection->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QByteArray, Route> routes_;
    QMap<QByteArray, QTcpSocket*> connections_;
    QMap<QTcpSocket*, QByteArray> pending_;
};

// What the update window showed at the moment a question was asked.
struct WindowAtQuestion {
    bool visible = false;
    QSize size;
    bool changesShown = false;
    QString changes;
};

// Windows marked Closing are skipped, so a window on its way out does not count as open; nullptr
// when none is left.
TFAutoUpdate* UpdateWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TFAutoUpdate*>(widget); window && !window->Closing())
            return window;
    return nullptr;
}

// Records messages, answers questions from a script (No when it is used up) and notes the
// update window's state at every question.
class ScriptedMessages final : public IMessages {
public:
    void Show(const QString& caption, const QString& text, MessageIcon icon) override {
        messages.push_back({caption, text, icon, false});
    }
    // The window state is taken at the moment of asking, since by the time the test looks the
    // window may be gone.
    bool Ask(const QString& caption, const QString& text, MessageIcon icon) override {
        messages.push_back({caption, text, icon, true});
        WindowAtQuestion state;
        // With no update window the recorded state keeps its defaults: not visible, an empty size
        // and no changes.
        if (const TFAutoUpdate* window = UpdateWindow()) {
            state.visible = window->isVisible();
            state.size = window->size();
            state.changesShown = window->ChangesGroup->isVisible();
            state.changes = window->ChangesList->toPlainText();
        }
        atQuestion.push_back(state);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QStringList Texts() const {
        QStringList texts;
        for (const auto& m : messages)
            texts.append(m.caption + QStringLiteral(": ") + m.text);
        return texts;
    }

    std::deque<RecordingMessages::Message> messages;
    std::deque<bool> answers;
    std::vector<WindowAtQuestion> atQuestion;
};

class RecordingShell final : public IShell {
public:
    // result lets a test make the desktop refuse to open a target; the target is recorded either
    // way.
    bool Open(const QString& target) override {
        opened.append(target);
        return result;
    }
    QStringList opened;
    bool result = true;
};

// Texts() joins caption and text with ": ", so each constant reads "caption: text".
const QString NoUpdates =
    QStringLiteral("No Updates: No new updates to Meterlyn are available at this time");
const QString Question = QStringLiteral("Update Available: A new version of Meterlyn is "
                                        "available to download. Would you like to download it "
                                        "now?");
const QString NotFound = QStringLiteral(
    "Update Failed: The update could not download because the necessary files were not found on "
    "the update server. Please try again later");
const QString NoResponse =
    QStringLiteral("Update Failed: The remote update server did not respond. Update failed");
const QString CancelQuestion =
    QStringLiteral("Cancel: Are you sure you want to close and cancel the current download?");
const QByteArray DefinitionPath = "/catalog/meterlyn.xml";

class AutoUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are opened here so every check reads the update host from them.
        env.OpenSettingsFile();
        EXPECT_TRUE(
            env.Settings()->Write(Setting::updatehost, QString::fromLatin1(server.Address())));
        SetMessages(&messages);
        SetShell(&shell);
        // The key pair is made fresh for this fixture, so only signatures made by signer verify.
        SetUpdatePublicKey(signer.PublicKey());
        // Counts program ends instead of ending the test process.
        SetProgramEnd([this] { ++ended; });
        // A transfer's stall time-out runs on the program's clock, which stands still in a
        // test until DriveClockOnceStalled moves it.
        QObject::connect(&clockDriver, &QTimer::timeout, [this] {
            // Each 2 ms tick adds 1000 ms to the fake tick count while stalled holds.
            if (stalled && stalled())
                env.clock.SetTickCount(env.clock.TickCount() + 1000);
        });
        clockDriver.start(2);
    }
    void TearDown() override {
        // A window a failed test left behind must not reach into the next test.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TFAutoUpdate*>(widget)) {
                // Hidden and marked for deletion; sending the DeferredDelete events below runs the
                // deletions before the next test starts.
                window->hide();
                window->deleteLater();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clockDriver.stop();
        SetProgramEnd({});
        // The stall time-out goes back to 30000 in case a test changed it.
        TFAutoUpdate::SetStallTimeout(30000);
        SetShell(nullptr);
        SetUpdatePublicKey({});
    }

    // Runs an interactive check, which returns when its modal window closes. `whileOpen` runs
    // once the window is shown; a window still open after the time-out fails the test.
    void RunInteractive(const std::function<void(TFAutoUpdate*)>& whileOpen = {}) {
        // done makes whileOpen run once, although the poll fires every 2 ms.
        bool done = false;
        QTimer poll;
        QDeadlineTimer deadline(10000);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TFAutoUpdate* window = UpdateWindow();
            if (window && window->isVisible() && whileOpen && !done) {
                done = true;
                whileOpen(window);
            }
            // After 10 s a window still there fails the test and is hidden.
            if (window && deadline.hasExpired()) {
                ADD_FAILURE() << "the update window stayed open";
                window->hide();
            }
        });
        poll.start(2);
        // The poll timer lives in this frame, so it keeps firing from the window's own event loop
        // while this call blocks.
        CheckForUpdates(false, env.Settings());
    }
    // Starts a silent check and returns its window, which may close on its own.
    QPointer<TFAutoUpdate> StartSilent() {
        CheckForUpdates(true, env.Settings());
        // The window is looked up right after the call, before the event loop runs again, so a
        // silent check that ends quickly is still caught.
        return UpdateWindow();
    }
    // Serves a definition with the signature of the tests' key beside it.
    void ServeSigned(const QByteArray& body) {
        server.Reply(DefinitionPath, Ok(body));
        // The signature covers the exact body bytes served and is served as hexadecimal text at
        // the definition path plus ".sig".
        server.Reply(DefinitionPath + ".sig", Ok(signer.Sign(body)));
    }
    // Serves a newer release with one mirror on this server.
    void ServeUpdate(const QByteArray& installer, const QByteArray& digestAttribute,
                     const QByteArray& mirrorPath = "/dl/meterlyn_2.1_amd64.deb") {
        // Version 21 counts as newer in these tests, while 20 and lower give "No Updates".
        ServeSigned(Definition("<meterlyn version=\"21\"><changes><c>One</c></changes>"
                               "<mirrors><mirror" +
                               digestAttribute + ">http://" + server.Address() + mirrorPath +
                               "</mirror></mirrors></meterlyn>"));
        // A null installer leaves the mirror path without a reply, so the test can send it by hand
        // or leave it stalled.
        if (!installer.isNull())
            server.Reply(mirrorPath, Ok(installer));
    }
    QString Installer() const { return env.DataPath() + QStringLiteral("meterlynsetup.deb"); }
    // From the moment `condition` holds (the transfer is known to wait for bytes that will not
    // come), the clock moves on a second every few milliseconds: the stall time-out passes
    // without the test waiting for it, however slow the machine.
    void DriveClockOnceStalled(std::function<bool()> condition) { stalled = std::move(condition); }

    TestEnvironment env;
    UpdateSigner signer;
    UpdateServer server;
    ScriptedMessages messages;
    RecordingShell shell;
    int ended = 0;
    QTimer clockDriver;
    std::function<bool()> stalled;
};

} // namespace

TEST_F(AutoUpdateTest, TheWindowAsCreated) {
    server.Reply(DefinitionPath, QByteArray(), false); // never answers
    // The request stays unanswered, so the window is checked in its first state while the transfer
    // waits.
    const QPointer<TFAutoUpdate> window = StartSilent();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Auto-Update"));
    EXPECT_EQ(window->size(), QSize(299, 90));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const auto* status = window->findChild<QLabel*>(QStringLiteral("lStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("Requesting latest version information.."));
    EXPECT_TRUE(status->alignment().testFlag(Qt::AlignHCenter));
    const auto* progress = window->findChild<QProgressBar*>(QStringLiteral("pDownloaded"));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 100);
    const auto* group = window->findChild<QGroupBox*>(QStringLiteral("ChangesGroup"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Changes"));
    EXPECT_TRUE(group->isHidden());
    const auto* list = group->findChild<QPlainTextEdit*>(QStringLiteral("ChangesList"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isReadOnly());
    EXPECT_EQ(list->lineWrapMode(), QPlainTextEdit::NoWrap);
    const auto* close = window->findChild<QPushButton*>(QStringLiteral("bClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("&Close"));
    EXPECT_TRUE(close->isDefault());
    EXPECT_TRUE(window->rect().contains(close->geometry()));

    // Once the request is in, the window is still transferring, since the server never replies.
    ASSERT_TRUE(WaitFor([&] { return !server.requests.isEmpty(); }));
    EXPECT_EQ(server.requests, QList<QByteArray>{"GET /catalog/meterlyn.xml HTTP/1.0"});
    EXPECT_TRUE(window->Transferring());
}

TEST_F(AutoUpdateTest, NoNewerReleaseIsSaidOnlyWhenAsked) {
    // The same version, an older one and no version attribute all count as no update.
    for (const QByteArray& meterlyn :
         {QByteArray("<meterlyn version=\"20\"/>"), QByteArray("<meterlyn version=\"7\"/>"),
          QByteArray("<meterlyn/>")}) {
        server.Reply(DefinitionPath, Ok(Definition(meterlyn)));
        messages.messages.clear();
        RunInteractive();
        EXPECT_EQ(messages.Texts(), QStringList{NoUpdates}) << meterlyn.constData();
        EXPECT_EQ(messages.messages.front().icon, MessageIcon::Information);
        EXPECT_EQ(UpdateWindow(), nullptr);

        messages.messages.clear();
        // A silent check must close without ever showing its window or saying anything.
        const QPointer<TFAutoUpdate> window = StartSilent();
        ASSERT_TRUE(window);
        bool shown = false;
        ASSERT_TRUE(WaitFor([&] {
            // shown remembers any poll that saw the window visible.
            shown = shown || (window && window->isVisible());
            return window.isNull();
        })) << meterlyn.constData();
        EXPECT_FALSE(shown);
        EXPECT_TRUE(messages.messages.empty()) << messages.Texts().join('\n').toStdString();
    }
    // The definition is kept in the data folder.
    EXPECT_EQ(env.ReadFile(QStringLiteral("meterlyn.xml")), Definition("<meterlyn/>"));
    // Finding no update never ends the program.
    EXPECT_EQ(ended, 0);
}

TEST_F(AutoUpdateTest, ANewerReleaseShowsItsChangesAndAsks) {
    // The mirror here is never fetched, since every question is answered No.
    ServeSigned(Definition("<meterlyn version=\"21\"><changes>"
                           "<change>Faster start</change><change>New theme</change>"
                           "</changes><mirrors><m>127.0.0.1/x.deb</m></mirrors></meterlyn>"));
    for (const bool silent : {false, true}) {
        messages.messages.clear();
        messages.atQuestion.clear();
        // One scripted No per pass, reset for each mode.
        messages.answers = {false};
        if (silent) {
            const QPointer<TFAutoUpdate> window = StartSilent();
            ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        } else {
            RunInteractive();
        }
        EXPECT_EQ(messages.Texts(), QStringList{Question}) << silent;
        EXPECT_EQ(messages.messages.front().icon, MessageIcon::Question);
        ASSERT_EQ(messages.atQuestion.size(), 1u);
        const WindowAtQuestion& state = messages.atQuestion.front();
        EXPECT_TRUE(state.visible) << "silent checks show the window before asking";
        // Showing the changes grows the window from 299 by 90 to 299 by 290.
        EXPECT_EQ(state.size, QSize(299, 290));
        EXPECT_TRUE(state.changesShown);
        // Each change element becomes one line starting with "- ".
        EXPECT_EQ(state.changes, QStringLiteral("- Faster start\n- New theme"));
    }
    // No: nothing is downloaded; each check fetched the definition and its signature.
    EXPECT_EQ(server.requests.size(), 4);
    // After No the window has closed itself in both modes.
    EXPECT_EQ(UpdateWindow(), nullptr);
}

TEST_F(AutoUpdateTest, FailuresAreReportedOnlyWhenAsked) {
    // Listening and then closing the server leaves a local port that refuses connections, for the
    // unreachable case.
    quint16 closedPort;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        closedPort = closed.serverPort();
    }
    // Each case breaks the definition fetch in its own way: an error status, a refused port, a
    // silent server, and a body shorter than its Content-Length.
    struct Case {
        const char* what;
        QByteArray reply; // empty: never answers
        bool unreachable;
        QString message;
    } const cases[] = {
        {"404", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here!", false, NotFound},
        {"unreachable", "", true, NoResponse},
        {"silent server", "", false, NoResponse},
        {"cut short", "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n<software>", false,
         NoResponse},
    };
    for (const Case& c : cases) {
        // Asked, and answered with all it will ever send: the rest of the wait is a stall.
        qsizetype asked = server.requests.size();
        // Only the NoResponse cases wait on a reply that never completes; for them the clock
        // starts moving once this pass's request has arrived.
        DriveClockOnceStalled(
            [&] { return c.message == NoResponse && server.requests.size() > asked; });
        // An empty reply with close=false leaves the connection open and silent; the other replies
        // close after sending.
        server.Reply(DefinitionPath, c.reply, !c.reply.isEmpty());
        // The unreachable case points the host at the refused port; the others point back at this
        // server.
        EXPECT_TRUE(env.Settings()->Write(
            Setting::updatehost, c.unreachable ? QStringLiteral("127.0.0.1:%1").arg(closedPort)
                                               : QString::fromLatin1(server.Address())));
        messages.messages.clear();
        RunInteractive();
        EXPECT_EQ(messages.Texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(messages.messages.front().icon, MessageIcon::Warning) << c.what;
        // A failed fetch leaves no definition file behind.
        EXPECT_FALSE(QFile::exists(env.DataPath() + "meterlyn.xml")) << c.what;

        messages.messages.clear();
        // asked moves to the silent check's starting count, so its stall is measured afresh.
        asked = server.requests.size();
        const QPointer<TFAutoUpdate> window = StartSilent();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << c.what;
        EXPECT_TRUE(messages.messages.empty()) << c.what;
        // Stops the clock before the next case changes the reply.
        DriveClockOnceStalled({});
    }
}

TEST_F(AutoUpdateTest, ADefinitionThatCannotBeReadLeavesTheWindowOpenWithItsStatus) {
    // Just past the bound, and far past it (the transfer is cut off).
    const QByteArray tooLarge =
        Definition("<meterlyn version=\"21\"/>") + "<!--" + QByteArray(1024 * 1024, 'x') + "-->";
    const QByteArray huge = Definition("<meterlyn version=\"21\"/>") + "<!--" +
                            QByteArray(3 * 1024 * 1024, 'x') + "-->";
    // A truncated document, binary bytes and two oversized bodies must all fail the same way, with
    // only a status line.
    for (const QByteArray& body : {QByteArray("<software><meterlyn version=\"21\">"),
                                   QByteArray("\x01\x02garbage"), tooLarge, huge}) {
        server.Reply(DefinitionPath, Ok(body));
        messages.messages.clear();
        QString status;
        RunInteractive([&](TFAutoUpdate* window) {
            // The status is read once the transfer has ended, while the window still shows it.
            ASSERT_TRUE(WaitFor([&] { return !window->Transferring(); }));
            status = window->lStatus->text();
            window->bClose->click(); // nothing is running: no question
        });
        // The interactive check shows no message box here; the status label alone carries the
        // failure.
        EXPECT_EQ(status, QStringLiteral("Could not read update definition"));
        EXPECT_TRUE(messages.messages.empty()) << messages.Texts().join('\n').toStdString();

        const QPointer<TFAutoUpdate> window = StartSilent();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(AutoUpdateTest, AVersionThatIsNoNumberIsAClearMessage) {
    // A version that is not an integer is reported rather than compared.
    server.Reply(DefinitionPath, Ok(Definition("<meterlyn version=\"2.1 beta\"/>")));
    RunInteractive();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().caption, QStringLiteral("Update Failed"));
    EXPECT_TRUE(messages.messages.front().text.contains(QStringLiteral("not a number")));
    EXPECT_FALSE(messages.messages.front().question);

    messages.messages.clear();
    const QPointer<TFAutoUpdate> window = StartSilent();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AutoUpdateTest, AnInstallerMatchingItsDigestIsOpenedAndTheProgramEnds) {
    // Its SHA-256 goes into the mirror's digest attribute, so the downloaded bytes are checked
    // against it.
    const QByteArray installer(200000, 'D');
    ServeUpdate(installer, " sha256=\"" + Sha256Hex(installer) + "\"");
    messages.answers = {true};
    RunInteractive();
    EXPECT_EQ(messages.Texts(), QStringList{Question});
    // Requests in order: the definition, its signature, then the installer.
    EXPECT_EQ(server.requests.value(1), "GET /catalog/meterlyn.xml.sig HTTP/1.0");
    EXPECT_EQ(server.requests.value(2), "GET /dl/meterlyn_2.1_amd64.deb HTTP/1.0");
    // The installer is saved as meterlynsetup.deb in the data folder and handed to the shell, then
    // the program end hook runs once.
    EXPECT_EQ(shell.opened, QStringList{Installer()});
    EXPECT_EQ(env.ReadFile(QStringLiteral("meterlynsetup.deb")), installer);
    EXPECT_EQ(ended, 1);
}

TEST_F(AutoUpdateTest, AnUncheckedInstallerIsNotOpenedButItsFolderIs) {
    const QByteArray installer(5000, 'U');
    // Each case is answered Yes to the download and then fails at a different step after it.
    struct Case {
        const char* what;
        QByteArray digest;
        bool shellOpens;
        const char* says;
    } const cases[] = {
        {"no digest", "", true, "no SHA-256 digest"},
        {"invalid digest", " sha256=\"123\"", true, "no SHA-256 digest"},
        {"other digest", " sha256=\"" + Sha256Hex("something else") + "\"", true, "does not match"},
        {"desktop cannot open it", " sha256=\"" + Sha256Hex(installer) + "\"", false,
         "could not be opened"},
    };
    for (const Case& c : cases) {
        // Each pass serves the same installer with a different digest attribute; the shell result
        // decides whether opening succeeds.
        ServeUpdate(installer, c.digest);
        messages.messages.clear();
        messages.answers = {true};
        shell.opened.clear();
        shell.result = c.shellOpens;
        RunInteractive();
        // Two messages: the update question, then the failure.
        ASSERT_EQ(messages.messages.size(), 2u) << c.what;
        const auto& told = messages.messages.back();
        EXPECT_EQ(told.caption, QStringLiteral("Update Failed")) << c.what;
        EXPECT_EQ(told.icon, MessageIcon::Warning) << c.what;
        EXPECT_TRUE(told.text.contains(QString::fromLatin1(c.says))) << told.text.toStdString();
        if (!c.shellOpens) { // where the file is, to open it by hand
            EXPECT_TRUE(told.text.contains(Installer())) << told.text.toStdString();
        }
        EXPECT_TRUE(
            told.text.endsWith(QStringLiteral("The folder that holds it is opened instead")))
            << told.text.toStdString();
        // With a matching digest the installer is tried first and, when the shell refuses, the
        // folder follows; a failed check goes straight to the folder.
        const QStringList expected =
            c.shellOpens ? QStringList{env.DataPath()} : QStringList{Installer(), env.DataPath()};
        EXPECT_EQ(shell.opened, expected) << c.what;
        // The file stays on disk in every case, so it can be opened by hand.
        EXPECT_EQ(env.ReadFile(QStringLiteral("meterlynsetup.deb")), installer) << c.what;
        EXPECT_EQ(ended, 0) << c.what;
    }
}

// The definition names the installer and its digest, so its download is offered only when the
// publisher's signature vouches for its exact bytes. Without that the changes are shown, and
// why nothing is offered.
TEST_F(AutoUpdateTest, ADefinitionWithoutAValidSignatureOffersNoDownload) {
    // The definition names a mirror on this server, but no case may reach it.
    const QByteArray body =
        Definition("<meterlyn version=\"21\"><changes><c>One</c></changes>"
                   "<mirrors><m>http://" +
                   server.Address() + "/dl/meterlyn_2.1_amd64.deb</m></mirrors></meterlyn>");
    // A second key pair, so its signatures are well formed but do not come from the installed key.
    const UpdateSigner stranger;
    const struct {
        const char* what;
        QByteArray signature; // the reply to the signature's request
        const char* says;     // nullptr: the signature is good
    } cases[] = {
        {"no signature", "HTTP/1.0 404 Not Found\r\n\r\n", "no signature"},
        {"empty", Ok(""), "128 hexadecimal"},
        {"not hexadecimal", Ok(QByteArray(128, 'g')), "128 hexadecimal"},
        {"one byte short", Ok(signer.Sign(body).left(126)), "128 hexadecimal"},
        {"another key", Ok(stranger.Sign(body)), "does not match"},
        {"other bytes", Ok(signer.Sign(body + ' ')), "does not match"},
        {"good, in white space", Ok("\r\n  " + signer.Sign(body).toUpper() + " \n"), nullptr},
    };
    // Each case serves the same body with a different signature reply and answers any question No.
    for (const auto& c : cases) {
        server.Reply(DefinitionPath, Ok(body));
        server.Reply(DefinitionPath + ".sig", c.signature);
        messages.messages.clear();
        messages.answers = {false};
        // Counting from here lets each case check only its own requests.
        const qsizetype before = server.requests.size();
        QString status;
        QString changes;
        RunInteractive([&](TFAutoUpdate* shown) {
            const QPointer<TFAutoUpdate> window(shown);
            // Waits for the first message, question or failure, before reading the window.
            ASSERT_TRUE(WaitFor([&] { return !messages.messages.empty(); })) << c.what;
            if (!window || window->Closing())
                return; // answered No: it closed itself
            status = window->lStatus->text();
            changes =
                window->ChangesGroup->isVisible() ? window->ChangesList->toPlainText() : QString();
            window->bClose->click();
        });
        // Every case must fetch exactly the definition and the signature, never the installer.
        EXPECT_EQ(server.requests.mid(before),
                  (QList<QByteArray>{"GET /catalog/meterlyn.xml HTTP/1.0",
                                     "GET /catalog/meterlyn.xml.sig HTTP/1.0"}))
            << c.what;
        // The good signature, in upper case and wrapped in white space, still leads to the update
        // question.
        if (!c.says) {
            EXPECT_EQ(messages.Texts(), QStringList{Question}) << c.what;
            continue;
        }
        ASSERT_EQ(messages.messages.size(), 1u)
            << c.what << messages.Texts().join('\n').toStdString();
        EXPECT_EQ(messages.messages.front().caption, QStringLiteral("Update Failed")) << c.what;
        EXPECT_FALSE(messages.messages.front().question) << c.what;
        EXPECT_TRUE(messages.messages.front().text.contains(QString::fromLatin1(c.says)))
            << c.what << ": " << messages.messages.front().text.toStdString();
        // A rejected signature leaves the window open with this status and the changes still
        // shown.
        EXPECT_EQ(status, QStringLiteral("The update could not be verified")) << c.what;
        EXPECT_EQ(changes, QStringLiteral("- One")) << c.what;
    }
    // No case downloaded or opened anything.
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(Installer()));

    // A silent check shows the window with the changes, and says why nothing is offered.
    server.Reply(DefinitionPath + ".sig", "HTTP/1.0 404 Not Found\r\n\r\n");
    messages.messages.clear();
    const QPointer<TFAutoUpdate> window = StartSilent();
    // The failure comes while the window is visible; the test then closes the window itself.
    ASSERT_TRUE(WaitFor([&] { return !messages.messages.empty(); }));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->ChangesGroup->isVisible());
    EXPECT_EQ(messages.messages.front().caption, QStringLiteral("Update Failed"));
    // Clicked from inside the event loop, as a user would: the window's deletion waits for it.
    QTimer::singleShot(0, window->bClose, &QPushButton::click);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
}

TEST_F(AutoUpdateTest, NoMirrorIsAClearMessage) {
    // The only mirror entry holds white space, which counts as no location.
    ServeSigned(Definition("<meterlyn version=\"21\"><mirrors> <m> </m> </mirrors>"
                           "</meterlyn>"));
    messages.answers = {true};
    RunInteractive();
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages.back().caption, QStringLiteral("Update Failed"));
    EXPECT_TRUE(messages.messages.back().text.contains(QStringLiteral("no download location")));
    // Only the definition and the signature were requested: the Yes led to no download.
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(AutoUpdateTest, AFailedInstallerDownloadLeavesNoFile) {
    // No installer and no digest; the mirror path then gets a 404 reply.
    ServeUpdate(QByteArray(), "");
    server.Reply("/dl/meterlyn_2.1_amd64.deb", "HTTP/1.0 404 Not Found\r\n\r\n");
    messages.answers = {true};
    RunInteractive();
    // A 404 on the installer gives the same message as a 404 on the definition.
    EXPECT_EQ(messages.Texts(), (QStringList{Question, NotFound}));
    EXPECT_FALSE(QFile::exists(Installer()));
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(AutoUpdateTest, CloseDuringTheDownloadAsksAndNoKeepsItRunning) {
    const QByteArray installer(1000, 'S');
    // The installer is not served yet; the test sends it in parts over the open connection.
    ServeUpdate(QByteArray(), " sha256=\"" + Sha256Hex(installer) + "\"");
    const QByteArray path = "/dl/meterlyn_2.1_amd64.deb";
    messages.answers = {true};
    const QPointer<TFAutoUpdate> window = StartSilent();
    // Three requests: definition, signature and installer; the installer's connection waits for
    // Send.
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 3; }));
    server.Send(path, "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + installer.left(250));
    // 250 of the 1000 promised bytes gives 25 on the progress bar.
    ASSERT_TRUE(WaitFor([&] { return window && window->pDownloaded->value() == 25; }));
    EXPECT_EQ(window->lStatus->text(), QStringLiteral("Downloading update.. 25%"));

    messages.answers = {false};
    // Clicking Close during the transfer asks first; the scripted No keeps the window and the
    // transfer going.
    window->bClose->click();
    EXPECT_EQ(messages.Texts().last(), CancelQuestion);
    EXPECT_EQ(messages.messages.back().icon, MessageIcon::Question);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Transferring());

    // The rest completes the 1000 bytes, whose digest matches, so the installer is opened and the
    // program ends.
    server.Send(path, installer.mid(250));
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(shell.opened, QStringList{Installer()});
    EXPECT_EQ(ended, 1);
}

TEST_F(AutoUpdateTest, CloseDuringTheDownloadWithYesCancelsIt) {
    const QByteArray installer(1000, 'S');
    ServeUpdate(QByteArray(), " sha256=\"" + Sha256Hex(installer) + "\"");
    const QByteArray path = "/dl/meterlyn_2.1_amd64.deb";
    messages.answers = {true};
    const QPointer<TFAutoUpdate> window = StartSilent();
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 3; }));
    server.Send(path, "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + installer.left(100));
    // 100 of 1000 bytes: 10 percent.
    ASSERT_TRUE(WaitFor([&] { return window && window->pDownloaded->value() == 10; }));

    // Clicked from inside the event loop, as a user would: the window's deletion waits for it.
    messages.answers = {true};
    QTimer::singleShot(0, window->bClose, &QPushButton::click);
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(messages.Texts().last(), CancelQuestion);
    // Any message after this count would come from the cancelled transfer.
    const size_t told = messages.messages.size();

    // The download has hung up: the rest of the transfer can reach nobody.
    ASSERT_TRUE(WaitFor([&] { return server.HungUp(path); }));
    server.Send(path, installer.mid(100));
    server.Close(path);
    // One pass of events, so that anything the late bytes could trigger has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.messages.size(), told);
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(Installer()));
    // No partial installer under any meterlynsetup name remains either.
    EXPECT_TRUE(QDir(env.DataPath()).entryList({"meterlynsetup*"}, QDir::Files).isEmpty());
    EXPECT_EQ(ended, 0);
}

TEST_F(AutoUpdateTest, TheProgramEndingClosesTheWindowWithoutAsking) {
    // The digest is of other bytes, but the download is stopped before it could be checked.
    ServeUpdate(QByteArray(), " sha256=\"" + Sha256Hex("x") + "\"");
    const QByteArray path = "/dl/meterlyn_2.1_amd64.deb";
    messages.answers = {true};
    const QPointer<TFAutoUpdate> window = StartSilent();
    ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 3; }));
    server.Send(path, "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(10, 'x'));
    // 10 of 1000 bytes: 1 percent.
    ASSERT_TRUE(WaitFor([&] { return window && window->pDownloaded->value() == 1; }));
    messages.answers = {false}; // a question would keep the program from ending

    // What quitting does first: a window that refused would stop the program from ending.
    QApplication::closeAllWindows();
    // Only the earlier update question was asked; closing did not ask to cancel.
    EXPECT_EQ(messages.Texts(), QStringList{Question});
    ASSERT_TRUE(window);
    // The window still exists but is marked as closing, hidden and no longer transferring, and no
    // installer file is left.
    EXPECT_TRUE(window->Closing());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Transferring());
    EXPECT_FALSE(QFile::exists(Installer()));
}

TEST_F(AutoUpdateTest, AStalledInstallerDownloadFailsAfterTheTimeOut) {
    ServeUpdate(QByteArray(), " sha256=\"" + Sha256Hex("x") + "\"");
    // The installer is asked for and never answered.
    DriveClockOnceStalled([&] { return server.requests.size() == 3; });
    messages.answers = {true};
    RunInteractive();
    // After the stall time-out the installer download reports the same no-response message as a
    // silent definition server.
    EXPECT_EQ(messages.Texts(), (QStringList{Question, NoResponse}));
    EXPECT_FALSE(QFile::exists(Installer()));
}

TEST_F(AutoUpdateTest, LeftoverInstallersAreDeletedWhenTheWindowIsCreated) {
    // Leftovers under three meterlynsetup names, one with a suffix after the extension, beside an
    // unrelated file that must stay.
    for (const char* name :
         {"meterlynsetup.exe", "meterlynsetup.deb", "meterlynsetup.AppImage.x1Y2z3"})
        env.WriteFile(QString::fromLatin1(name), "old");
    env.WriteFile(QStringLiteral("keep.deb"), "mine");
    server.Reply(DefinitionPath, Ok(Definition("<meterlyn version=\"20\"/>")));
    const QPointer<TFAutoUpdate> window = StartSilent();
    // Checked right after the start: the cleanup happens when the window is made, before any
    // reply.
    EXPECT_EQ(QDir(env.DataPath()).entryList({"meterlynsetup*"}, QDir::Files), QStringList());
    EXPECT_EQ(env.ReadFile(QStringLiteral("keep.deb")), "mine");
    // The check then ends on its own, the version not being newer.
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
}

TEST_F(AutoUpdateTest, AStartThatCannotWriteTheDefinitionSaysSo) {
    // A folder at the definition's path makes writing the definition fail.
    ASSERT_TRUE(QDir().mkpath(env.DataPath() + QStringLiteral("meterlyn.xml")));
    QString status;
    RunInteractive([&](TFAutoUpdate* window) {
        status = window->lStatus->text();
        window->bClose->click();
    });
    EXPECT_EQ(status, QStringLiteral("File access error"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.Texts().front(),
              QStringLiteral("Update Failed: An error occurred when trying to initialise the "
                             "update check. Please ensure you are running with the correct "
                             "administrator privelages"));
    // The check stops before asking the server anything.
    EXPECT_TRUE(server.requests.isEmpty());

    messages.messages.clear();
    // Silent checks stay quiet about this failure too.
    const QPointer<TFAutoUpdate> window = StartSilent();
    ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AutoUpdateTest, TheDisplayWindowChecksAtCreationAndFromItsMenu) {
    server.Reply(DefinitionPath, Ok(Definition("<meterlyn version=\"20\"/>")));
    {
        // The first display starts a silent check as it is made.
        TDisplay display(TProgramObjects{nullptr, env.Settings()});
        ASSERT_TRUE(WaitFor([&] { return server.requests.size() == 1; }));
        ASSERT_TRUE(WaitFor([&] { return UpdateWindow() == nullptr; }));
        EXPECT_TRUE(messages.messages.empty()); // silent
    }
    // With autocheck off the second display makes no request until its menu action runs, so the
    // count reaches 2 only through the trigger.
    EXPECT_TRUE(env.Settings()->Write(Setting::autocheck, false));
    TDisplay display(TProgramObjects{nullptr, env.Settings()});
    QAction* find = display.PopupMenu()->findChild<QAction*>(QStringLiteral("mFindUpdates"));
    ASSERT_NE(find, nullptr);
    // After 10 s this hides any update window still open.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (TFAutoUpdate* window = UpdateWindow())
            window->hide();
    });
    guard.start(10000);
    find->trigger(); // modal until the check ends
    EXPECT_EQ(messages.Texts(), QStringList{NoUpdates});
    EXPECT_EQ(server.requests.size(), 2);
}
