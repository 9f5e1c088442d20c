#include "config/Product.h"
#include "support/Files.h"
#include "support/FirstRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {
const QString kAppId = QString::fromLatin1(kApplicationId);
const QString kMimeType = QString::fromLatin1(kPackageMimeType);

struct Finished {
    bool ended = false;
    int exitCode = -1;
    QString output;
};

// Runs a program to its end, standard output and error together.
Finished RunToEnd(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 180000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Finished result;
    result.ended = process.waitForFinished(timeoutMs);
    if (!result.ended)
        process.kill();
    process.waitForFinished(5000);
    result.exitCode =
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The validators are the desktop's own tools: a check runs where its tool is installed
// (scripts/install-deps.sh installs them) and is skipped with a message elsewhere.
QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}
#define REQUIRE_TOOL(variable, name)                                                               \
    const QString variable = Tool(name);                                                           \
    if (variable.isEmpty())                                                                        \
    GTEST_SKIP() << name << " is not installed here (scripts/install-deps.sh installs it)"

// The keys of the [Desktop Entry] group of a desktop file.
QMap<QString, QString> DesktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& raw : ReadAll(path).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(),
                        line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

// The build installed into a fresh prefix, the way `cmake --install` does it for a user or a
// package. Each test gets its own tree.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefix.isValid());
        const Finished install =
            RunToEnd(QStringLiteral(METERLYN_CMAKE),
                     {QStringLiteral("--install"), QStringLiteral(METERLYN_BUILD_DIR),
                      QStringLiteral("--prefix"), prefix.path()});
        ASSERT_TRUE(install.ended && install.exitCode == 0) << install.output.toStdString();
    }
    QString Path(const QString& relative) const {
        return prefix.path() + QLatin1Char('/') + relative;
    }
    QString DesktopFile() const {
        return Path(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
    }
    QString MetainfoFile() const {
        return Path(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
    }
    // The environment of a program started from the tree: a data folder of its own, the tree's
    // bin/ first on the path (as /usr/bin is for the package), no display.
    QProcessEnvironment ProgramEnvironment(const QString& dataFolder) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("METERLYN_DATA"), dataFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // What the program registers with the desktop stays below the data folder.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder + QStringLiteral("/xdg/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataFolder + QStringLiteral("/xdg/config"));
        env.insert(QStringLiteral("PATH"), Path(QStringLiteral("bin")) + QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        return env;
    }

    QTemporaryDir prefix;
};
} // namespace

TEST_F(InstalledTree, HoldsTheProgramThemesAndDesktopFiles) {
    QStringList expected{
        QStringLiteral("bin/meterlyn"),
        QStringLiteral("share/meterlyn/Themes/Darvelo/repositary.xml"),
        QStringLiteral("share/meterlyn/Themes/Darvelo (Quota)/repositary.xml"),
        QStringLiteral("share/meterlyn/Themes/Darvelo (Vista)/repositary.xml"),
        QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"),
        QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"),
        QStringLiteral("share/mime/packages/meterlyn.xml"),
        QStringLiteral("share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg"),
        QStringLiteral("share/man/man1/meterlyn.1.gz"),
        QStringLiteral("share/doc/meterlyn/copyright"),
        QStringLiteral("share/doc/meterlyn/changelog.gz"),
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId);
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo(Path(file)).isFile()) << file.toStdString();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("bin/meterlyn"))).isExecutable());

    // The themes of each installed default are the repository's, byte for byte.
    const QString source = QStringLiteral(METERLYN_SOURCE_DIR "/defaults/Themes/");
    for (const QString& theme : {QStringLiteral("Darvelo"), QStringLiteral("Darvelo (Quota)"),
                                 QStringLiteral("Darvelo (Vista)")})
        EXPECT_EQ(ReadAll(Path(QStringLiteral("share/meterlyn/Themes/") + theme +
                               QStringLiteral("/repositary.xml"))),
                  ReadAll(source + theme + QStringLiteral("/repositary.xml")))
            << theme.toStdString();
    // The old place of the themes is gone, and the repository's placeholder is not installed.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("share/meterlyn/Defaults"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("share/meterlyn/Themes/.keep"))));

    // Every PNG icon has the size its folder names, as icon themes require.
    QDirIterator icons(Path(QStringLiteral("share/icons/hicolor")), {QStringLiteral("*.png")},
                       QDir::Files, QDirIterator::Subdirectories);
    int pngs = 0;
    while (icons.hasNext()) {
        const QString file = icons.next();
        const QString folder = file.section(QLatin1Char('/'), -3, -3); // "48x48"
        const QImage picture(file);
        EXPECT_EQ(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()), folder)
            << file.toStdString();
        ++pngs;
    }
    EXPECT_EQ(pngs, 8);
}

