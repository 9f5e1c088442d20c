/*
 * Drives the whole settings dialog, TFSettings, and the display window's Settings command, against
 * a test environment. The environment provides four scripted interfaces, recorded message boxes, a
 * recording shell, a hooked program end and an addons server that points by default at a closed
 * local port. Each test builds the dialog from TProgramObjects and finds its controls by object
 * name through Find. It then sets them as a user would and presses OK, Cancel or another button,
 * comparing config.ini, the data mine, the autostart record, and the recorded messages and shell
 * calls. TearDown puts back every seam that SetUp replaced, so each test starts clean. PageServer
 * serves the addons site over real TCP on the loopback host.
 */
#include "ui/settings/Settings.h"

#include "ui/settings/AdapterList.h"
#include "ui/settings/AddonsPage.h"
#include "ui/settings/UpDown.h"

#include "config/DataFolder.h"
#include "config/FolderTree.h"
#include "config/SettingsFile.h"
#include "seams/ProgramEnd.h"
#include "seams/Shell.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"
#include "theme/Theme.h"
#include "ui/display/Display.h"
#include "usage/DataMine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using Row = ScriptedInterfaceTable;

// A control of a dialog by its name; a missing one fails the test.
template <class T> T* Find(const QObject& dialog, const char* name) {
    // findChild searches all descendants. When nothing matches, ADD_FAILURE records a nonfatal
    // failure naming the control, and the null pointer is still returned.
    T* control = dialog.findChild<T*>(QLatin1String(name));
    if (!control)
        ADD_FAILURE() << "no control " << name;
    return control;
}

class RecordingShell final : public IShell {
public:
    // Each target is recorded in order and success is reported, so tests compare the list of
    // opened folders and links.
    bool Open(const QString& target) override {
        opened << target;
        return true;
    }
    QStringList opened;
};

// Answers every request on 127.0.0.1 with one fixed reply and closes, as HTTP/1.0 servers do.
class PageServer {
public:
    PageServer() {
        // Port 0 is implied, so the system picks a free port on the loopback host; Port() reports
        // it.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // The loop drains every pending connection, because one newConnection signal can cover
            // several sockets.
            while (QTcpSocket* connection = server_.nextPendingConnection())
                QObject::connect(connection, &QTcpSocket::readyRead, [this, connection] {
                    // The request text builds up across reads, because the request may arrive in
                    // pieces. The reply is sent only once the blank line that ends the HTTP
                    // headers has arrived.
                    request += connection->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    connection->write(reply);
                    // Closing after the write marks the end of the body, as a reply without a
                    // length needs. An empty reply makes the connection close without a word.
                    connection->disconnectFromHost();
                });
        });
    }
    quint16 Port() const { return server_.serverPort(); }

    // The reply must be set before the dialog fetches the page. The request text keeps everything
    // received so it can be checked afterwards.
    QByteArray reply;
    QByteArray request;

private:
    QTcpServer server_;
};

// A port on which nothing listens.
quint16 ClosedPort() {
    // The server binds a free loopback port and is destroyed on return, so connections to the
    // returned port are refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.OpenSettingsFile();
        // lo has traffic both ways; eth0 has only sent bytes; wlan0 has both directions and a
        // speed; eth1 has no traffic and no speed. The third argument ends each hardware address.
        table.rows = {
            Row::Row(1, QStringLiteral("lo"), 0, 5000, 5000, 10000000),
            Row::Row(2, QStringLiteral("eth0"), 0x01, 0, 900, 1000000000), // sent, not received
            Row::Row(3, QStringLiteral("wlan0"), 0x02, 700, 800, 54000000),
            Row::Row(4, QStringLiteral("eth1"), 0x03, 0, 0, 0),
        };
        // The program-end hook counts calls instead of quitting, so the Reset tests can see that
        // the program would close.
        SetProgramEnd([this] { ++ended; });
        // The addons server points at a closed port, so a dialog that fetches the download page
        // fails at once without network access.
        TAddonsPage::SetAddonsServer(QStringLiteral("127.0.0.1"), ClosedPort());
        SetShell(&shell);
    }
    void TearDown() override {
        // Every seam is restored: an empty end hook, the default server with port 80, no shell and
        // a cleared wiped flag.
        SetProgramEnd({});
        TAddonsPage::SetAddonsServer(QString(), 80);
        SetShell(nullptr);
        SetDataFolderWiped(false);
    }

    // The program's objects as the dialog is given them.
    TProgramObjects Objects(TTheme* theme = nullptr) const {
        return {theme, env.Settings(), env.Mine()};
    }
    QString Config() const { return QString::fromUtf8(env.ReadFile(QStringLiteral("config.ini"))); }
    // A minimal theme whose only element, main, is a 60 by 40 display; the menu command test
    // relies on that size.
    void WriteTheme(const QString& name) {
        env.WriteFile(QStringLiteral("Themes/") + name + QStringLiteral("/repositary.xml"),
                      "<?xml version=\"1.0\"?>\n<theme><element name=\"main\" kind=\"DISPLAY\" "
                      "width=\"60\" height=\"40\"/></theme>\n");
    }
    // The theme names in list order, which the tests expect to be alphabetical.
    QStringList Listed(const TFSettings& dialog) const {
        QStringList names;
        for (int i = 0; i < Find<QListWidget>(dialog, "ThemesList")->count(); ++i)
            names << Find<QListWidget>(dialog, "ThemesList")->item(i)->text();
        return names;
    }
    // Selects exactly the given names and deselects all others, so an empty list clears the
    // selection.
    void Select(TFSettings& dialog, const QStringList& names) {
        for (int i = 0; i < Find<QListWidget>(dialog, "ThemesList")->count(); ++i)
            Find<QListWidget>(dialog, "ThemesList")
                ->item(i)
                ->setSelected(
                    names.contains(Find<QListWidget>(dialog, "ThemesList")->item(i)->text()));
    }
    // Captions of every recorded message in the order shown, which lets a test check which
    // questions were asked.
    QStringList Captions() const {
        QStringList captions;
        for (const auto& m : env.messages.messages)
            captions << m.caption;
        return captions;
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
    RecordingShell shell;
    int ended = 0;
};
} // namespace

