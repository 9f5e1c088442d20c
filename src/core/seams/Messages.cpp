/*
 * Holds the installed message shower, or a fallback that logs messages and answers every question
 * No, together with a queue of messages shown later from the event loop. PostMessage appends to
 * the queue and schedules at most one queued delivery at a time. DeliverPostedMessages clears that
 * mark and shows the queue through whatever Messages() returns at that moment.
 */
#include "seams/Messages.h"

#include <QCoreApplication>
#include <QDebug>
#include <deque>

namespace {
class LogMessages final : public IMessages {
public:
    void Show(const QString& caption, const QString& text, MessageIcon) override {
        qWarning().noquote() << caption + QStringLiteral(": ") + text;
    }
    bool Ask(const QString& caption, const QString& text, MessageIcon) override {
        qWarning().noquote() << caption + QStringLiteral(": ") + text + QStringLiteral(" [No]");
        return false;
    }
};

struct Posted {
    QString caption;
    QString text;
    MessageIcon icon;
};

LogMessages fallback;
IMessages* installed = nullptr;
std::deque<Posted> posted;
// Set while a delivery call waits in the event loop, so a burst of posts queues one call rather
// than one per message.
bool deliveryQueued = false;
} // namespace

IMessages& Messages() {
    return installed ? *installed : fallback;
}
void SetMessages(IMessages* messages) {
    installed = messages;
}

void PostMessage(const QString& caption, const QString& text, MessageIcon icon) {
    posted.push_back({caption, text, icon});
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        // Without an event loop nothing can re-enter: tell at once.
        DeliverPostedMessages();
        return;
    }
    if (!deliveryQueued) {
        deliveryQueued = true;
        QMetaObject::invokeMethod(
            app, [] { DeliverPostedMessages(); }, Qt::QueuedConnection);
    }
}

void DeliverPostedMessages() {
    // Cleared first, so that a message posted while a box is open queues a fresh delivery instead
    // of relying on this one.
    deliveryQueued = false;
    // A box shown here may let more messages be posted; they wait for their own turn.
    std::deque<Posted> now;
    now.swap(posted);
    for (const Posted& message : now)
        Messages().Show(message.caption, message.text, message.icon);
}

void DiscardPostedMessages() {
    // A delivery that is already queued then finds nothing to show.
    posted.clear();
}
