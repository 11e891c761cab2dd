// Playing an imported image sequence, whose images stay linked to their
// files and are read around the playhead.
//
// Target, as a ratio within one run:
// - LinkedImages/play300 takes at most 1.5x LinkedImages/decode300 (reading
//   every file once): playback reads each frame's file once, just ahead of
//   the playhead, and lets it go behind it.
#include "core/Director.h"
#include "core/ImportExportService.h"
#include "core/Undo.h"
#include "core/frames/PlaybackService.h"
#include "stopmotion/StopMotionService.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 300;

// 300 numbered 1080p JPEGs, made once.
struct SequenceFolder {
    QTemporaryDir dir;
    QStringList files;
    SequenceFolder() {
        QImage frame(1920, 1080, QImage::Format_RGB32);
        for (int n = 0; n < kFrames; ++n) {
            frame.fill(QColor::fromHsv(n % 360, 90, 220));
            QPainter painter(&frame);
            painter.fillRect(n * 5, 300, 400, 400, Qt::darkCyan);
            painter.end();
            const QString path =
                dir.filePath(QStringLiteral("walk_%1.jpg").arg(n + 1, 4, 10, QLatin1Char('0')));
            frame.save(path, "JPG", 90);
            files.append(path);
        }
    }
};

SequenceFolder& sequence() {
    static SequenceFolder folder;
    return folder;
}

void decode300(benchmark::State& state) {
    // The files are written before the clock starts.
    const QStringList& files = sequence().files;
    for (auto _ : state) {
        for (const QString& file : files) {
            QImage image(file);
            benchmark::DoNotOptimize(image.bits());
        }
    }
}

void play300(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->playback().playhead = 0;
    if (hub->exports().importImageSequenceFiles(sequence().files, QString()) != kFrames) {
        state.SkipWithError("the import did not make one key per file");
        return;
    }
    StopMotionService& cache = hub->stopMotion();
    for (auto _ : state) {
        state.PauseTiming();
        for (Image& image : hub->images)
            image.clearPixmaps();
        cache.markLinkedImageCacheDirty();
        hub->playback().playing = true;
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            hub->showPlaybackFrame(frame);
        state.PauseTiming();
        hub->playback().playing = false;
        state.ResumeTiming();
    }
    Undo::instance()->clear();
    hub->resetScene(1920, 1080);
}

} // namespace

BENCHMARK(decode300)->Name("LinkedImages/decode300")->Unit(benchmark::kMillisecond);
BENCHMARK(play300)->Name("LinkedImages/play300")->Unit(benchmark::kMillisecond);