TEST_F(SettingsTest, EveryControlCarriesItsNameAndCaption) {
    TFSettings dialog(Objects());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Settings"));
    // The dialog opens at NormalSize, which must be at least 428 by 438.
    EXPECT_EQ(dialog.size(), dialog.NormalSize());
    EXPECT_GE(dialog.width(), 428);
    EXPECT_GE(dialog.height(), 438);
    // Every caption has the room it needs.
    EXPECT_TRUE(dialog.NormalSize().expandedTo(dialog.minimumSizeHint()) == dialog.NormalSize());
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"bOK", "&OK"},
        {"bCancel", "&Cancel"},
        {"bAutoDetect", "Auto-Detect"},
        {"Reset", "Reset"},
        {"bNewTheme", "&Create New.."},
        {"bGoThemes", "Go to Themes"},
        {"bDeleteTheme", "&Delete"},
        {"bDownloadThemes", "&Download Themes"},
        {"bSetActive", "&Set Default"},
    };
    for (const auto& b : buttons) {
        const auto* button = dialog.findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromLatin1(b.caption)) << b.name;
    }
    EXPECT_TRUE(Find<QPushButton>(dialog, "bOK")->isDefault());
    const struct {
        const char* name;
        const char* caption;
        bool shown;
    } boxes[] = {
        {"cCycleAdapters", "Cycle active adapters when I double click the display window", true},
        {"cAlwaysOnTop", "Always on top", true},
        {"cPlaceTrayIcon", "Exist in Windows system tray", true},
        {"cMinimizeOnStart", "Minimize on Startup", true},
        {"cSnapToScreen", "Snap to edges of screen", true},
        {"cLoadOnStartup", "Load on Windows startup", true},
        {"cShowDropShadow", "Show drop shadow", true},
        {"cAutoCheck", "Automatically check for updates", true},
        {"cDimOnSwitch", "Dim on task switch", true},
        {"cDimOnIdle", "Dim after idle for", true},
        {"cClickThrough", "Enable click-through mode", false},
        {"cEnableBalloons", "Enable balloon messages", false},
    };
    for (const auto& b : boxes) {
        const auto* box = dialog.findChild<QCheckBox*>(QLatin1String(b.name));
        ASSERT_NE(box, nullptr) << b.name;
        EXPECT_EQ(box->text(), QString::fromLatin1(b.caption)) << b.name;
        // isHidden is used because the dialog is never shown, and on an unshown dialog isVisible
        // is false for every child.
        EXPECT_EQ(!box->isHidden(), b.shown) << b.name;
    }
    const struct {
        const char* name;
        int minimum;
        int maximum;
    } numbers[] = {
        {"udIdle", 1, 60}, {"udDimFactor", 1, 90}, {"udAccuracy", 0, 14}, {"udMonthBegin", 1, 31}};
    for (const auto& n : numbers) {
        const auto* box = dialog.findChild<TUpDown*>(QLatin1String(n.name));
        ASSERT_NE(box, nullptr) << n.name;
        EXPECT_EQ(box->minimum(), n.minimum) << n.name;
        EXPECT_EQ(box->maximum(), n.maximum) << n.name;
    }
    const auto* track = dialog.findChild<QSlider*>(QStringLiteral("trackAverager"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->minimum(), 0);
    EXPECT_EQ(track->maximum(), 10);
    EXPECT_NE(dialog.findChild<QLineEdit*>(QStringLiteral("eMonthBegin")), nullptr);
    EXPECT_NE(dialog.findChild<QLabel*>(QStringLiteral("LDateSuffix")), nullptr);
    EXPECT_NE(dialog.findChild<QComboBox*>(QStringLiteral("cbAdapters")), nullptr);
    EXPECT_NE(dialog.findChild<QListWidget*>(QStringLiteral("ThemesList")), nullptr);
    EXPECT_NE(dialog.findChild<QTextBrowser*>(QStringLiteral("Browser")), nullptr);

    const auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("ContentPages"));
    ASSERT_NE(pages, nullptr);
    // The three pages of old, then the data caps.
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Data"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Themes"));
    EXPECT_EQ(pages->tabText(3), QStringLiteral("Quota"));
    EXPECT_EQ(pages->widget(0)->objectName(), QStringLiteral("pGeneral"));
    EXPECT_EQ(pages->widget(2)->objectName(), QStringLiteral("pThemes"));
    EXPECT_EQ(pages->widget(3)->objectName(), QStringLiteral("pQuota"));
    EXPECT_EQ(pages->currentIndex(), 0);
    const auto* inner = dialog.findChild<QTabWidget*>(QStringLiteral("pThemesContent"));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->count(), 2);
    EXPECT_EQ(inner->tabText(0), QStringLiteral("Library"));
    EXPECT_EQ(inner->tabText(1), QStringLiteral("Download"));
    EXPECT_EQ(inner->widget(0)->objectName(), QStringLiteral("pLibrary"));
    EXPECT_EQ(inner->widget(1)->objectName(), QStringLiteral("pDownload"));
}