TEST_F(InstalledTree, ProgramStartsFromThereAndFindsItsDefaultThemes) {
    QTemporaryDir data;
    const QString png = data.path() + QStringLiteral("/snapshot.png");
    const Finished run = RunToEnd(
        Path(QStringLiteral("bin/meterlyn")),
        {QStringLiteral("--snapshot"), png, QStringLiteral("--seconds"), QStringLiteral("1")},
        ProgramEnvironment(data.path()));
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("Could not copy themes")))
        << run.output.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
    // The defaults came from the installed tree into the fresh data folder.
    for (const QString& theme : {QStringLiteral("Darvelo"), QStringLiteral("Darvelo (Quota)"),
                                 QStringLiteral("Darvelo (Vista)")}) {
        const QString file = QStringLiteral("/Themes/") + theme + QStringLiteral("/repositary.xml");
        EXPECT_TRUE(QFileInfo(data.path() + file).isFile()) << theme.toStdString();
    }
}

TEST_F(InstalledTree, TheMenuEntryStartsTheProgram) {
    const auto entry = DesktopEntry(DesktopFile());
    const QStringList exec =
        entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(exec, (QStringList{QStringLiteral("meterlyn"), QStringLiteral("%f")}));

    // Chosen from the menu, %f stands for no file: the program name alone, found on the path.
    QTemporaryDir data;
    ASSERT_TRUE(CompleteFirstRun(data.path()));
    QProcess process;
    process.setProcessEnvironment(ProgramEnvironment(data.path()));
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = QStandardPaths::findExecutable(exec[0], {Path(QStringLiteral("bin"))});
    ASSERT_EQ(program, Path(QStringLiteral("bin/meterlyn")));
    process.start(program, {});
    QString output;
    QDeadlineTimer deadline(60000);
    while (!output.contains(QStringLiteral("Meterlyn running")) && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += QString::fromUtf8(process.readAll());
    }
    ASSERT_TRUE(output.contains(QStringLiteral("Meterlyn running"))) << output.toStdString();
    EXPECT_TRUE(QFileInfo(data.path() + QStringLiteral("/Themes/Darvelo/repositary.xml")).isFile());
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST_F(InstalledTree, DesktopEntryPassesDesktopFileValidate) {
    const auto entry = DesktopEntry(DesktopFile());
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Meterlyn"));
    EXPECT_EQ(entry.value(QStringLiteral("GenericName")), QStringLiteral("Network Traffic Meter"));
    EXPECT_EQ(entry.value(QStringLiteral("Categories")), QStringLiteral("Network;Monitor;"));
    EXPECT_EQ(entry.value(QStringLiteral("MimeType")), kMimeType + QLatin1Char(';'));
    // The icon it names is installed.
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), kAppId);

    REQUIRE_TOOL(validator, "desktop-file-validate");
    const Finished run = RunToEnd(validator, {DesktopFile()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Not even a warning or a hint.
    EXPECT_TRUE(run.output.trimmed().isEmpty()) << run.output.toStdString();
}

TEST_F(InstalledTree, MetainfoPassesAppstreamcli) {
    const QByteArray metainfo = ReadAll(MetainfoFile());
    EXPECT_TRUE(metainfo.contains("<id>" + kAppId.toUtf8() + "</id>"));
    EXPECT_TRUE(metainfo.contains("<launchable type=\"desktop-id\">" + kAppId.toUtf8() +
                                  ".desktop</launchable>"));
    EXPECT_TRUE(metainfo.contains("<mediatype>" + kMimeType.toUtf8() + "</mediatype>"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<image>https://[^<]+\\.png</image>"))
                    .match(QString::fromUtf8(metainfo))
                    .hasMatch());

    REQUIRE_TOOL(appstreamcli, "appstreamcli");
    const Finished file =
        RunToEnd(appstreamcli, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                QStringLiteral("--no-color"), MetainfoFile()});
    EXPECT_EQ(file.exitCode, 0) << file.output.toStdString();
    // The whole tree: the metadata together with the desktop entry and the icons it names.
    const Finished tree =
        RunToEnd(appstreamcli, {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                QStringLiteral("--no-color"), prefix.path()});
    EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString();
}

TEST_F(InstalledTree, MimeTypeNamesDtpFilesAsThemePackages) {
    const QByteArray xml = ReadAll(Path(QStringLiteral("share/mime/packages/meterlyn.xml")));
    EXPECT_TRUE(xml.contains("type=\"" + kMimeType.toUtf8() + "\""));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.dtp\"/>"));

    // shared-mime-info's own compiler reads the file and maps the pattern to the type.
    REQUIRE_TOOL(updater, "update-mime-database");
    // With the tree on the data path, as the package's /usr/share is, it has nothing to add.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Path(QStringLiteral("share")));
    const Finished run = RunToEnd(updater, {Path(QStringLiteral("share/mime"))}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.trimmed().isEmpty()) << run.output.toStdString();
    EXPECT_TRUE(
        ReadAll(Path(QStringLiteral("share/mime/globs2"))).contains(kMimeType.toUtf8() + ":*.dtp"));
}

