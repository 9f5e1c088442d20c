/*
 * Fetches the maker's add-ons page and shows it as inert text. Shown starts a fetch and Hidden
 * stops it. Fetch downloads into a file in the data folder, with a single-shot timer and a byte
 * limit on the download. Every fetch ends in Arrived or Failed, and both remove that file. Arrived
 * checks the status, reads the file back, decodes it and hands it to TPageViewer, which never
 * loads resources. Clicked links are resolved against the page address, and only http and https
 * links go to the shell. The host and port are file-wide, shared by all pages and set through
 * SetAddonsServer.
 */
#include "ui/settings/AddonsPage.h"

#include "config/DataFolder.h"
#include "config/Product.h"
#include "seams/FileSystem.h"
#include "seams/Shell.h"

#include <QFile>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {
// An empty host means the maker's host is used.
QString addonsHost;
quint16 addonsPort = 80;

// A page as HTML: a message with the add-ons page's address as a link.
QString MessagePage(const QString& text) {
    const QString url = TAddonsPage::AddonsPageUrl().toHtmlEscaped();
    // Both the message and the address are escaped, so neither can add markup. %2 fills both the
    // link target and its text.
    return QStringLiteral("<p>%1</p><p><a href=\"%2\">%2</a></p>").arg(text.toHtmlEscaped(), url);
}

// The page's text: the reply's charset, else the page's own declaration, else UTF-8.
QString DecodePage(const QByteArray& bytes, const QString& contentType) {
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        // "charset=" is 8 characters long, so the name runs from there to the next ';'. For
        // example, 'text/html; charset="ISO-8859-1"; x' gives "ISO-8859-1" once the quotes are
        // removed.
        QString name = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        name.remove(QLatin1Char('"'));
        QStringDecoder decoder(name.toLatin1().constData());
        // For a name Qt does not know, the decoder is invalid, and decoding falls through to the
        // page's own declaration.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (const auto encoding = QStringConverter::encodingForHtml(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}
} // namespace

TPageViewer::TPageViewer(QWidget* parent) : QTextBrowser(parent) {
    // Clicks only emit anchorClicked, which the page handles itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TPageViewer::loadResource(int, const QUrl&) {
    // An empty result for every request, so the page's images, style sheets and local files are
    // never read.
    return {};
}

TAddonsPage::TAddonsPage() {
    setObjectName(QStringLiteral("pDownload"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new TPageViewer(this);
    browser_->setObjectName(QStringLiteral("Browser"));
    layout->addWidget(browser_);
    connect(browser_, &QTextBrowser::anchorClicked, this, &TAddonsPage::LinkClicked);

    // On expiry the download is cancelled and the failure text is shown.
    fetchTimeout_.setSingleShot(true);
    connect(&fetchTimeout_, &QTimer::timeout, this, [this] {
        StopFetching();
        Failed();
    });
    http_.OnComplete = [this](THTTPGet*) { Arrived(); };
    http_.OnFail = [this](THTTPGet*, int) { Failed(); };
    http_.OnProgress = [this](THTTPGet* get) {
        // The allowance covers the largest page plus the largest header.
        if (get->BytesReceived() > MaxPageSize + THTTPResponseParser::MaxHeaderSize) {
            StopFetching();
            Failed();
        }
    };
}

TAddonsPage::~TAddonsPage() {
    StopFetching();
}

void TAddonsPage::SetAddonsServer(const QString& host, quint16 port) {
    addonsHost = host;
    // Resetting the host also puts the port back to 80.
    addonsPort = host.isEmpty() ? 80 : port;
}

QString TAddonsPage::AddonsPageUrl() {
    return QStringLiteral("http://") + QString::fromLatin1(kMakerHost) +
           QString::fromLatin1(kAddonsPath);
}

void TAddonsPage::Shown() {
    Fetch();
}

void TAddonsPage::Hidden() {
    StopFetching();
}

void TAddonsPage::Fetch() {
    // Stopping first keeps a repeated Shown from running two downloads at once.
    StopFetching();
    browser_->setHtml(QStringLiteral("<p>Loading the add-ons page..</p>"));
    pageFile_ = DataFolder() + QStringLiteral("addons.htm");
    // Whatever an earlier run left there, a link included, goes first.
    QFile::remove(pageFile_);
    const QString host = addonsHost.isEmpty() ? QString::fromLatin1(kMakerHost) : addonsHost;
    try {
        // If Download throws, the failure text is shown and the timer is never started.
        http_.Download(host + QString::fromLatin1(kAddonsPath), pageFile_, addonsPort);
    } catch (const std::exception&) {
        Failed();
        return;
    }
    fetchTimeout_.start(PageTimeoutMs);
}

void TAddonsPage::StopFetching() {
    fetchTimeout_.stop();
    http_.Cancel();
}

void TAddonsPage::Arrived() {
    // Only a page the site says it served is shown; an error page is not the add-ons page.
    const bool served =
        http_.HeaderLine(0).section(QLatin1Char(' '), 1, 1).startsWith(QLatin1Char('2'));
    const QString contentType = http_.HeaderValue(QStringLiteral("Content-Type"));
    StopFetching();
    QFile file(pageFile_);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = ReadAtMost(file, MaxPageSize);
    file.close();
    // The file is removed whether or not the page passes the checks below.
    QFile::remove(pageFile_);
    if (!served || bytes.isEmpty() || bytes.size() > MaxPageSize) {
        Failed();
        return;
    }
    browser_->setHtml(DecodePage(bytes, contentType));
    // The base URL lets the page's relative links resolve against the add-ons address.
    browser_->document()->setBaseUrl(QUrl(AddonsPageUrl()));
}

void TAddonsPage::Failed() {
    fetchTimeout_.stop();
    QFile::remove(pageFile_);
    browser_->setHtml(MessagePage(
        QStringLiteral("The add-ons page could not be loaded: the Meterlyn web site cannot be "
                       "reached. Check your connection to the internet and open the Download "
                       "page again, or open the add-ons page in your web browser:")));
}

void TAddonsPage::LinkClicked(const QUrl& link) {
    // Links go to the user's web browser; what the page names beyond the web is not opened.
    const QUrl target = QUrl(AddonsPageUrl()).resolved(link);
    const QString scheme = target.scheme().toLower();
    // Other schemes, such as file or mailto, are silently ignored.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        Shell().Open(target.toString());
}