TEST_F(SettingsTest, OpensWithTheStoredValuesOrTheirDefaults) {
    {
        TFSettings dialog(Objects());
        // With no keys in config.ini, every control shows the setting's default value.
        EXPECT_FALSE(Find<QCheckBox>(dialog, "cCycleAdapters")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "cPlaceTrayIcon")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "cAutoCheck")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "cEnableBalloons")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(dialog, "cClickThrough")->isChecked());
        EXPECT_EQ(Find<TUpDown>(dialog, "udIdle")->value(), 5);
        EXPECT_EQ(Find<TUpDown>(dialog, "udDimFactor")->value(), 50);
        EXPECT_EQ(Find<QSlider>(dialog, "trackAverager")->value(), 5);
        EXPECT_EQ(Find<TUpDown>(dialog, "udAccuracy")->value(), 2);
        EXPECT_EQ(Find<QLineEdit>(dialog, "eMonthBegin")->text(), QStringLiteral("1"));
        // Day 1 with its suffix, st.
        EXPECT_EQ(Find<QLabel>(dialog, "LDateSuffix")->text(), QStringLiteral("st"));
    }
    // Stored values replace the defaults, including the boundary values 0 for averaging and 14 for
    // accuracy.
    EXPECT_TRUE(env.Settings()->Write(Setting::dotrayicon, false));
    EXPECT_TRUE(env.Settings()->Write(Setting::clickthrough, true));
    EXPECT_TRUE(env.Settings()->Write(Setting::showballoons, false));
    EXPECT_TRUE(env.Settings()->Write(Setting::idleperiod, 42));
    EXPECT_TRUE(env.Settings()->Write(Setting::averagedata, 0));
    EXPECT_TRUE(env.Settings()->Write(Setting::accuracy, 14));
    TFSettings dialog(Objects());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "cPlaceTrayIcon")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "cClickThrough")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "cEnableBalloons")->isChecked());
    EXPECT_EQ(Find<TUpDown>(dialog, "udIdle")->value(), 42);
    EXPECT_EQ(Find<QSlider>(dialog, "trackAverager")->value(), 0);
    EXPECT_EQ(Find<TUpDown>(dialog, "udAccuracy")->value(), 14);
}