// The Debian package CPack makes of this build, checked by lintian.
TEST(DebianPackage, LintianFindsNoErrors) {
    REQUIRE_TOOL(lintian, "lintian");
    REQUIRE_TOOL(shlibdeps, "dpkg-shlibdeps");
    QTemporaryDir out;
    const Finished pack = RunToEnd(QStringLiteral(METERLYN_CPACK),
                                   {QStringLiteral("--config"),
                                    QStringLiteral(METERLYN_BUILD_DIR "/CPackConfig.cmake"),
                                    QStringLiteral("-B"), out.path()});
    ASSERT_TRUE(pack.ended && pack.exitCode == 0) << pack.output.toStdString();
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << pack.output.toStdString();
    const QString deb = out.path() + QLatin1Char('/') + debs[0];

    // Dependencies come from dpkg-shlibdeps: the Qt libraries the program links are there with
    // the versions it needs.
    const Finished fields = RunToEnd(QStringLiteral("dpkg-deb"),
                                     {QStringLiteral("--field"), deb, QStringLiteral("Depends"),
                                      QStringLiteral("Recommends"), QStringLiteral("Section"),
                                      QStringLiteral("Maintainer")});
    ASSERT_EQ(fields.exitCode, 0) << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(QStringLiteral("libqt6widgets6 (>=")))
        << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(QStringLiteral("Recommends: qt6-wayland")))
        << fields.output.toStdString();
    EXPECT_TRUE(fields.output.contains(QStringLiteral("Section: net")))
        << fields.output.toStdString();

    const Finished check =
        RunToEnd(lintian, {QStringLiteral("--no-cfg"), QStringLiteral("--fail-on"),
                           QStringLiteral("error"), deb});
    ASSERT_TRUE(check.ended) << check.output.toStdString();
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_FALSE(check.output.contains(QStringLiteral("E: "))) << check.output.toStdString();
    std::printf("%s", qPrintable(check.output));
}
