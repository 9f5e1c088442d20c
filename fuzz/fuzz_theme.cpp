// Loads arbitrary bytes as a theme document and builds, refreshes and draws the whole theme,
// with a data folder of its own and a data mine on scripted interfaces. A theme may be refused
// (load, build and conversion errors); it may never crash, hang or take memory without bound.
#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "document/ThemeErrors.h"
#include "seams/Clock.h"
#include "seams/InterfaceTable.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"
#include "usage/DataMine.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
class FixedClock final : public IClock {
public:
    TDateTime Now() const override { return 46367.5; } // 11 Dec 2026, noon
};

class ScriptedTable final : public IInterfaceTable {
public:
    QList<TInterfaceRow> Interfaces() const override {
        TInterfaceRow row;
        row.Index = 2;
        row.Name = QStringLiteral("eth0");
        row.Description = QStringLiteral("eth0");
        row.PhysAddr = QByteArray::fromHex("001A2B3C4D5E");
        row.Speed = 100000000;
        counter_ += 12345;
        row.InOctets = row.OutOctets = counter_;
        return {row};
    }
    QList<TAddressRow> Addresses() const override { return {}; }

private:
    mutable quint64 counter_ = 0;
};

struct World {
    World() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_theme";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        SetFolders(root.path() + QStringLiteral("/data"), root.path() + QStringLiteral("/program"));
        QDir().mkpath(DataFolder() + QStringLiteral("Themes/F"));
        SetClock(&clock);
        SetInterfaceTable(&interfaces);
        QFile ini(DataFolder() + QStringLiteral("config.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(
                "[settings]\nlogsmigrated=1\nlogsmigrated2=1\nactiveadapter=00-1A-2B-3C-4D-5E\n");
        ini.close();
        settings = std::make_unique<TSettingsFile>(DataFolder() + QStringLiteral("config.ini"));
        mine = std::make_unique<TDataMine>(settings.get());
        mine->Adapters->Tick();
        mine->Adapters->Tick();
        theme = std::make_unique<TTheme>(mine.get());
        theme->Composition().AddCanvas(&canvas);
    }
    QTemporaryDir root;
    std::unique_ptr<QGuiApplication> app;
    FixedClock clock;
    ScriptedTable interfaces;
    std::unique_ptr<TSettingsFile> settings;
    std::unique_ptr<TDataMine> mine;
    std::unique_ptr<TTheme> theme;
    TImageCanvas canvas;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const QString file = ThemeFile(QStringLiteral("F"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            abort();
        out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        world.theme->LoadTheme(file);
        for (int second = 0; second < 3; ++second) {
            world.mine->Adapters->Tick();
            world.theme->Composition().Refresh();
        }
    } catch (const EMeterlynError&) {
        // Refused: what a theme of the user's may be.
    }
    world.theme->ForgetDocument();
    return 0;
}