TEST_F(SettingsTest, MonthStartShowsTheDayAndItsSuffix) {
    const struct {
        int offset;
        const char* day;
        const char* suffix;
    } cases[] = {{1, "2", "nd"}, {29, "30", "th"}, {0, "1", "st"}, {20, "21", "st"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(env.Settings()->Write(Setting::monthoffset, c.offset));
        TFSettings dialog(Objects());
        EXPECT_EQ(Find<QLineEdit>(dialog, "eMonthBegin")->text(), QString::fromLatin1(c.day))
            << c.offset;
        EXPECT_EQ(Find<QLabel>(dialog, "LDateSuffix")->text(), QString::fromLatin1(c.suffix))
            << c.offset;
    }
}

TEST_F(SettingsTest, TheSuffixFollowsTheArrowsNotTyping) {
    EXPECT_TRUE(env.Settings()->Write(Setting::monthoffset, 19));
    TFSettings dialog(Objects());
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pData"));
    // Offset 19 shows day 20; each Up arrow steps one day and updates the suffix: 21st, 22nd,
    // 23rd.
    for (const char* suffix : {"st", "nd", "rd"}) {
        QTest::keyClick(Find<TUpDown>(dialog, "udMonthBegin"), Qt::Key_Up);
        EXPECT_EQ(Find<QLabel>(dialog, "LDateSuffix")->text(), QString::fromLatin1(suffix))
            << Find<TUpDown>(dialog, "udMonthBegin")->value();
    }
    EXPECT_EQ(Find<TUpDown>(dialog, "udMonthBegin")->value(), 23);

    // Typed, the number is taken as it is and the suffix stays until the next step.
    Find<QLineEdit>(dialog, "eMonthBegin")->selectAll();
    // The two typed characters replace the selected text, so the value becomes 12 while the label
    // still reads "rd" from day 23.
    QTest::keyClicks(Find<QLineEdit>(dialog, "eMonthBegin"), QStringLiteral("12"));
    EXPECT_EQ(Find<TUpDown>(dialog, "udMonthBegin")->value(), 12);
    EXPECT_EQ(Find<QLabel>(dialog, "LDateSuffix")->text(), QStringLiteral("rd"));
    // An arrow step recomputes the suffix from the typed value: 12 down to 11 gives "th", not
    // "st".
    QTest::keyClick(Find<TUpDown>(dialog, "udMonthBegin"), Qt::Key_Down);
    EXPECT_EQ(Find<TUpDown>(dialog, "udMonthBegin")->value(), 11);
    EXPECT_EQ(Find<QLabel>(dialog, "LDateSuffix")->text(), QStringLiteral("th"));

    Find<QPushButton>(dialog, "bOK")->click();
    // Day 11 is stored as offset 10.
    EXPECT_EQ(env.Settings()->Read(Setting::monthoffset), 10);
}

TEST_F(SettingsTest, OkStoresEveryKeyInOrderAndAppliesThem) {
    env.CreateDataMine();
    TFSettings dialog(Objects());
    // The combo follows the table's order (lo, eth0, wlan0, eth1), so index 2 is wlan0.
    Find<QComboBox>(dialog, "cbAdapters")->setCurrentIndex(2); // wlan0
    Find<QCheckBox>(dialog, "cCycleAdapters")->setChecked(true);
    Find<QCheckBox>(dialog, "cAlwaysOnTop")->setChecked(true);
    Find<TUpDown>(dialog, "udIdle")->setValue(17);
    Find<TUpDown>(dialog, "udDimFactor")->setValue(80);
    Find<QSlider>(dialog, "trackAverager")->setValue(3);
    Find<TUpDown>(dialog, "udAccuracy")->setValue(4);
    Find<TUpDown>(dialog, "udMonthBegin")->setValue(15);
    Find<QCheckBox>(dialog, "cClickThrough")->setChecked(true);
    // Keys new to config.ini are appended, so the file shows the order of writing.
    env.Settings()->DeleteKey(QStringLiteral("settings"), QStringLiteral("activeadapter"));
    Find<QPushButton>(dialog, "bOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QStringList keys;
    for (const QString& line : Config().split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char('=')))
            keys << line.section(QLatin1Char('='), 0, 0);
    // The two migration keys already in the file keep their lines. activeadapter, deleted just
    // before OK, reappears at the place where OK writes it, between dimfactor and averagedata.
    EXPECT_EQ(keys,
              (QStringList{"logsmigrated",   "logsmigrated2",   "cycleadapters", "alwaysontop",
                           "dotrayicon",     "minimizeonstart", "snaptoscreen",  "loadonstartup",
                           "showdropshadow", "dimonswitch",     "dimonidle",     "clickthrough",
                           "idleperiod",     "dimfactor",       "activeadapter", "averagedata",
                           "showballoons",   "autocheck",       "accuracy",      "monthoffset"}));
    EXPECT_EQ(env.Settings()->Read(Setting::activeadapter), QStringLiteral("00-1A-2B-3C-4D-02"));
    EXPECT_TRUE(env.Settings()->Read(Setting::cycleadapters));
    EXPECT_TRUE(env.Settings()->Read(Setting::clickthrough));
    EXPECT_TRUE(env.Settings()->Read(Setting::showballoons));
    EXPECT_EQ(env.Settings()->Read(Setting::idleperiod), 17);
    EXPECT_EQ(env.Settings()->Read(Setting::dimfactor), 80);
    // Day 15 is stored as offset 14.
    EXPECT_EQ(env.Settings()->Read(Setting::monthoffset), 14);
    // Applied at once.
    ASSERT_NE(env.Mine()->ActiveAdapter, nullptr);
    // The chosen adapter, the averaging, the accuracy and the month offset reach the data mine at
    // once, without a restart.
    EXPECT_EQ(env.Mine()->ActiveAdapter->Description, QStringLiteral("wlan0"));
    EXPECT_EQ(env.Mine()->Adapters->AverageData, 3);
    EXPECT_EQ(env.Mine()->Accuracy, 4);
    EXPECT_EQ(env.Mine()->Archives->MonthOffset, 14);
    // The autostart entry is written or removed as the box says.
    EXPECT_FALSE(env.desktop.autostart);
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST_F(SettingsTest, OkWithoutAnyAdapterStoresTheRestAndKeepsTheWatchedOne) {
    // With no interfaces the adapter combo is empty. OK must still store the other controls and
    // keep the configured adapter key rather than clear it.
    table.rows.clear();
    EXPECT_TRUE(env.Settings()->Write(Setting::activeadapter, QStringLiteral("00-1A-2B-3C-4D-09")));
    env.CreateDataMine();
    TFSettings dialog(Objects());
    EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->count(), 0);
    Find<TUpDown>(dialog, "udDimFactor")->setValue(33);
    Find<QPushButton>(dialog, "bOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_EQ(env.Settings()->Read(Setting::activeadapter), QStringLiteral("00-1A-2B-3C-4D-09"));
    EXPECT_EQ(env.Settings()->Read(Setting::dimfactor), 33);
    // monthoffset is written even though the day was never touched.
    EXPECT_TRUE(env.Settings()->Exists(Setting::monthoffset));
}

TEST_F(SettingsTest, CancelWritesNothing) {
    env.CreateDataMine();
    // The recorded autostart entry exists before the dialog opens; Cancel must leave it alone
    // along with the file and the mine.
    env.desktop.autostart = true;
    const QByteArray before = env.ReadFile(QStringLiteral("config.ini"));
    TFSettings dialog(Objects());
    Find<QComboBox>(dialog, "cbAdapters")->setCurrentIndex(3);
    Find<QCheckBox>(dialog, "cAlwaysOnTop")->setChecked(true);
    Find<QCheckBox>(dialog, "cLoadOnStartup")->setChecked(false);
    Find<TUpDown>(dialog, "udMonthBegin")->setValue(9);
    Find<QPushButton>(dialog, "bCancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(env.ReadFile(QStringLiteral("config.ini")), before);
    EXPECT_TRUE(env.desktop.autostart);
    // The mine keeps lo, the adapter it chose on its own, even though index 3 was picked before
    // Cancel.
    EXPECT_EQ(env.Mine()->ActiveAdapter->Description, QStringLiteral("lo"));
}

TEST_F(SettingsTest, TheAutostartEntryDecidesTheBoxAndOkWritesOrRemovesIt) {
    // Present while the setting says no: the box shows what the session will do.
    env.desktop.autostart = true;
    env.desktop.autostartProgram = QStringLiteral("/usr/bin/meterlyn");
    EXPECT_TRUE(env.Settings()->Write(Setting::loadonstartup, false));
    {
        TFSettings dialog(Objects());
        EXPECT_TRUE(Find<QCheckBox>(dialog, "cLoadOnStartup")->isChecked());
        Find<QPushButton>(dialog, "bOK")->click();
    }
    EXPECT_TRUE(env.Settings()->Read(Setting::loadonstartup));
    EXPECT_TRUE(env.desktop.autostart);
    // OK rewrites the entry to run the current executable, replacing the program path recorded
    // before.
    EXPECT_EQ(env.desktop.autostartProgram, QCoreApplication::applicationFilePath());

    // Unchecked, OK removes it; once more without an entry does no harm.
    for (int round = 0; round < 2; ++round) {
        TFSettings dialog(Objects());
        EXPECT_EQ(Find<QCheckBox>(dialog, "cLoadOnStartup")->isChecked(), round == 0);
        Find<QCheckBox>(dialog, "cLoadOnStartup")->setChecked(false);
        Find<QPushButton>(dialog, "bOK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(env.desktop.autostart);
        EXPECT_FALSE(env.Settings()->Read(Setting::loadonstartup));
    }
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST_F(SettingsTest, ComingBackToGeneralShowsTheWatchedAdapterAgain) {
    EXPECT_TRUE(env.Settings()->Write(Setting::activeadapter, QStringLiteral("00-1A-2B-3C-4D-01")));
    env.CreateDataMine();
    TFSettings dialog(Objects());
    ASSERT_EQ(Find<QComboBox>(dialog, "cbAdapters")->count(), 4);
    EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->itemText(1),
              QStringLiteral("eth0 @00-1A-2B-3C-4D-01"));
    EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentIndex(), 1);
    Find<QComboBox>(dialog, "cbAdapters")->setCurrentIndex(3);
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pData"));
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pGeneral"));
    // Coming back to General rebuilds the list and selects the stored adapter again, dropping the
    // unsaved pick of index 3.
    EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->count(), 4);
    EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentIndex(), 1);
}

TEST_F(SettingsTest, AutoDetectSkipsAdaptersWithoutAddressOrTrafficBothWays) {
    env.CreateDataMine();
    {
        TFSettings dialog(Objects());
        EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentIndex(),
                  0); // loopback, chosen by the data mine
        Find<QPushButton>(dialog, "bAutoDetect")->click();
        // lo is skipped for lacking a hardware address, eth0 because it only sends and eth1
        // because it has no traffic, which leaves wlan0.
        EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentText(),
                  QStringLiteral("wlan0 @00-1A-2B-3C-4D-02"));
    }
    // An interface without hardware address goes by a key of its own (its name) and is still
    // skipped; with no adapter qualifying, the selection stays.
    env.Mine()->Adapters->List[0]->PhysicalAddress = QStringLiteral("lo");
    // lo now has its name as its key and wlan0 no received bytes, so no adapter qualifies.
    env.Mine()->Adapters->List[2]->LastIn = 0;
    TFSettings dialog(Objects());
    Find<QComboBox>(dialog, "cbAdapters")->setCurrentIndex(3);
    Find<QPushButton>(dialog, "bAutoDetect")->click();
    EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentIndex(), 3);
    // The free function returns -1 when the only candidate is the lo entry.
    EXPECT_EQ(AutoDetectAdapter(env.Mine(), QStringList{QStringLiteral("lo @lo")}), -1);
}

