#pragma once

#include "ui/MessageBoxes.h"
#include "ui/dialogs/Prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Acts on the text prompt once it is shown modally.
inline void WhenPromptShows(std::function<void(TFPrompt*)> action) {
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* prompt = qobject_cast<TFPrompt*>(w); prompt && prompt->isVisible()) {
                action(prompt);
                return;
            }
        ADD_FAILURE() << "no prompt shown";
    });
}

// Answers the prompt with a text and OK, or with Cancel when `text` is null.
inline void AnswerPrompt(const QString& text, bool ok = true) {
    WhenPromptShows([text, ok](TFPrompt* prompt) {
        prompt->eValue->setText(text);
        (ok ? prompt->bOK : prompt->bCancel)->click();
    });
}

// The program's real message boxes in place of the recording ones while it lives.
class RealBoxes {
public:
    RealBoxes() { SetMessages(&boxes_); }
    ~RealBoxes() { SetMessages(previous_); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

private:
    IMessages* previous_ = &Messages();
    TMessageBoxes boxes_;
};

// What a message box was like once it was shown; it is then answered with its first button.
struct TShownBox {
    bool shown = false;
    QWidget* owner = nullptr;
    QRect frame;
};

inline void WhenBoxShows(TShownBox& seen) {
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                seen = {true, box->parentWidget(), box->frameGeometry()};
                box->buttons().constFirst()->click();
                return;
            }
        ADD_FAILURE() << "no message box shown";
    });
}
