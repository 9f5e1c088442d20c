#pragma once

#include "ui/MessageBoxes.h"
#include "updates/HTTPGet.h"
#include "updates/UpdateDefinition.h"
#include "updates/UpdateFiles.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The update window: fetches the update definition, shows what changed in a newer release and,
// on consent, downloads the installer from a mirror and opens it. It deletes itself when
// closed. A silent window stays hidden unless a newer release is found.
class TFAutoUpdate final : public QDialog {
    Q_OBJECT
public:
    // Fetches from the given update host.
    TFAutoUpdate(bool silent, TUpdateHost host, QWidget* parent = nullptr);
    ~TFAutoUpdate() override;

    // A transfer that receives no byte for this long fails like an unreachable server.
    static void SetStallTimeout(int milliseconds);
    static int StallTimeout();

    bool Silent() const { return silent_; }
    // True from the start of a transfer until it completes, fails or is cancelled.
    bool Transferring() const { return transferring_; }
    bool Closing() const { return closing_; }

    QProgressBar* pDownloaded;
    QLabel* lStatus;
    QGroupBox* ChangesGroup;
    QPlainTextEdit* ChangesList;
    QPushButton* bClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape goes the way of the Close button.
    void reject() override;

private:
    void FormCreate();
    void OnDefinitionDownload();
    void OnDefinitionProgress();
    void OnDownloadFail(int code);
    void OnUpdateProgress();
    void OnUpdateDownload();
    void bCloseClick();
    // Asks before a running transfer is cancelled; true when the window may close.
    bool ConfirmClose();

    void StartTransfer(const QString& url, const QString& file, quint16 port, qint64 limit);
    void EndTransfer();
    // Fails the transfer when it is stalled or larger than its bound.
    void Watch();
    bool OverLimit() const;
    void DefinitionUnreadable();
    void StartSignatureDownload();
    void OnSignatureDownload();
    void OnSignatureFail(int code);
    // The signature is missing or does not vouch for the definition: says why and offers no
    // download.
    void Unverified(const QString& reason);
    void AskForDownload();
    void StartInstallerDownload(const TUpdateDefinition& definition);
    // Tells why the installer is not opened and shows the folder that holds it instead.
    void ShowInstallerFolder(const QString& reason);
    void Grow(int clientHeight);
    void CloseWindow();
    // Stops the transfer for good: nothing of it reaches the window any more.
    void Release();
    void StartFailed();

    bool silent_;
    TUpdateHost host_;
    bool transferring_ = false;
    bool closing_ = false;
    qint64 limit_ = 0;
    qint64 lastReceived_ = -1;
    // The clock's tick count when the last byte came (or the transfer started).
    qint64 lastByteTick_ = 0;
    QTimer watchdog_;
    // True while the signature is fetched.
    bool signature_ = false;
    TUpdateDefinition definition_;
    QByteArray definitionBytes_;
    TMirror mirror_;
    QString installer_;
    THTTPGet http_;
    // Boxes raised by the download while the window is shown are the window's.
    TBoxOwner boxOwner_{*this};
};

// Opens the update window. Interactive checks show it modally at once; silent ones (at start)
// keep it hidden unless a newer release is found. The update host comes from the settings.
void CheckForUpdates(bool silent, const TSettingsFile* settings);