TEST_F(SettingsTest, AutoDetectPrefersTheInterfaceOfTheDefaultRoute) {
    // Rows get names equal to their descriptions so that route rows can refer to them, and lo is
    // marked as loopback.
    for (TInterfaceRow& row : table.rows)
        row.Name = row.Description;
    table.rows[0].Loopback = true;
    struct Case {
        const char* what;
        QList<TRouteRow> routes;
        QString expected;
    };
    const Case cases[] = {
        // eth1 reports no speed and no traffic (a Wi-Fi card before its first sample).
        {"through eth1",
         {{QStringLiteral("eth1"), 0, false}},
         QStringLiteral("eth1 @00-1A-2B-3C-4D-03")},
        {"through loopback: the traffic rule",
         {{QStringLiteral("lo"), 0, false}},
         QStringLiteral("wlan0 @00-1A-2B-3C-4D-02")},
        {"through an unknown interface",
         {{QStringLiteral("ppp0"), 0, true}},
         QStringLiteral("wlan0 @00-1A-2B-3C-4D-02")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table.routes = c.routes;
        env.CreateDataMine();
        EXPECT_TRUE(
            env.Settings()->Write(Setting::activeadapter, QStringLiteral("00-00-00-00-00-00")));
        env.Mine()->SelectAdapter(QStringLiteral("00-00-00-00-00-00"));
        TFSettings dialog(Objects());
        EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentIndex(), 0);
        Find<QPushButton>(dialog, "bAutoDetect")->click();
        EXPECT_EQ(Find<QComboBox>(dialog, "cbAdapters")->currentText(), c.expected);
        // Each case builds its mine from its own routes, so the previous one is destroyed first.
        env.DestroyDataMine();
    }
}

TEST_F(SettingsTest, DeletingThemesAsksOnceForTheDefaultOnly) {
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        WriteTheme(QString::fromLatin1(name));
    EXPECT_TRUE(env.Settings()->Write(Setting::activetheme, QStringLiteral("Beta")));
    TFSettings dialog(Objects());
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    // The four themes are listed alphabetically, not in the order they were written.
    ASSERT_EQ(Listed(dialog), (QStringList{"Alpha", "Beta", "Delta", "Gamma"}));
    Select(dialog, {"Alpha", "Beta", "Gamma"});
    // One Yes for the shared confirmation of all selected themes and one for the extra question
    // about the default Beta.
    env.messages.answers = {true, true};
    Find<QPushButton>(dialog, "bDeleteTheme")->click();
    ASSERT_EQ(env.messages.messages.size(), 2u);
    EXPECT_EQ(env.messages.messages[0].caption, QStringLiteral("Delete"));
    EXPECT_EQ(env.messages.messages[0].text,
              QStringLiteral("Are you sure you want to delete the selected themes permanently?"));
    EXPECT_EQ(env.messages.messages[1].caption, QStringLiteral("Delete Default"));
    EXPECT_EQ(env.messages.messages[1].text,
              QStringLiteral("'Beta' is set as the default theme. Are you sure you want to "
                             "delete it?"));
    EXPECT_EQ(env.messages.messages[1].icon, MessageIcon::Question);
    // Alpha, Beta and Gamma are gone from the list, and Beta's folder is gone from disk.
    EXPECT_EQ(Listed(dialog), QStringList{"Delta"});
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Themes/Beta")));
}

TEST_F(SettingsTest, DeletingKeepsTheDefaultOnNoAndEverythingOnAFirstNo) {
    for (const char* name : {"Alpha", "Beta", "Darvelo"})
        WriteTheme(QString::fromLatin1(name));
    EXPECT_TRUE(env.Settings()->Write(Setting::activetheme, QStringLiteral("Beta")));
    TFSettings dialog(Objects());
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    Select(dialog, {"Alpha", "Beta"});
    // A No to the first question cancels everything and asks nothing about the default.
    env.messages.answers = {false};
    Find<QPushButton>(dialog, "bDeleteTheme")->click();
    EXPECT_EQ(Captions(), QStringList{"Delete"});
    EXPECT_EQ(Listed(dialog), (QStringList{"Alpha", "Beta", "Darvelo"}));

    env.messages.messages.clear();
    Select(dialog, {"Alpha", "Beta"});
    // Yes and then No deletes Alpha but keeps the default Beta.
    env.messages.answers = {true, false};
    Find<QPushButton>(dialog, "bDeleteTheme")->click();
    EXPECT_EQ(Captions(), (QStringList{"Delete", "Delete Default"}));
    EXPECT_EQ(Listed(dialog), (QStringList{"Beta", "Darvelo"}));

    // Without "activetheme" no theme is the default, not even the one its reading defaults to.
    env.Settings()->DeleteKey(QStringLiteral("settings"), QStringLiteral("activetheme"));
    env.messages.messages.clear();
    Select(dialog, {"Darvelo"});
    env.messages.answers = {true};
    // With the key deleted only the general question is asked before Darvelo is removed.
    Find<QPushButton>(dialog, "bDeleteTheme")->click();
    EXPECT_EQ(Captions(), QStringList{"Delete"});
    EXPECT_EQ(Listed(dialog), QStringList{"Beta"});

    // Nothing selected: no question, the list is read again.
    env.messages.messages.clear();
    Select(dialog, {});
    WriteTheme(QStringLiteral("Added"));
    // The new folder Added appears although nothing was deleted, because the button reads the
    // folder list again.
    Find<QPushButton>(dialog, "bDeleteTheme")->click();
    EXPECT_TRUE(env.messages.messages.empty());
    EXPECT_EQ(Listed(dialog), (QStringList{"Added", "Beta"}));
}

