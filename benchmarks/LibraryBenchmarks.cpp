// Opening the background library over a folder of 500 photos.
// Target, as a ratio within one run: BM_BackgroundsReopen (thumbnails kept
// from an earlier start) takes at most a tenth of BM_BackgroundsFirstScan
// (every thumbnail made from its full image).
#include "library/Backgrounds.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kImages = 500;

// Both benchmarks share this folder. The function-local statics build it on the first call only,
// and QTemporaryDir deletes it when the program exits.
const QTemporaryDir& photoFolder() {
    static QTemporaryDir folder;
    // The initializer of this flag does the filling, so later calls skip the 500 JPEG writes.
    static const bool filled = [] {
        QImage photo(1280, 720, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QString root = folder.filePath(QStringLiteral("Backgrounds"));
        for (int i = 0; i < kImages; ++i) {
            // The remainder spreads the photos evenly over set0 to set4, 100 in each: photo7 goes
            // to set2.
            const QString category = root + QStringLiteral("/set%1").arg(i % 5);
            QDir().mkpath(category);
            photo.save(category + QStringLiteral("/photo%1.jpg").arg(i));
        }
        return true;
    }();
    Q_UNUSED(filled);
    return folder;
}

// Deletes just the thumbs folder inside each category; the photos stay for the next scan.
void removeThumbnails(const QString& root) {
    for (const QString& category : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(root + QLatin1Char('/') + category + QStringLiteral("/thumbs")).removeRecursively();
}

void BM_BackgroundsFirstScan(benchmark::State& state) {
    const QString root = photoFolder().filePath(QStringLiteral("Backgrounds"));
    for (auto _ : state) {
        // Deleting old thumbnails is kept off the clock, yet must happen before each scan, or the
        // scan would find them and measure a reopen.
        state.PauseTiming();
        removeThumbnails(root);
        state.ResumeTiming();
        Backgrounds library(nullptr, root, photoFolder().filePath(QStringLiteral("none")));
        benchmark::DoNotOptimize(library.items().size());
    }
}
// The fixed count stops the benchmark library from repeating the slow scan to fill its minimum
// time.
BENCHMARK(BM_BackgroundsFirstScan)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BackgroundsReopen(benchmark::State& state) {
    // The library opened and closed before the loop leaves thumbnails on disk, so this benchmark
    // also holds when run alone.
    const QString root = photoFolder().filePath(QStringLiteral("Backgrounds"));
    { Backgrounds warm(nullptr, root, photoFolder().filePath(QStringLiteral("none"))); }
    for (auto _ : state) {
        Backgrounds library(nullptr, root, photoFolder().filePath(QStringLiteral("none")));
        benchmark::DoNotOptimize(library.items().size());
    }
}
BENCHMARK(BM_BackgroundsReopen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
