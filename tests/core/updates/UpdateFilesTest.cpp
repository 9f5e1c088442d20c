/*
 * Checks the helpers that place update files. ParseUpdateHost and UpdateHost turn the configured
 * update host into a host and a port. DefinitionUrl and DefinitionFile name where the definition
 * comes from and where its local copy goes. MirrorAddress takes a port out of a mirror URL and
 * InstallerFile names the downloaded installer. DeleteInstallers clears leftovers from the data
 * folder, and CheckDigest compares an installer with its SHA-256 digest.
 */
#include "updates/UpdateFiles.h"
#include "config/SettingsFile.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(UpdateFiles, ParsesTheUpdateHost) {
    // Blank text gives the default host on port 80. A port is used only when it is a number from 1
    // to 65535; any other text after the colon falls back to 80. A leading colon keeps the default
    // host but still sets the port.
    struct Case {
        const char* text;
        const char* host;
        quint16 port;
    } const cases[] = {
        {"", "meterlyn.darvelo.example", 80},
        {"   ", "meterlyn.darvelo.example", 80},
        {"updates.example.org", "updates.example.org", 80},
        {" updates.example.org ", "updates.example.org", 80},
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"host:65535", "host", 65535},
        {"host:0", "host", 80},
        {"host:65536", "host", 80},
        {"host:http", "host", 80},
        {"host:", "host", 80},
        {":8080", "meterlyn.darvelo.example", 8080},
    };
    for (const Case& c : cases) {
        const TUpdateHost host = ParseUpdateHost(QString::fromUtf8(c.text));
        EXPECT_EQ(host.Host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(host.Port, c.port) << c.text;
    }
}

TEST(UpdateFiles, TheHostComesFromTheSettingsFile) {
    TestEnvironment env;
    // With no settings file, and with one that lacks the update host entry, the default host is
    // used.
    EXPECT_EQ(UpdateHost(env.Settings()).Host,
              QStringLiteral("meterlyn.darvelo.example")); // no settings
    env.OpenSettingsFile();
    EXPECT_EQ(UpdateHost(env.Settings()).Host, QStringLiteral("meterlyn.darvelo.example"));
    EXPECT_EQ(UpdateHost(env.Settings()).Port, 80);
    EXPECT_TRUE(env.Settings()->Write(Setting::updatehost, QStringLiteral("127.0.0.1:4711")));
    EXPECT_EQ(UpdateHost(env.Settings()).Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(UpdateHost(env.Settings()).Port, 4711);
    // The definition's URL is the host followed by /catalog/ and the file name, with the port kept
    // separate.
    EXPECT_EQ(DefinitionUrl(UpdateHost(env.Settings())),
              QStringLiteral("127.0.0.1/catalog/meterlyn.xml"));
    EXPECT_EQ(DefinitionFile(), env.DataPath() + QStringLiteral("meterlyn.xml"));
}

TEST(UpdateFiles, MirrorPortsAreTakenOutOfTheURL) {
    // Only a port right after the host is removed. A colon further on in the path stays, and a URL
    // without a port gets 80.
    struct Case {
        const char* url;
        const char* stripped;
        quint16 port;
    } const cases[] = {
        {"host/a/b.deb", "host/a/b.deb", 80},
        {"host:8080/a/b.deb", "host/a/b.deb", 8080},
        {"http://host:8080/a:b.deb", "http://host/a:b.deb", 8080},
        {"http://host/a:1/b.deb", "http://host/a:1/b.deb", 80},
        {"host:99", "host", 99},
    };
    for (const Case& c : cases) {
        const TMirrorAddress address = MirrorAddress(QString::fromUtf8(c.url));
        EXPECT_EQ(address.Url, QString::fromUtf8(c.stripped)) << c.url;
        EXPECT_EQ(address.Port, c.port) << c.url;
    }
}

TEST(UpdateFiles, TheInstallerIsNamedWithTheMirrorFilesExtension) {
    TestEnvironment env;
    // The name is a fixed base plus the last extension of the URL's final path segment, ignoring
    // query and fragment, so tar.gz keeps only gz. No extension is added when the last segment has
    // none, when the dot sits in a folder name, for .. and path tricks, for a space, or for a
    // 17-letter extension.
    struct Case {
        const char* url;
        const char* name;
    } const cases[] = {
        {"host/dl/meterlyn_2.1_amd64.deb", "meterlynsetup.deb"},
        {"http://host/dl/Meterlyn-2.1-x86_64.AppImage", "meterlynsetup.AppImage"},
        {"host:8080/dl/meterlyn.rpm?mirror=3#top", "meterlynsetup.rpm"},
        {"host/dl/meterlyn.tar.gz", "meterlynsetup.gz"},
        {"host/dl/meterlyn", "meterlynsetup"},
        {"downloads.example.org", "meterlynsetup"},
        {"host/dl.d/installer", "meterlynsetup"},
        {"host/dl/..", "meterlynsetup"},
        {"host/dl/x./../../evil", "meterlynsetup"},
        {"host/x.de b", "meterlynsetup"},
        {"host/x.abcdefghijklmnopq", "meterlynsetup"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallerFile(QString::fromUtf8(c.url)),
                  env.DataPath() + QString::fromUtf8(c.name))
            << c.url;
}

TEST(UpdateFiles, DeletesEveryLeftoverInstallerAndNothingElse) {
    TestEnvironment env;
    for (const char* name : {"meterlynsetup.deb", "meterlynsetup.AppImage", "meterlynsetup",
                             "meterlynsetup.deb.Ab12Cd", "meterlyn.xml", "config.ini",
                             "MeterlynSetup.deb", "Logs/meterlynsetup.deb"})
        env.WriteFile(QString::fromUtf8(name), "x");
    // A link goes, not what it points at.
    env.WriteFile(QStringLiteral("target.bin"), "keep");
    ASSERT_TRUE(QFile::link(env.DataPath() + "target.bin", env.DataPath() + "meterlynsetup.lnk"));
    ASSERT_TRUE(QDir().mkpath(env.DataPath() + "meterlynsetup.dir"));

    // Five entries go: the four installer files, one of them with a trailing random suffix, and
    // the link. Names that differ in case, a file in a subfolder, a folder with the installer
    // prefix and the link's target all stay.
    EXPECT_EQ(DeleteInstallers(), 5);
    QStringList left = QDir(env.DataPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Logs", "MeterlynSetup.deb", "config.ini", "meterlyn.xml",
                                 "meterlynsetup.dir", "target.bin"}));
    EXPECT_EQ(env.ReadFile(QStringLiteral("target.bin")), "keep");
    EXPECT_TRUE(QFile::exists(env.DataPath() + "Logs/meterlynsetup.deb"));
}

TEST(UpdateFiles, ChecksTheInstallersDigest) {
    TestEnvironment env;
    const QByteArray content(100000, 'i');
    env.WriteFile(QStringLiteral("meterlynsetup.deb"), content);
    const QString file = env.DataPath() + QStringLiteral("meterlynsetup.deb");
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    // An empty digest gives NoDigest rather than a mismatch.
    EXPECT_EQ(CheckDigest(file, digest), TDigestCheck::Matches);
    EXPECT_EQ(CheckDigest(file, QByteArray()), TDigestCheck::NoDigest);
    QByteArray other = digest;
    // Flipping the lowest bit of the last byte must already give Mismatch.
    other[31] = static_cast<char>(other[31] ^ 1);
    EXPECT_EQ(CheckDigest(file, other), TDigestCheck::Mismatch);
    EXPECT_EQ(CheckDigest(env.DataPath() + "missing.deb", digest), TDigestCheck::Unreadable);
}