TEST_F(SettingsTest, SetDefaultWritesAtOnceAndLoadsOnYes) {
    WriteTheme(QStringLiteral("Good"));
    WriteTheme(QStringLiteral("Other"));
    // A truncated document, so loading this theme fails.
    env.WriteFile(QStringLiteral("Themes/Broken/repositary.xml"), "<theme><element");
    TTheme theme;
    TFSettings dialog(Objects(&theme));
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    Select(dialog, {"Other"});
    // The default is written before the question is asked; answering No leaves the given theme
    // unloaded, with an empty FileName.
    env.messages.answers = {false};
    Find<QPushButton>(dialog, "bSetActive")->click();
    EXPECT_EQ(env.Settings()->Read(Setting::activetheme), QStringLiteral("Other"));
    EXPECT_EQ(theme.FileName(), QString());
    ASSERT_EQ(Captions(), QStringList{"Load Default"});
    EXPECT_EQ(env.messages.messages[0].text,
              QStringLiteral("Do you want to load the new default theme now?"));

    Select(dialog, {"Good"});
    env.messages.answers = {true};
    // Yes loads the chosen theme into the TTheme passed to the dialog.
    Find<QPushButton>(dialog, "bSetActive")->click();
    EXPECT_EQ(env.Settings()->Read(Setting::activetheme), QStringLiteral("Good"));
    EXPECT_EQ(theme.FileName(), ThemeFile(QStringLiteral("Good")));

    // A theme that fails to load is reported; the setting stays written.
    env.messages.messages.clear();
    Select(dialog, {"Broken"});
    env.messages.answers = {true};
    Find<QPushButton>(dialog, "bSetActive")->click();
    EXPECT_EQ(env.Settings()->Read(Setting::activetheme), QStringLiteral("Broken"));
    // The load error follows the question, under the program caption with an Error icon.
    ASSERT_EQ(Captions(), (QStringList{"Load Default", "Meterlyn"}));
    EXPECT_EQ(env.messages.messages[1].icon, MessageIcon::Error);
}

TEST_F(SettingsTest, ThemesFolderAndAddonsPageOpenOnTheDesktop) {
    TFSettings dialog(Objects());
    Find<QPushButton>(dialog, "bGoThemes")->click();
    Find<QPushButton>(dialog, "bDownloadThemes")->click();
    // The Themes folder is opened with its trailing slash, followed by the addons page.
    EXPECT_EQ(shell.opened,
              (QStringList{env.DataPath() + QStringLiteral("Themes/"),
                           QStringLiteral("http://meterlyn.darvelo.example/products/meterlyn/2-0/"
                                          "addons.php")}));
}

// Only while Download is the shown inner tab is the dialog twice the normal width; leaving it, or
// leaving the Themes page, restores the normal size.
TEST_F(SettingsTest, TheDownloadPageDoublesTheWidthOnlyWhileItIsShown) {
    TFSettings dialog(Objects());
    const QSize normal = dialog.NormalSize();
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    EXPECT_EQ(dialog.size(), normal);
    Find<QTabWidget>(dialog, "pThemesContent")
        ->setCurrentWidget(Find<QWidget>(dialog, "pDownload"));
    EXPECT_EQ(dialog.size(), QSize(normal.width() * 2, normal.height()));
    Find<QTabWidget>(dialog, "pThemesContent")->setCurrentWidget(Find<QWidget>(dialog, "pLibrary"));
    EXPECT_EQ(dialog.size(), normal);

    Find<QTabWidget>(dialog, "pThemesContent")
        ->setCurrentWidget(Find<QWidget>(dialog, "pDownload"));
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pData"));
    EXPECT_EQ(dialog.size(), normal);
    // Back on Themes the Library is shown, at the normal width.
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    // Coming back to Themes always shows Library, so the normal width holds.
    EXPECT_EQ(Find<QTabWidget>(dialog, "pThemesContent")->currentWidget(),
              Find<QWidget>(dialog, "pLibrary"));
    EXPECT_EQ(dialog.size(), normal);
    // No page fetch is left running after these switches.
    EXPECT_FALSE(dialog.Fetching());
}

TEST_F(SettingsTest, TheDownloadPageShowsTheSitesPageWithLinksForTheBrowser) {
    PageServer server;
    // The reply declares ISO-8859-1 and carries the single byte \xe9, so the page must be decoded
    // by its charset to show "Café".
    server.reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\n\r\n"
                   "<html><body><h1>Theme packs</h1><p>Caf\xe9</p>"
                   "<a href=\"/themes/blue.dtp\">Blue</a><img src=\"file:///etc/hostname\">"
                   "</body></html>";
    TAddonsPage::SetAddonsServer(QStringLiteral("127.0.0.1"), server.Port());
    TFSettings dialog(Objects());
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    Find<QTabWidget>(dialog, "pThemesContent")
        ->setCurrentWidget(Find<QWidget>(dialog, "pDownload"));
    ASSERT_TRUE(WaitFor([&] {
        return Find<TPageViewer>(dialog, "Browser")
            ->toPlainText()
            .contains(QStringLiteral("Theme packs"));
    })) << Find<TPageViewer>(dialog, "Browser")->toPlainText().toStdString();
    // The request asks for the addons page path with HTTP/1.0.
    EXPECT_TRUE(server.request.startsWith("GET /products/meterlyn/2-0/addons.php HTTP/1.0\r\n"));
    EXPECT_TRUE(
        Find<TPageViewer>(dialog, "Browser")->toPlainText().contains(QStringLiteral("Caf\u00e9")));
    // The page in the data folder was only on its way.
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("addons.htm")));

    // A relative link is resolved against the addons host and handed to the shell. A file: link is
    // not opened.
    Q_EMIT Find<TPageViewer>(dialog, "Browser")
        ->anchorClicked(QUrl(QStringLiteral("/themes/blue.dtp")));
    Q_EMIT Find<TPageViewer>(dialog, "Browser")
        ->anchorClicked(QUrl(QStringLiteral("file:///etc/hostname")));
    EXPECT_EQ(shell.opened,
              QStringList{QStringLiteral("http://meterlyn.darvelo.example/themes/blue.dtp")});
    // The file: image is not loaded into the page: loadResource returns a null result.
    EXPECT_TRUE(Find<TPageViewer>(dialog, "Browser")
                    ->loadResource(QTextDocument::ImageResource,
                                   QUrl(QStringLiteral("file:///etc/hostname")))
                    .isNull());
}

