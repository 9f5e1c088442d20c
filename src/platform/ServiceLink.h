#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSocketNotifier;

// The logging service's socket, per user and data folder, in the same private place as the
// single-instance socket. A window program asks the service on it to hand the usage logs over
// and keeps the connection open for its whole run: the service takes the logs back once that
// connection is gone, which the system tells it however the window ends.
//
// A plain Unix stream socket watched by the event loop: the service links QtCore alone, and Qt
// Network with its Kerberos and proxy libraries would be most of its memory.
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
    bool WindowPresent() const;

    // --- The window's side.
    // The window's end of the connection, closed when this goes.
    class TConnection {
    public:
        TConnection() = default;
        explicit TConnection(int descriptor) : descriptor_(descriptor) {}
        ~TConnection();
        TConnection(TConnection&& other) noexcept;
        TConnection& operator=(TConnection&& other) noexcept;
        TConnection(const TConnection&) = delete;
        TConnection& operator=(const TConnection&) = delete;
        explicit operator bool() const { return descriptor_ >= 0; }
        int Descriptor() const { return descriptor_; }
        void Close();
        // Gives the descriptor up without closing it.
        int Release() { return std::exchange(descriptor_, -1); }

    private:
        int descriptor_ = -1;
    };
    enum class TAsk {
        NoService,  // nothing answers
        HandedOver, // the service let the logs go; `link` holds the connection to keep
        Failed,     // something answered but did not let them go; `problem` says what
    };
    static TAsk AskHandOver(const QString& name, TConnection& link, QString* problem,
                            int timeoutMs = 10000);

private:
    struct TPeer;
    void Accept();
    void Read(TPeer* peer);
    void Gone(TPeer* peer);

    QString name_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> accepting_;
    std::vector<std::unique_ptr<TPeer>> peers_;
};
