#pragma once

#include <QByteArray>
#include <QString>

class TSettingsFile;

// Where the update check fetches from and what it leaves in the data folder.

// The update host: setting "updatehost", a host name optionally followed by ":" and a port.
struct TUpdateHost {
    QString Host;
    quint16 Port = 80;
};

// Blank text gives the maker's host. A port that is not a number from 1 to 65535 leaves 80.
TUpdateHost ParseUpdateHost(const QString& text);
// From the settings; the maker's host on port 80 without them.
TUpdateHost UpdateHost(const TSettingsFile* settings);

// The definition's URL on the update host and its file in the data folder (meterlyn.xml).
QString DefinitionUrl(const TUpdateHost& host);
QString DefinitionFile();
// The definition's signature, fetched from the definition's URL with ".sig" appended
// (meterlyn.xml.sig).
QString SignatureFile();

// A mirror URL with the port taken out of its host part, since the download client always
// connects to the port it is given.
struct TMirrorAddress {
    QString Url;
    quint16 Port = 80;
};
TMirrorAddress MirrorAddress(const QString& url);

// The installer's file in the data folder: "meterlynsetup" and the extension of the file the
// mirror names (".deb", ".AppImage"), so the desktop knows how to open it. An extension that is
// not 1 to 16 letters and digits is left out.
QString InstallerFile(const QString& mirrorUrl);
// Deletes every "meterlynsetup*" file in the data folder: installers of earlier checks and
// unfinished downloads. Returns how many were deleted.
int DeleteInstallers();

enum class TDigestCheck { Matches, NoDigest, Mismatch, Unreadable };
// Compares the SHA-256 digest of a file with the one the definition gave (empty: none given).
TDigestCheck CheckDigest(const QString& fileName, const QByteArray& sha256);
