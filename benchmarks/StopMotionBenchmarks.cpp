// Rebuilding the stop-motion layer from a folder of stills.
//
// Target, as a ratio within one run:
// - StopMotion/rebuildFrom500Stills takes at most 1.5x
//   StopMotion/decode500Stills (reading every still once): building the keys
//   reads only the headers, and the stills are decoded once for the
//   thumbnails.
#include "core/Director.h"
#include "core/Undo.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStills = 500;

// A saved project whose capture folder holds the stills, made once.
struct StillsFolder {
    QTemporaryDir dir;
    QString project;
    QString images;
    StillsFolder() {
        project = dir.filePath(QStringLiteral("bench.vxproj"));
        images = dir.filePath(QStringLiteral("bench_StopMotion/Images"));
        QDir().mkpath(images);
        QImage still(640, 480, QImage::Format_RGB32);
        for (int n = 0; n < kStills; ++n) {
            still.fill(QColor::fromHsv(n % 360, 120, 200));
            QPainter painter(&still);
            painter.fillRect(n % 500, 100, 140, 200, Qt::darkGray);
            painter.end();
            still.save(images + QStringLiteral("/shot_%1.jpg").arg(n + 1), "JPG", 90);
        }
    }
};

StillsFolder& stills() {
    static StillsFolder folder;
    return folder;
}

void decode500Stills(benchmark::State& state) {
    const QStringList names = QDir(stills().images).entryList(QDir::Files);
    for (auto _ : state) {
        for (const QString& name : names) {
            QImage image(stills().images + QLatin1Char('/') + name);
            benchmark::DoNotOptimize(image.bits());
        }
    }
}

void rebuildFrom500Stills(benchmark::State& state) {
    Director* director = Director::instance();
    StopMotionService& service = director->stopMotion();
    const StopMotionService::RebuildPrompts kept = service.rebuildPrompts;
    service.rebuildPrompts.chooseFolder = [](const QString&, const QString&) {
        return stills().images;
    };
    service.rebuildPrompts.confirm = [](const QString&, const QString&) { return true; };
    service.rebuildPrompts.inform = [](const QString&, const QString&) {};
    for (auto _ : state) {
        state.PauseTiming();
        director->resetScene(1920, 1080);
        director->projectFiles().projectPath = stills().project;
        StopMotionSession::instance()->ensureCaptureFolder();
        Undo::instance()->clear();
        state.ResumeTiming();
        service.rebuildStopMotionFromFolder();
    }
    if (service.stopMotionCaptureCount() != kStills)
        state.SkipWithError("the rebuild did not make one key per still");
    service.rebuildPrompts = kept;
    Undo::instance()->clear();
    director->resetScene(1920, 1080);
}

} // namespace

BENCHMARK(decode500Stills)->Name("StopMotion/decode500Stills")->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildFrom500Stills)
    ->Name("StopMotion/rebuildFrom500Stills")
    ->Unit(benchmark::kMillisecond);
