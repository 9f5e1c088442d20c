#include "ui/MessageBoxes.h"

#include <QDebug>
#include <QMessageBox>

namespace {
QMessageBox::Icon ToIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void TMessageBoxes::Show(const QString& caption, const QString& text, MessageIcon icon) {
    QMessageBox box(ToIcon(icon), caption, text, QMessageBox::Ok);
    // In the program's log too: a box on a screen nobody watches still says what happened.
    qInfo().noquote() << QStringLiteral("Message: %1: %2").arg(caption, text);
    box.exec();
}

bool TMessageBoxes::Ask(const QString& caption, const QString& text, MessageIcon icon) {
    QMessageBox box(ToIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No);
    qInfo().noquote() << QStringLiteral("Question: %1: %2").arg(caption, text);
    const bool yes = box.exec() == QMessageBox::Yes;
    qInfo().noquote() << QStringLiteral("Answer: %1").arg(yes ? "Yes" : "No");
    return yes;
}
