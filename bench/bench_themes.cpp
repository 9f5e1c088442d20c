// One refresh and paint (data update, drawing into the kept picture, copy of what changed to a
// canvas) of each default theme, with a watched loopback adapter whose traffic changes every
// second and a clock that moves on, over a log of one day and one of twenty years (the cost
// must not grow with the log); and of a stress theme of 50 elements with 5 graphs of 500
// values. The sampling step and the log's own saving are left out of the timing.
#include "config/DataFolder.h"
#include "config/SettingsFile.h"
#include "sampling/Adapters.h"
#include "seams/Clock.h"
#include "support/ScriptedInterfaceTable.h"
#include "support/StressTheme.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"
#include "usage/DataMine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
// Text needs a GUI application; it lives until the process ends, like the program's own.
void EnsureGuiApplication() {
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_themes";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

QString SourceDir() {
    // __FILE__ may be relative to the build folder; the source folder is told by the build.
    return QStringLiteral(METERLYN_SOURCE_DIR);
}

class MovingClock final : public IClock {
public:
    TDateTime Now() const override { return now; }
    TDateTime now = EncodeDateTime(QDateTime(QDate(2026, 12, 11), QTime(12, 0)));
};

// A data folder with settings watching the loopback adapter, `days` days of its log, the
// clock above and a scripted interface table.
struct Surroundings {
    explicit Surroundings(int days) {
        SetFolders(dir.path() + QStringLiteral("/data/"), dir.path() + QStringLiteral("/program/"));
        QDir().mkpath(DataFolder() + QStringLiteral("Logs"));
        QFile ini(DataFolder() + QStringLiteral("config.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[settings]\nlogsmigrated=1\nlogsmigrated2=1\nautocheck=0\nmonthoffset=0\n"
                      "averagedata=5\nactiveadapter=00-00-00-00-00-00\n");
        ini.close();
        QByteArray bytes;
        const double today = std::floor(clock.now);
        for (int i = days - 1; i >= 0; --i) {
            char record[24];
            const double date = today - i;
            quint64 raw;
            std::memcpy(&raw, &date, 8);
            qToLittleEndian(raw, record);
            qToLittleEndian(quint64(123456789 + i), record + 8);
            qToLittleEndian(quint64(98765432 + i), record + 16);
            bytes.append(record, 24);
        }
        QFile log(DataFolder() + QStringLiteral("Logs/00-00-00-00-00-00.dat"));
        if (log.open(QIODevice::WriteOnly))
            log.write(bytes);
        log.close();
        settings = std::make_unique<TSettingsFile>(DataFolder() + QStringLiteral("config.ini"));
        SetClock(&clock);
        table.rows = {ScriptedInterfaceTable::Row(1, QStringLiteral("lo"), 0, 0, 0, 0)};
        mine = std::make_unique<TDataMine>(settings.get());
    }
    ~Surroundings() {
        mine.reset();
        settings.reset();
        SetClock(nullptr);
    }
    // One second of steady traffic with a little variation, as loopback traffic has.
    void Second() {
        ++seconds;
        in += 100000 + (seconds * 7919) % 5000;
        out += 100000 + (seconds * 104729) % 3000;
        table.SetCounters(1, in, out);
        mine->Adapters->Tick();
        clock.now += 1.0 / 86400.0;
    }

    QTemporaryDir dir;
    MovingClock clock;
    ScriptedInterfaceTable table;
    std::unique_ptr<TSettingsFile> settings;
    std::unique_ptr<TDataMine> mine;
    quint64 in = 0;
    quint64 out = 0;
    quint64 seconds = 0;
};

void RefreshAndPaint(benchmark::State& state, const QByteArray& xml, int days = 1) {
    EnsureGuiApplication();
    Surroundings surroundings(days);
    QDir().mkpath(DataFolder() + QStringLiteral("Themes/Bench"));
    const QString file = ThemeFile(QStringLiteral("Bench"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(xml);
    out.close();
    TTheme theme(surroundings.mine.get());
    theme.LoadTheme(file);
    TImageCanvas canvas;
    theme.Composition().AddCanvas(&canvas);
    // Histories full, as after a few minutes of running.
    for (int i = 0; i < 500; ++i) {
        surroundings.Second();
        theme.Composition().Refresh();
    }
    for (auto _ : state) {
        state.PauseTiming();
        surroundings.Second();
        state.ResumeTiming();
        theme.Composition().Refresh();
    }
    state.counters["pixels"] = canvas.Image().width() * canvas.Image().height();
}

QByteArray DefaultTheme(const char* name) {
    QFile file(SourceDir() + QStringLiteral("/defaults/Themes/") + QString::fromUtf8(name) +
               QStringLiteral("/repositary.xml"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

static void BM_RefreshDarvelo(benchmark::State& state) {
    RefreshAndPaint(state, DefaultTheme("Darvelo"));
}
BENCHMARK(BM_RefreshDarvelo)->Unit(benchmark::kMicrosecond);

static void BM_RefreshDarvelo20YearLog(benchmark::State& state) {
    RefreshAndPaint(state, DefaultTheme("Darvelo"), 7305);
}
BENCHMARK(BM_RefreshDarvelo20YearLog)->Unit(benchmark::kMicrosecond);

static void BM_RefreshDarveloVista(benchmark::State& state) {
    RefreshAndPaint(state, DefaultTheme("Darvelo (Vista)"));
}
BENCHMARK(BM_RefreshDarveloVista)->Unit(benchmark::kMicrosecond);

static void BM_RefreshStress50(benchmark::State& state) {
    RefreshAndPaint(state, StressTheme());
}
BENCHMARK(BM_RefreshStress50)->Unit(benchmark::kMicrosecond);
