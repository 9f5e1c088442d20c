/*
 * Shows modal message boxes and yes/no questions, each parented to the window BoxOwner picks. Each
 * TBoxOwner pushes its widget onto a shared list and takes it off when it ends. The newest visible
 * entry wins, then the active modal widget, then the main window. Each box's text goes to the log,
 * and for questions the answer does too.
 */
#include "ui/MessageBoxes.h"

#include "ui/MainWindow.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {
// Newest last. Entries become null when their widget is destroyed, and BoxOwner passes over them.
std::vector<QPointer<QWidget>> owners;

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
    // Reached only for a value outside the listed ones.
    return QMessageBox::NoIcon;
}
} // namespace

TBoxOwner::TBoxOwner(QWidget& owner) : owner_(&owner) {
    owners.emplace_back(&owner);
}

TBoxOwner::~TBoxOwner() {
    // Searches from the newest end so that, with one widget registered twice, the latest
    // registration is the one removed. std::next(mine).base() is the forward iterator at that same
    // element.
    const auto mine = std::find(owners.rbegin(), owners.rend(), owner_);
    if (mine != owners.rend())
        owners.erase(std::next(mine).base());
}

QWidget* BoxOwner() {
    for (auto owner = owners.rbegin(); owner != owners.rend(); ++owner)
        if (*owner && (*owner)->isVisible())
            return owner->data();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return MainWindow();
}

void TMessageBoxes::Show(const QString& caption, const QString& text, MessageIcon icon) {
    QMessageBox box(ToIcon(icon), caption, text, QMessageBox::Ok, BoxOwner());
    // In the program's log too: a box on a screen nobody watches still says what happened.
    qInfo().noquote() << QStringLiteral("Message: %1: %2").arg(caption, text);
    box.exec();
}

bool TMessageBoxes::Ask(const QString& caption, const QString& text, MessageIcon icon) {
    QMessageBox box(ToIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, BoxOwner());
    qInfo().noquote() << QStringLiteral("Question: %1: %2").arg(caption, text);
    // exec blocks in its own event loop until the box is closed; closing it any other way than Yes
    // counts as No.
    const bool yes = box.exec() == QMessageBox::Yes;
    qInfo().noquote() << QStringLiteral("Answer: %1").arg(yes ? "Yes" : "No");
    return yes;
}
