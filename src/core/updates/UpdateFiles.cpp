/*
 * Turns the "updatehost" setting and mirror URLs into the host, port, URLs and data-folder file
 * names the update check uses, and compares a downloaded installer with its SHA-256 digest.
 * SplitPort serves both the setting and the host part of a mirror URL: each is split at its last
 * colon, and a port that does not parse leaves 80. InstallerFile and DeleteInstallers share
 * InstallerPrefix, so every name InstallerFile returns matches the pattern DeleteInstallers
 * removes.
 */
#include "updates/UpdateFiles.h"

#include "config/DataFolder.h"
#include "config/Product.h"
#include "config/SettingsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr quint16 DefaultPort = 80;

QString InstallerPrefix() {
    return QString::fromLatin1(kProductId) + QStringLiteral("setup");
}

// "host:port" → host and port; a port that does not parse leaves the default.
void SplitPort(const QString& text, QString& host, quint16& port) {
    host = text;
    port = DefaultPort;
    // Example: "example.org:8080" gives "example.org" and 8080. "example.org:x" still gives
    // "example.org", because the host is cut at the colon even when the port fails, and the port
    // stays 80.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    host = text.left(colon);
    bool ok = false;
    const uint number = QStringView(text).mid(colon + 1).toUInt(&ok);
    if (ok && number >= 1 && number <= 65535)
        port = static_cast<quint16>(number);
}

} // namespace

TUpdateHost ParseUpdateHost(const QString& text) {
    TUpdateHost result;
    SplitPort(text.trimmed(), result.Host, result.Port);
    // Blanks before the colon survive the split, so the host is trimmed again. ":8080" leaves an
    // empty host, which gives the maker's host on port 8080.
    result.Host = result.Host.trimmed();
    if (result.Host.isEmpty())
        result.Host = QString::fromLatin1(kMakerHost);
    return result;
}

TUpdateHost UpdateHost(const TSettingsFile* settings) {
    return ParseUpdateHost(settings ? settings->Read(Setting::updatehost) : QString());
}

QString DefinitionUrl(const TUpdateHost& host) {
    return host.Host + QStringLiteral("/catalog/") + QString::fromLatin1(kProductId) +
           QStringLiteral(".xml");
}

QString DefinitionFile() {
    return DataFolder() + QString::fromLatin1(kProductId) + QStringLiteral(".xml");
}

QString SignatureFile() {
    return DefinitionFile() + QStringLiteral(".sig");
}

TMirrorAddress MirrorAddress(const QString& url) {
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    // Without "://" the host part starts at the beginning of the URL.
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype hostEnd = url.indexOf(QLatin1Char('/'), hostStart);
    if (hostEnd < 0)
        hostEnd = url.size();
    TMirrorAddress address;
    QString host;
    SplitPort(url.mid(hostStart, hostEnd - hostStart), host, address.Port);
    address.Url = url.left(hostStart) + host + url.mid(hostEnd);
    return address;
}

QString InstallerFile(const QString& mirrorUrl) {
    QString path = mirrorUrl;
    const qsizetype scheme = path.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        path = path.mid(scheme + 3);
    // Only the path names a file: a host alone has dots but no extension.
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    path = slash < 0 ? QString() : path.mid(slash);
    // A query or fragment is cut off before the extension is taken. Example:
    // "host/dl/meterlyn-2.1.deb?x=1" yields the name "meterlyn-2.1.deb" and the extension ".deb".
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        path.truncate(end);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot < 0 ? QString() : name.mid(dot);
    // Only the last dot counts, so "a.tar.gz" keeps ".gz". ".d-b", or a name without a dot, gives
    // the prefix alone.
    static const QRegularExpression safe(QStringLiteral("^\\.[A-Za-z0-9]{1,16}$"));
    if (!safe.match(extension).hasMatch())
        extension.clear();
    return DataFolder() + InstallerPrefix() + extension;
}

int DeleteInstallers() {
    const QDir folder(DataFolder());
    int deleted = 0;
    // System and Hidden widen the listing beyond plain visible files. CaseSensitive keeps names
    // that differ only in case out of the match.
    const QStringList names =
        folder.entryList({InstallerPrefix() + QLatin1Char('*')},
                         QDir::Files | QDir::System | QDir::Hidden | QDir::CaseSensitive);
    for (const QString& name : names)
        if (QFile::remove(folder.filePath(name)))
            ++deleted;
    return deleted;
}

TDigestCheck CheckDigest(const QString& fileName, const QByteArray& sha256) {
    // Any length but 32 bytes, including the empty digest of a mirror without one, is reported
    // before the file is opened.
    if (sha256.size() != QCryptographicHash::hashLength(QCryptographicHash::Sha256))
        return TDigestCheck::NoDigest;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TDigestCheck::Unreadable;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the whole file through the hash; a read error reports Unreadable rather than Mismatch.
    if (!hash.addData(&file))
        return TDigestCheck::Unreadable;
    return hash.result() == sha256 ? TDigestCheck::Matches : TDigestCheck::Mismatch;
}
