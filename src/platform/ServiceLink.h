#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The logging service's socket, per user and data folder, in the same private place as the
// single-instance socket. A window program asks the service on it to hand the usage logs over
// and keeps the connection open for its whole run: the service takes the logs back once that
// connection is gone, which the system tells it however the window ends.
class TServiceLink final : public QObject {
    Q_OBJECT
public:
    // Empty when there is no private place for a socket (then no hand-over is possible).
    static QString Name(const QString& dataFolder);

    // --- The service's side.
    explicit TServiceLink(QString name);
    ~TServiceLink() override;

    enum class TListen {
        Listening,
        AlreadyRunning, // another service of this user answers at the name
        Failed,         // the socket could not be made
    };
    TListen Listen();
    // Called when a window asks for the logs; the window is told they are free when it returns.
    std::function<void()> OnHandOver;
    // Called when the last window that took the logs has gone.
    std::function<void()> OnWindowGone;
    // Whether a window that took the logs is still connected.
    bool WindowPresent() const { return !windows_.empty(); }

    // --- The window's side.
    enum class TAsk {
        NoService,  // nothing answers
        HandedOver, // the service let the logs go; `link` holds the connection to keep
        Failed,     // something answered but did not let them go; `problem` says what
    };
    static TAsk AskHandOver(const QString& name, std::unique_ptr<QLocalSocket>& link,
                            QString* problem, int timeoutMs = 10000);

private:
    void Accept();
    void Gone(QLocalSocket* socket);

    QString name_;
    QLocalServer server_;
    std::vector<QLocalSocket*> windows_; // children of the server; not owned here
};
