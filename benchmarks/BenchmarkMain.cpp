#include <QGuiApplication>

#include <benchmark/benchmark.h>

// Figures hold pixmap caches, so the benchmarks need a GUI application; the
// offscreen platform keeps them runnable without a display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
