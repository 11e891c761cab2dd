#include <QApplication>

#include <benchmark/benchmark.h>

// Figures hold pixmap caches and the renderer's benchmarks a canvas widget, so
// the benchmarks need a widget application; the offscreen platform keeps them
// runnable without a display unless a platform is named (xcb for OpenGL).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
