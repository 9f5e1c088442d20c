#pragma once

#include <QString>

enum class MessageIcon { Information, Warning, Error, Question };

// Message boxes and Yes/No questions shown to the user. The window layer installs the real
// one; until then messages go to the log and questions are answered No.
class IMessages {
public:
    virtual ~IMessages() = default;
    virtual void Show(const QString& caption, const QString& text, MessageIcon icon) = 0;
    // True only when the user answers Yes.
    virtual bool Ask(const QString& caption, const QString& text, MessageIcon icon) = 0;
};

IMessages& Messages();
// nullptr restores the logging fallback.
void SetMessages(IMessages* messages);

// Tells the user after the current step has ended. A message box runs an event loop of its
// own, in which the sampler and the theme go on working; code in the middle of a data operation
// posts its message instead, so nothing re-enters it while the box is open.
void PostMessage(const QString& caption, const QString& text, MessageIcon icon);
// Shows every posted message now, in posting order (the event loop does this by itself).
void DeliverPostedMessages();
// Forgets posted messages without showing them (the program is ending).
void DiscardPostedMessages();
