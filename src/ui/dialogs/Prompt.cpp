/*
 * Builds a fixed-size modal text prompt: a question icon, a prompt label, a line edit limited to
 * 255 characters, an OK button that accepts and a Cancel button that rejects. PromptForText fills
 * in the caption, the prompt and the proposed text, runs the dialog modally over the main window
 * and returns the edited text only when OK is pressed.
 */
#include "ui/dialogs/Prompt.h"

#include "ui/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TFPrompt::TFPrompt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FPrompt"));
    setFixedSize(276, 110);

    lIcon = new QLabel(this);
    lIcon->setObjectName(QStringLiteral("lIcon"));
    lIcon->setGeometry(8, 8, 32, 32);
    lIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    lPrompt = new QLabel(this);
    lPrompt->setObjectName(QStringLiteral("lPrompt"));
    lPrompt->setGeometry(48, 8, 220, 16);

    eValue = new QLineEdit(this);
    eValue->setObjectName(QStringLiteral("eValue"));
    // A proposed text longer than 255 characters is cut to that length when it is set.
    eValue->setMaxLength(255);
    eValue->setGeometry(48, 30, 220, 22);

    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bOK->setGeometry(112, 76, 75, 25);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);

    bCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setGeometry(193, 76, 75, 25);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFPrompt::showEvent(QShowEvent* event) {
    // Centring happens after the base class has handled the event, once the dialog's frame size is
    // known.
    QDialog::showEvent(event);
    // Once shown its frame is known: centred on the program's main window.
    CentreWindow(*this, MainWindow());
}

QString PromptForText(const QString& prompt, const QString& caption, const QString& proposed) {
    // Over the program's main window, centred on it.
    TFPrompt dialog(MainWindow());
    dialog.setWindowTitle(caption);
    dialog.lPrompt->setText(prompt);
    dialog.eValue->setText(proposed);
    // Selecting the whole proposal lets typing replace it at once.
    dialog.eValue->selectAll();
    // The dialog lives on the stack. Cancel or Escape falls through to an empty QString.
    if (dialog.exec() == QDialog::Accepted)
        return dialog.eValue->text();
    return QString();
}
