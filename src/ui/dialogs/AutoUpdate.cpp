/*
 * Runs the update check as a chain of transfers through one THTTPGet: first the update definition,
 * then its signature, then the installer from a randomly chosen mirror. Each stage swaps the
 * OnComplete, OnFail and OnProgress callbacks and then calls StartTransfer, which records a byte
 * bound and arms a watchdog that fails a transfer after stallTimeout milliseconds without a new
 * byte. The definition's bytes are kept so the signature can be checked against them. Only a valid
 * signature leads to the download question, and only an installer whose SHA-256 digest matches is
 * opened, after which the program ends.
 */
#include "ui/dialogs/AutoUpdate.h"

#include "config/DataFolder.h"
#include "config/Product.h"
#include "seams/Clock.h"
#include "seams/Messages.h"
#include "seams/ProgramEnd.h"
#include "seams/Shell.h"
#include "ui/MainWindow.h"
#include "updates/UpdateFiles.h"
#include "updates/UpdateSignature.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <algorithm>
#include <exception>

namespace {

constexpr int ClientWidth = 299;
constexpr int ClientHeight = 90;
constexpr int GrownClientHeight = 290;
// An installer is a few megabytes; a mirror that sends more than this is not sending one.
constexpr qint64 MaxInstallerSize = qint64(1) << 30;

// This value is shared by every update window in the process; the default of 30000 ms is 30
// seconds.
int stallTimeout = 30000;

const QString FailedCaption = QStringLiteral("Update Failed");
const QString MissingSignature =
    QStringLiteral("The update server gives no signature for the update definition, so the new "
                   "version cannot be checked and is not offered for download.");
const QString MalformedSignature =
    QStringLiteral("The signature of the update definition is not 128 hexadecimal characters, "
                   "so the new version cannot be checked and is not offered for download.");
// 128 hexadecimal characters and some white space; anything much longer is no signature.
constexpr qint64 MaxSignatureFileSize = 1024;

QString ProductName() {
    return QString::fromLatin1(kApplicationTitle);
}

// Removes a symbolic link at a download target, so the download replaces the link instead of
// writing to whatever it points at.
void DropLink(const QString& path) {
    // isSymLink reports on the link itself and does not follow it, so a regular file at the path
    // is left in place.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
}

} // namespace

void TFAutoUpdate::SetStallTimeout(int milliseconds) {
    // A zero or negative value becomes 1 ms, so the stall comparison in Watch always has a
    // positive bound; SetStallTimeout(0) stores 1.
    stallTimeout = std::max(1, milliseconds);
}

int TFAutoUpdate::StallTimeout() {
    return stallTimeout;
}

