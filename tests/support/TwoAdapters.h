#pragma once

#include "config/SettingsFile.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

// A data folder and an interface table of eth0 (key kEth) and lo, with the engine's settings
// put back after each test.
class TwoAdaptersTest : public ::testing::Test {
protected:
    static inline const QString kEth = QStringLiteral("00-1A-2B-3C-4D-5E");

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        table.rows = {ScriptedInterfaceTable::Row(2, QStringLiteral("eth0"), 0x5E),
                      ScriptedInterfaceTable::Row(1, QStringLiteral("lo"), 0)};
    }
    void TearDown() override { env.DestroyDataMine(); }
    // Opens a config.ini that watches eth0 and skips the log migrations, with lines of its own.
    void OpenSettings(const QByteArray& extra) {
        env.WriteFile(QStringLiteral("config.ini"),
                      "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=" +
                          kEth.toUtf8() + "\n" + extra);
        env.OpenSettingsFile();
    }

    TestEnvironment env;
    ScriptedInterfaceTable table;
};