TEST_F(SettingsTest, TheDownloadPageSaysSoWhenTheSiteCannotBeReached) {
    PageServer server;
    // An empty reply, a 404 and a 500: none of them counts as the page, not even the 500 whose
    // body holds the expected heading.
    const QByteArray replies[] = {
        "", // the connection closes without a word
        "HTTP/1.0 404 Not Found\r\n\r\nNo such page",
        "HTTP/1.0 500 Internal Server Error\r\n\r\n<h1>Theme packs</h1>",
    };
    for (const QByteArray& reply : replies) {
        server.reply = reply;
        TAddonsPage::SetAddonsServer(QStringLiteral("127.0.0.1"), server.Port());
        TFSettings dialog(Objects());
        Find<QTabWidget>(dialog, "ContentPages")
            ->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
        Find<QTabWidget>(dialog, "pThemesContent")
            ->setCurrentWidget(Find<QWidget>(dialog, "pDownload"));
        EXPECT_TRUE(WaitFor([&] {
            return Find<TPageViewer>(dialog, "Browser")
                ->toPlainText()
                .contains(QStringLiteral("could not be loaded"));
        })) << reply.toStdString();
        // The failure text includes the addons page address so the user can open it elsewhere.
        EXPECT_TRUE(Find<TPageViewer>(dialog, "Browser")
                        ->toPlainText()
                        .contains(TAddonsPage::AddonsPageUrl()));
        EXPECT_FALSE(Find<TPageViewer>(dialog, "Browser")
                         ->toPlainText()
                         .contains(QStringLiteral("Theme packs")));
    }
    // Nobody listening at all.
    TAddonsPage::SetAddonsServer(QStringLiteral("127.0.0.1"), ClosedPort());
    TFSettings dialog(Objects());
    Find<QTabWidget>(dialog, "ContentPages")->setCurrentWidget(Find<QWidget>(dialog, "pThemes"));
    Find<QTabWidget>(dialog, "pThemesContent")
        ->setCurrentWidget(Find<QWidget>(dialog, "pDownload"));
    EXPECT_TRUE(WaitFor([&] {
        return Find<TPageViewer>(dialog, "Browser")
            ->toPlainText()
            .contains(QStringLiteral("could not be loaded"));
    }));
    // Failures are shown inside the page only, never as message boxes.
    EXPECT_TRUE(env.messages.messages.empty());
}

