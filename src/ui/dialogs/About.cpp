/*
 * Builds a fixed-size about dialog with every widget placed at absolute coordinates: the logo, the
 * title, a version line, a short description and an OK button that accepts. The version text is
 * filled in by FormCreate once the labels exist. Each time the dialog is shown it is centred on
 * the screen.
 */
#include "ui/dialogs/About.h"

#include "ui/MainWindow.h"
#include "ui/dialogs/Icons.h"

#include <QLabel>
#include <QPushButton>

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(328, 288);
    // Closing only hides the dialog and never deletes it, so it lives until its parent or owner
    // destroys it and can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("iLogo"));
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    picture->setGeometry(16, 16, 48, 48);

    lTitle = new QLabel(QStringLiteral("Meterlyn 2"), this);
    lTitle->setObjectName(QStringLiteral("lTitle"));
    QFont titleFont(QStringLiteral("Tahoma"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    lTitle->setFont(titleFont);
    lTitle->setGeometry(80, 20, 232, 20);

    lVersion = new QLabel(this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    lVersion->setGeometry(80, 44, 232, 18);

    auto* lCopy = new QLabel(QStringLiteral("A network traffic meter for the desktop.\n"
                                            "Themes, usage logs and live rates."),
                             this);
    lCopy->setObjectName(QStringLiteral("lDescription"));
    lCopy->setGeometry(80, 72, 232, 60);
    lCopy->setWordWrap(true);

    bClose = new QPushButton(QStringLiteral("&OK"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setDefault(true);
    bClose->setGeometry(240, 250, 75, 25);
    connect(bClose, &QPushButton::clicked, this, &TAbout::bCloseClick);

    // FormCreate must run last because it writes into lVersion, which exists only from here on;
    // with UpdateLevel 20 the line reads "Application release 20".
    FormCreate();
}

void TAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreWindow(*this, nullptr); // on the screen, whoever owns it
}

void TAbout::FormCreate() {
    lVersion->setText(QStringLiteral("Application release %1").arg(UpdateLevel));
}

void TAbout::bCloseClick() {
    accept();
}
