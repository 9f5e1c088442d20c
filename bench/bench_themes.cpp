// One refresh and paint (data update, drawing into a fresh surface, copy to a canvas) of each
// default theme and of a stress theme of 50 elements with 5 graphs of 500 values.
#include "config/DataFolder.h"
#include "support/StressTheme.h"
#include "theme/Composition.h"
#include "theme/DisplayCanvas.h"
#include "theme/Theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/..";
}

void RefreshAndPaint(benchmark::State& state, const QByteArray& xml) {
    EnsureGuiApplication();
    QTemporaryDir dir;
    SetFolders(dir.path() + QStringLiteral("/data"), dir.path() + QStringLiteral("/program"));
    QDir().mkpath(dir.path() + QStringLiteral("/data/Themes/Bench"));
    const QString file = ThemeFile(QStringLiteral("Bench"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(xml);
    out.close();
    TTheme theme;
    theme.LoadTheme(file);
    // Histories full, as after a few minutes of running.
    for (int i = 0; i < 500; ++i)
        theme.Composition().Refresh();
    TImageCanvas canvas;
    theme.Composition().AddCanvas(&canvas);
    for (auto _ : state)
        theme.Composition().Refresh();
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

static void BM_RefreshDarveloVista(benchmark::State& state) {
    RefreshAndPaint(state, DefaultTheme("Darvelo (Vista)"));
}
BENCHMARK(BM_RefreshDarveloVista)->Unit(benchmark::kMicrosecond);

static void BM_RefreshStress50(benchmark::State& state) {
    RefreshAndPaint(state, StressTheme());
}
BENCHMARK(BM_RefreshStress50)->Unit(benchmark::kMicrosecond);