TEST_F(SettingsTest, ResetWipesTheDataFolderReadOnlyFilesIncludedAndEndsTheProgram) {
    env.CreateDataMine();
    env.WriteFile(QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat"), QByteArray(24, '\0'));
    WriteTheme(QStringLiteral("Mine"));
    const QString theme = env.DataPath() + QStringLiteral("Themes/Mine");
    // A read-only file, a folder without write permission and a read-only config.ini must still be
    // removed by the wipe.
    QFile::setPermissions(theme + QStringLiteral("/repositary.xml"), QFile::ReadOwner);
    QFile::setPermissions(theme, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(env.DataPath() + QStringLiteral("config.ini"), QFile::ReadOwner);

    TFSettings dialog(Objects());
    // Anything but Yes leaves everything.
    Find<QPushButton>(dialog, "Reset")->click();
    EXPECT_TRUE(QFileInfo::exists(theme + QStringLiteral("/repositary.xml")));
    EXPECT_EQ(ended, 0);

    env.messages.messages.clear();
    env.messages.answers = {true};
    // The dialog is shown so that the test can see Reset hide it.
    dialog.show();
    Find<QPushButton>(dialog, "Reset")->click();
    EXPECT_FALSE(dialog.isVisible());
    // Only files the program makes are in the folder, so the folder itself is removed as well.
    EXPECT_FALSE(QFileInfo::exists(env.DataPath()));
    ASSERT_EQ(Captions(), (QStringList{"Reset", "Restart"}));
    EXPECT_EQ(env.messages.messages[0].text,
              QStringLiteral("Are you sure you want to restore Meterlyn to its default state?"
                             "\r\n\r\nAll logs, themes and settings will be permanently lost"));
    EXPECT_EQ(env.messages.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(env.messages.messages[1].text,
              QStringLiteral("Meterlyn will now close. Please restart Meterlyn for the changes "
                             "to take effect"));
    EXPECT_EQ(env.messages.messages[1].icon, MessageIcon::Information);
    // The program end runs once, and the wiped flag is set for whatever runs after it.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(DataFolderWiped());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(SettingsTest, ResetDeletesOnlyWhatTheProgramMadeInTheDataFolder) {
    env.CreateDataMine();
    const QStringList made = {
        QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat"),
        QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat.journal"),
        QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat.damaged.2"),
        QStringLiteral("Logs/.00-1A-2B-3C-4D-02.dat.k3j9x.new"),
        QStringLiteral("Logs/counters.state"),
        QStringLiteral("Logs/00-1A-2B-3C-4D-02.hours"),
        QStringLiteral("Logs/00-1A-2B-3C-4D-02.hours.journal"),
        QStringLiteral("meterlyn-0123abcd-service.socket"),
        QStringLiteral("Themes/Mine/repositary.xml"),
        QStringLiteral("Themes.partial/Half/repositary.xml"),
        QStringLiteral("meterlyn.xml"),
        QStringLiteral("meterlynsetup.deb"),
        QStringLiteral("addons.htm"),
        QStringLiteral(".config.ini.5zq1.new"),
    };
    // Files with names the program does not make, including one next to the logs and a copy of
    // config.ini under another name, must survive the reset.
    const QStringList others = {
        QStringLiteral("Letter.odt"),
        QStringLiteral("Photos/beach.jpg"),
        QStringLiteral("Logs/notes.txt"),
        QStringLiteral("config.ini.bak"),
    };
    for (const QString& file : made + others)
        env.WriteFile(file, "x");

    TFSettings dialog(Objects());
    dialog.show();
    env.messages.answers = {true};
    Find<QPushButton>(dialog, "Reset")->click();

    EXPECT_EQ(Captions(), (QStringList{"Reset", "Restart"}));
    // Logs with their journal, damaged and temporary files, the state and socket files, themes, a
    // partial themes folder, the downloaded page and a temporary settings file all go.
    for (const QString& file : made)
        EXPECT_FALSE(QFileInfo::exists(env.DataPath() + file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("config.ini")));
    EXPECT_FALSE(QFileInfo::exists(env.DataPath() + QStringLiteral("Themes")));
    for (const QString& file : others)
        EXPECT_EQ(env.ReadFile(file), "x") << file.toStdString();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(DataFolderWiped());
}

TEST_F(SettingsTest, ResetRefusesAFolderOthersMayWriteInto) {
    const QString folder = env.DataPath().chopped(1);
    // World-writable, sticky (as /tmp is), and both.
    for (const mode_t mode : {mode_t(0777), mode_t(01700), mode_t(01777)}) {
        env.messages.messages.clear();
        env.WriteFile(QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat"), QByteArray(24, '\0'));
        env.WriteFile(QStringLiteral("config.ini"), "[settings]\n");
        // The mode is set on the data folder itself, which DataPath gives with a trailing slash
        // that chopped(1) removes.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        TFSettings dialog(Objects());
        dialog.show();
        env.messages.answers = {true};
        Find<QPushButton>(dialog, "Reset")->click();
        ::chmod(QFile::encodeName(folder).constData(), 0700);

        // The confirmation is still asked; the refusal follows as an error under the program
        // caption that names the folder.
        ASSERT_EQ(Captions(), (QStringList{"Reset", "Meterlyn"})) << mode;
        EXPECT_EQ(env.messages.messages[1].icon, MessageIcon::Error);
        EXPECT_TRUE(env.messages.messages[1].text.contains(folder))
            << env.messages.messages[1].text.toStdString();
        // The question stays as it was.
        EXPECT_EQ(env.messages.messages[0].text,
                  QStringLiteral("Are you sure you want to restore Meterlyn to its default "
                                 "state?\r\n\r\nAll logs, themes and settings will be "
                                 "permanently lost"));
        EXPECT_TRUE(
            QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat")));
        EXPECT_TRUE(QFileInfo::exists(env.DataPath() + QStringLiteral("config.ini")));
        // Nothing is deleted, the program does not end and the dialog stays open.
        EXPECT_EQ(ended, 0);
        EXPECT_FALSE(DataFolderWiped());
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(SettingsTest, ResetRefusesADataFolderHoldingTheHomeFolder) {
    const QString home = env.DataPath() + QStringLiteral("home");
    QDir().mkpath(home);
    const QByteArray savedHome = qgetenv("HOME");
    // HOME is pointed at a folder inside the data folder, so wiping the data folder would remove
    // the home folder; it is restored right after the click.
    qputenv("HOME", QFile::encodeName(home));
    env.WriteFile(QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat"), QByteArray(24, '\0'));
    TFSettings dialog(Objects());
    dialog.show();
    env.messages.answers = {true};
    Find<QPushButton>(dialog, "Reset")->click();
    qputenv("HOME", savedHome);

    ASSERT_EQ(Captions(), (QStringList{"Reset", "Meterlyn"}));
    EXPECT_EQ(env.messages.messages[1].icon, MessageIcon::Error);
    EXPECT_TRUE(env.messages.messages[1].text.contains(QStringLiteral("home folder")))
        << env.messages.messages[1].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(env.DataPath() + QStringLiteral("Logs/00-1A-2B-3C-4D-02.dat")));
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(DataFolderWiped());
    // The dialog stays open for the user.
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SettingsTest, TheMenuCommandAppliesTheMainElementAndAlwaysOnTop) {
    TTheme theme;
    WriteTheme(QStringLiteral("Plain"));
    // The display gets the theme and the environment's settings and mine, and the theme is pointed
    // at the display before it loads Plain.
    TDisplay display(Objects(&theme));
    theme.SetDisplayTarget(&display);
    theme.LoadTheme(ThemeFile(QStringLiteral("Plain")));
    ASSERT_EQ(display.size(), QSize(60, 40));
    // Changed in the document only: rebuilding "main" brings it to the window.
    theme.Elements().Find(QStringLiteral("main"))->Node().attribute("width").set_value("70");
    bool shown = false;
    // Settings() runs the dialog in its own event loop, so this zero-delay timer fires inside it.
    // It finds the visible dialog, checks that the display is its parent, ticks Always on top and
    // presses OK.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TFSettings*>(w); dialog && dialog->isVisible()) {
                shown = true;
                EXPECT_EQ(dialog->parentWidget(), &display);
                Find<QCheckBox>(*dialog, "cAlwaysOnTop")->setChecked(true);
                Find<QPushButton>(*dialog, "bOK")->click();
            }
    });
    display.Commands().Settings();
    // The timer found and closed the dialog, so Settings() returned.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(env.Settings()->Read(Setting::alwaysontop));
    EXPECT_TRUE(display.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // OK rebuilt the main element from the edited document, so the new width of 70 reaches the
    // window.
    EXPECT_EQ(display.size(), QSize(70, 40));
    // The theme was declared first and is destroyed after the display, so its target is cleared
    // before the display goes.
    theme.SetDisplayTarget(nullptr);
}
