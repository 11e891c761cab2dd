#include "app/FeatureComposition.h"
#include "app/ProgramLook.h"

#include <QApplication>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Hands every result to the reporter the command line chose, then gives back
// what the benchmark left behind (freed heap, cached pixmaps, deferred
// deletes), so that no benchmark runs on the heap or caches of the ones
// before it.
class SettlingReporter : public benchmark::BenchmarkReporter {
public:
    explicit SettlingReporter(std::unique_ptr<benchmark::BenchmarkReporter> reporter)
        : m_reporter(std::move(reporter)) {}

    bool ReportContext(const Context& context) override {
        m_reporter->SetOutputStream(&GetOutputStream());
        m_reporter->SetErrorStream(&GetErrorStream());
        return m_reporter->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        m_reporter->ReportRuns(runs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPixmapCache::clear();
        malloc_trim(0);
    }
    void Finalize() override { m_reporter->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_reporter;
};

// The reporter --benchmark_format names, as the library would make it; null
// for CSV, whose writer aborts on this suite's differing counters.
std::unique_ptr<benchmark::BenchmarkReporter> chosenReporter(int argc, char** argv) {
    std::string format = "console";
    const char* const flag = "--benchmark_format=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            format = argv[i] + std::strlen(flag);
    }
    if (format == "json")
        return std::make_unique<benchmark::JSONReporter>();
    if (format == "csv")
        return nullptr;
    return std::make_unique<benchmark::ConsoleReporter>(isatty(STDOUT_FILENO)
                                                            ? benchmark::ConsoleReporter::OO_Color
                                                            : benchmark::ConsoleReporter::OO_None);
}

} // namespace

// Figures hold pixmap caches and the renderer's benchmarks a canvas widget, so
// the benchmarks need a widget application; the offscreen platform keeps them
// runnable without a display unless a platform is named (xcb for OpenGL).
// Widgets paint in the program's own style and look: Qt's default style
// paints differently and at another cost.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFeatureComposition();
    applyProgramStyleAndLook(app);
    std::unique_ptr<benchmark::BenchmarkReporter> chosen = chosenReporter(argc, argv);
    if (!chosen) {
        std::fputs("CSV output is not available: use --benchmark_format=json\n", stderr);
        return 1;
    }
    SettlingReporter reporter(std::move(chosen));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
