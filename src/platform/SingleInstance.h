#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

// Keeps the program to one running instance per user and data folder. A second start finds
// the running one through a local socket, hands over its argument and waits until it has been
// handled. The socket lives where only the user can make one ($XDG_RUNTIME_DIR, else the data
// folder), and both sides check that the other runs as the same user.
class TSingleInstance final : public QObject {
    Q_OBJECT
public:
    // The socket's path for this data folder (LocalSocketName). Empty when there is no private
    // place for it: the program then runs without a single instance.
    static QString Name(const QString& dataFolder);

    enum class THandOver {
        NoInstance, // nothing answers: this start is the first
        HandedOver, // the running instance took the argument (and has handled it)
        Failed,     // something answered but did not take it; `problem` says what
    };
    // Second-start side. An argument is sent to the running instance, which says at once that
    // it took it (within `answerTimeoutMs`) and again when it has handled it, however long the
    // user takes to answer its questions.
    static THandOver HandOver(const QString& name, const QString& argument, QString* problem,
                              int answerTimeoutMs = 10000);

    explicit TSingleInstance(QString name);
    ~TSingleInstance() override;

    // Starts answering second starts. False when the socket could not be made.
    bool Listen();

    // Called with each handed-over argument; the second start waits until it returns.
    std::function<void(const QString&)> OnArgument;

private:
    void Accept();

    QString name_;
    QLocalServer server_;
};