TFAutoUpdate::TFAutoUpdate(bool silent, TUpdateHost host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), silent_(silent),
      host_(std::move(host)) {
    setObjectName(QStringLiteral("FAutoUpdate"));
    // close() then schedules deletion, which is why callers hold the window in a QPointer and also
    // test Closing().
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with a transfer running: it stops, and its unfinished file goes.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { http_.Cancel(); });
    setWindowTitle(QStringLiteral("Auto-Update"));
    setFixedSize(ClientWidth, ClientHeight);

    lStatus = new QLabel(this);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lStatus->setAlignment(Qt::AlignCenter);
    lStatus->setGeometry(8, 10, ClientWidth - 16, 16);

    pDownloaded = new QProgressBar(this);
    pDownloaded->setObjectName(QStringLiteral("pDownloaded"));
    pDownloaded->setRange(0, 100);
    pDownloaded->setValue(0);
    pDownloaded->setTextVisible(false);
    pDownloaded->setGeometry(8, 32, ClientWidth - 16, 16);

    ChangesGroup = new QGroupBox(QStringLiteral("Changes"), this);
    ChangesGroup->setObjectName(QStringLiteral("ChangesGroup"));
    // The group is sized for the grown height, 290 - 56 - 40 = 194 pixels tall, so it fits above
    // the close button once Grow(GrownClientHeight) runs; it stays hidden until then.
    ChangesGroup->setGeometry(8, 56, ClientWidth - 16, GrownClientHeight - 56 - 40);
    ChangesGroup->hide();

    ChangesList = new QPlainTextEdit(ChangesGroup);
    ChangesList->setObjectName(QStringLiteral("ChangesList"));
    ChangesList->setReadOnly(true);
    ChangesList->setFrameShape(QFrame::NoFrame);
    ChangesList->setLineWrapMode(QPlainTextEdit::NoWrap);
    ChangesList->setGeometry(8, 20, ChangesGroup->width() - 16, ChangesGroup->height() - 28);

    bClose = new QPushButton(QStringLiteral("&Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setDefault(true);
    connect(bClose, &QPushButton::clicked, this, &TFAutoUpdate::bCloseClick);
    // The window starts compact: at a height of 90, Grow puts the button at x = (299 - 75) / 2 =
    // 112 and y = 57.
    Grow(ClientHeight);

    // Centred on the screen.
    CentreWindow(*this, nullptr);

    watchdog_.setObjectName(QStringLiteral("Watchdog"));
    connect(&watchdog_, &QTimer::timeout, this, &TFAutoUpdate::Watch);

    DeleteInstallers();
    FormCreate();
}

TFAutoUpdate::~TFAutoUpdate() {
    http_.Cancel();
}

void TFAutoUpdate::FormCreate() {
    lStatus->setText(QStringLiteral("Requesting latest version information.."));
    // The callbacks are set before StartTransfer, so the first event of the definition transfer
    // already reaches the definition handlers.
    http_.OnComplete = [this](THTTPGet*) { OnDefinitionDownload(); };
    http_.OnFail = [this](THTTPGet*, int code) { OnDownloadFail(code); };
    // Only a watch on the size: a definition has no progress to show.
    http_.OnProgress = [this](THTTPGet*) { OnDefinitionProgress(); };

    try {
        DropLink(DefinitionFile());
        // The bound adds room for a full response header on top of the largest accepted
        // definition.
        StartTransfer(DefinitionUrl(host_), DefinitionFile(), host_.Port,
                      MaxDefinitionSize + THTTPResponseParser::MaxHeaderSize);
    } catch (const std::exception&) {
        StartFailed();
    }
}

void TFAutoUpdate::StartFailed() {
    EndTransfer();
    if (silent_) {
        // A hidden window nobody can close would stay for the whole run.
        CloseWindow();
        return;
    }
    lStatus->setText(QStringLiteral("File access error"));
    Messages().Show(FailedCaption,
                    QStringLiteral("An error occurred when trying to initialise the update check. "
                                   "Please ensure you are running with the correct administrator "
                                   "privelages"),
                    MessageIcon::Warning);
}

void TFAutoUpdate::StartTransfer(const QString& url, const QString& file, quint16 port,
                                 qint64 limit) {
    limit_ = limit;
    // -1 never equals a byte count, so the first Watch tick always counts as progress and restarts
    // the stall clock.
    lastReceived_ = -1;
    lastByteTick_ = TickCount();
    transferring_ = true;
    // The interval is a tenth of the stall timeout, clamped to between 5 and 250 ms: 30000 gives
    // 250 ms, and 20 gives 5 ms.
    watchdog_.start(std::clamp(stallTimeout / 10, 5, 250));
    // The download starts only after all state is set, so callbacks raised by it see transferring_
    // true and the new limit.
    http_.Download(url, file, port);
}

void TFAutoUpdate::EndTransfer() {
    transferring_ = false;
    watchdog_.stop();
}

bool TFAutoUpdate::OverLimit() const {
    // The comparison is strict, so a transfer of exactly limit_ bytes still passes.
    return http_.BytesReceived() > limit_;
}

void TFAutoUpdate::Watch() {
    // A tick can arrive after EndTransfer; it only stops the timer.
    if (!transferring_) {
        watchdog_.stop();
        return;
    }
    const qint64 received = http_.BytesReceived();
    if (received != lastReceived_) {
        lastReceived_ = received;
        lastByteTick_ = TickCount();
    }
    // The transfer keeps its chance while less than stallTimeout has passed since the byte count
    // last changed.
    if (TickCount() - lastByteTick_ < stallTimeout)
        return;
    // No event of the dropped transfer follows; the failure is reported here instead.
    http_.Cancel();
    // signature_ chooses the report: a stall during the signature stage goes through Unverified,
    // while any other stage closes through OnDownloadFail. Code 0 never selects the 404 wording.
    if (signature_)
        OnSignatureFail(0);
    else
        OnDownloadFail(0);
}

void TFAutoUpdate::OnDefinitionProgress() {
    // The definition has no progress to show, so this handler only enforces the size bound.
    if (!OverLimit())
        return;
    http_.Cancel();
    DefinitionUnreadable();
}

void TFAutoUpdate::DefinitionUnreadable() {
    EndTransfer();
    if (silent_) {
        CloseWindow();
        return;
    }
    lStatus->setText(QStringLiteral("Could not read update definition"));
}

void TFAutoUpdate::OnDefinitionDownload() {
    EndTransfer();
    lStatus->setText(QStringLiteral("Comparing versions.."));
    const TUpdateDefinition definition = ReadUpdateDefinition(DefinitionFile());
    // Only Read continues. An unreadable definition leaves an interactive window open with its
    // status, whereas a version that is not a number closes the window in both modes.
    switch (definition.Status) {
    case TDefinitionStatus::Read:
        break;
    case TDefinitionStatus::Unreadable:
        DefinitionUnreadable();
        return;
    case TDefinitionStatus::VersionNotANumber:
        if (!silent_)
            Messages().Show(FailedCaption,
                            QStringLiteral("The version information on the update server is not "
                                           "a number, so no update can be offered. Please try "
                                           "again later"),
                            MessageIcon::Warning);
        CloseWindow();
        return;
    }

    // An interactive check says that nothing is newer; a silent one closes without a word.
    if (!definition.Newer()) {
        if (!silent_)
            Messages().Show(QStringLiteral("No Updates"),
                            QStringLiteral("No new updates to ") + ProductName() +
                                QStringLiteral(" are available at this time"),
                            MessageIcon::Information);
        CloseWindow();
        return;
    }

    // The window grows to make room for the list, each change becomes a "- " line, and the cursor
    // returns to the top so the first change is in view.
    Grow(GrownClientHeight);
    for (const QString& change : definition.Changes)
        ChangesList->appendPlainText(QStringLiteral("- ") + change);
    ChangesList->moveCursor(QTextCursor::Start);
    ChangesGroup->show();
    // This is the only place where a silent window becomes visible, because it is reached only
    // when a newer release exists.
    if (silent_)
        show();

    // The download is offered only once the publisher's signature vouches for these bytes.
    definition_ = definition;
    QFile file(DefinitionFile());
    definitionBytes_ = file.open(QIODevice::ReadOnly) ? file.read(MaxDefinitionSize) : QByteArray();
    StartSignatureDownload();
}

void TFAutoUpdate::StartSignatureDownload() {
    lStatus->setText(QStringLiteral("Checking the signature.."));
    // The definition's connection may still be open; it has served its purpose.
    http_.Cancel();
    http_.OnComplete = [this](THTTPGet*) { OnSignatureDownload(); };
    http_.OnFail = [this](THTTPGet*, int code) { OnSignatureFail(code); };
    // A signature larger than its bound is reported as malformed, not as a failed fetch.
    http_.OnProgress = [this](THTTPGet*) {
        if (!OverLimit())
            return;
        http_.Cancel();
        Unverified(MalformedSignature);
    };
    // The flag is set before the transfer starts, so a stall in this stage goes to
    // OnSignatureFail.
    signature_ = true;
    try {
        DropLink(SignatureFile());
        StartTransfer(DefinitionUrl(host_) + QStringLiteral(".sig"), SignatureFile(), host_.Port,
                      MaxSignatureFileSize + THTTPResponseParser::MaxHeaderSize);
    } catch (const std::exception&) {
        Unverified(QStringLiteral("The signature of the update definition could not be stored, "
                                  "so the new version cannot be checked and is not offered for "
                                  "download."));
    }
}

void TFAutoUpdate::OnSignatureFail(int code) {
    // A 404 reply means the server has no signature; any other code, including the 0 that Watch
    // passes for a stall, is reported as a failed fetch.
    Unverified(code == 404 ? MissingSignature
                           : QStringLiteral("The signature of the update definition could not be "
                                            "fetched, so the new version cannot be checked and "
                                            "is not offered for download."));
}

void TFAutoUpdate::OnSignatureDownload() {
    EndTransfer();
    QFile file(SignatureFile());
    // At most MaxSignatureFileSize bytes are read, and a file that cannot be opened gives empty
    // text.
    const QByteArray text =
        file.open(QIODevice::ReadOnly) ? file.read(MaxSignatureFileSize) : QByteArray();
    switch (CheckUpdateSignature(definitionBytes_, text)) {
    case TSignatureCheck::Valid:
        break;
    case TSignatureCheck::Malformed:
        Unverified(MalformedSignature);
        return;
    case TSignatureCheck::Mismatch:
        Unverified(QStringLiteral("The update definition does not match the publisher's "
                                  "signature: it may have been changed on its way. The new "
                                  "version is not offered for download."));
        return;
    }
    // Clearing the flag makes a stall of the later installer download fail through OnDownloadFail.
    signature_ = false;
    lStatus->setText(QStringLiteral("Comparing versions.."));
    AskForDownload();
}

void TFAutoUpdate::Unverified(const QString& reason) {
    EndTransfer();
    // Unverified does not close the window, so a silent check, already shown at this stage, waits
    // for the user.
    signature_ = false;
    // The changes stay in view; only the download is not offered. The user closes the window.
    lStatus->setText(QStringLiteral("The update could not be verified"));
    Messages().Show(FailedCaption, reason, MessageIcon::Warning);
}

void TFAutoUpdate::AskForDownload() {
    // The definition is copied before the modal question, because the event loop runs while it is
    // open and may delete the window. self detects that deletion, and closing_ detects a close
    // that is still pending.
    const TUpdateDefinition definition = definition_;
    const QPointer<TFAutoUpdate> self(this);
    const bool yes = Messages().Ask(QStringLiteral("Update Available"),
                                    QStringLiteral("A new version of ") + ProductName() +
                                        QStringLiteral(" is available to download. Would you "
                                                       "like to download it now?"),
                                    MessageIcon::Question);
    if (!self || closing_)
        return;
    if (!yes) {
        CloseWindow();
        return;
    }
    StartInstallerDownload(definition);
}

void TFAutoUpdate::StartInstallerDownload(const TUpdateDefinition& definition) {
    // A negative index means no mirror can be chosen, for example when the definition lists no
    // mirrors.
    const qsizetype index = ChooseMirror(definition.Mirrors.size(), *QRandomGenerator::global());
    if (index < 0) {
        // The user has just asked for the download, so this is said even in a silent check.
        Messages().Show(FailedCaption,
                        QStringLiteral("The update server names no download location for the "
                                       "new version. Please try again later"),
                        MessageIcon::Warning);
        CloseWindow();
        return;
    }
    // The signature's connection may still be open; it has served its purpose.
    http_.Cancel();
    http_.OnComplete = [this](THTTPGet*) { OnUpdateDownload(); };
    http_.OnFail = [this](THTTPGet*, int code) { OnDownloadFail(code); };
    http_.OnProgress = [this](THTTPGet*) { OnUpdateProgress(); };
    // mirror_ is kept for its SHA-256 digest, and installer_ is the local path that the digest is
    // checked on and later opened.
    mirror_ = definition.Mirrors.at(index);
    const TMirrorAddress address = MirrorAddress(mirror_.Url);
    installer_ = InstallerFile(mirror_.Url);
    try {
        DropLink(installer_);
        // MaxInstallerSize is 1 << 30, that is 1073741824 bytes.
        StartTransfer(address.Url, installer_, address.Port, MaxInstallerSize);
    } catch (const std::exception&) {
        StartFailed();
    }
}

void TFAutoUpdate::OnUpdateProgress() {
    // An oversized installer is cancelled and reported with code 0, which is the "did not respond"
    // message.
    if (OverLimit()) {
        http_.Cancel();
        OnDownloadFail(0);
        return;
    }
    // The same percentage drives the label and the bar; 42 gives "Downloading update.. 42%".
    const int percent = http_.ProgressPercent();
    lStatus->setText(QStringLiteral("Downloading update.. ") + QString::number(percent) +
                     QStringLiteral("%"));
    pDownloaded->setValue(percent);
}

void TFAutoUpdate::OnUpdateDownload() {
    EndTransfer();
    // The bar is set to full even if the last progress event reported less.
    pDownloaded->setValue(100);
    // The installer is opened only when its digest matches. Every other result keeps the file and
    // shows its folder instead.
    switch (CheckDigest(installer_, mirror_.Sha256)) {
    case TDigestCheck::Matches: {
        // The opener may take a moment to decide, with the event loop running.
        const QPointer<TFAutoUpdate> self(this);
        const bool opened = Shell().OpenFile(installer_);
        if (!self)
            return;
        if (opened) {
            // The window closes before the program ends, which cancels the transfer and marks the
            // window as closing.
            CloseWindow();
            EndProgram();
            return;
        }
        // Ending now would look as if the program vanished: it stays, and says why.
        ShowInstallerFolder(
            QStringLiteral("The downloaded installer \"%1\" could not be opened: no program on "
                           "this system opens it.")
                .arg(installer_));
        return;
    }
    case TDigestCheck::NoDigest:
        ShowInstallerFolder(QStringLiteral("The update server gives no SHA-256 digest for the "
                                           "downloaded installer, so it is not opened."));
        return;
    case TDigestCheck::Mismatch:
        ShowInstallerFolder(QStringLiteral("The downloaded installer does not match the SHA-256 "
                                           "digest given by the update server, so it is not "
                                           "opened."));
        return;
    case TDigestCheck::Unreadable:
        ShowInstallerFolder(
            QStringLiteral("The downloaded installer could not be read, so it is not opened."));
        return;
    }
}

void TFAutoUpdate::ShowInstallerFolder(const QString& reason) {
    // The message box runs an event loop. The folder is opened either way, but the window is
    // closed only if it still exists.
    const QPointer<TFAutoUpdate> self(this);
    Messages().Show(FailedCaption,
                    reason + QStringLiteral(" The folder that holds it is opened instead"),
                    MessageIcon::Warning);
    Shell().Open(DataFolder());
    if (self)
        CloseWindow();
}

void TFAutoUpdate::OnDownloadFail(int code) {
    EndTransfer();
    // This handler serves the definition and installer stages as well as stalls. A silent check
    // closes without a message.
    if (!silent_) {
        const QPointer<TFAutoUpdate> self(this);
        Messages().Show(FailedCaption,
                        code == 404
                            ? QStringLiteral("The update could not download because the "
                                             "necessary files were not found on the update "
                                             "server. Please try again later")
                            : QStringLiteral("The remote update server did not respond. Update "
                                             "failed"),
                        MessageIcon::Warning);
        if (!self)
            return;
    }
    CloseWindow();
}

bool TFAutoUpdate::ConfirmClose() {
    // With no transfer running, the window closes without a question.
    if (!transferring_)
        return true;
    const QPointer<TFAutoUpdate> self(this);
    const bool yes = Messages().Ask(
        QStringLiteral("Cancel"),
        QStringLiteral("Are you sure you want to close and cancel the current download?"),
        MessageIcon::Question);
    // The download may have ended while the question was open, and closed the window.
    return yes && self && !closing_;
}

void TFAutoUpdate::bCloseClick() {
    // Escape also arrives here through reject, and the closing_ test keeps a second request from
    // asking again.
    if (!closing_ && ConfirmClose())
        CloseWindow();
}

void TFAutoUpdate::reject() {
    bCloseClick();
}

void TFAutoUpdate::closeEvent(QCloseEvent* event) {
    // The window has no close box, so a close that is not its own comes from the program
    // ending (quit closes every window): never refuse it, and ask nothing.
    Release();
    event->accept();
}

void TFAutoUpdate::Release() {
    // The flag is set first, so questions and handlers that are still open see the window as
    // closing.
    closing_ = true;
    EndTransfer();
    http_.Cancel();
}

void TFAutoUpdate::CloseWindow() {
    // This guard makes the closing path run at most once, however many stages reach it.
    if (closing_)
        return;
    Release();
    close();
}

void TFAutoUpdate::Grow(int clientHeight) {
    setFixedSize(ClientWidth, clientHeight);
    // The button is centred and sits 33 pixels above the bottom edge; at 290 it moves to y = 257.
    bClose->setGeometry((ClientWidth - 75) / 2, clientHeight - 33, 75, 25);
}

void CheckForUpdates(bool silent, const TSettingsFile* settings) {
    // Deletes itself when closed.
    const QPointer<TFAutoUpdate> window = new TFAutoUpdate(silent, UpdateHost(settings));
    // A silent window is never run modally here; it shows itself only if a newer release is found.
    if (!silent && window && !window->Closing())
        window->exec();
}
