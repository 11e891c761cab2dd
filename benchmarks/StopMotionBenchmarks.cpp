// Rebuilding the stop-motion layer from a folder of stills, the live view's
// tick and the playhead's step over many captures.
//
// Targets, as ratios within one run:
// - StopMotion/rebuildFrom500Stills takes at most 1.5x
//   StopMotion/decode500Stills (reading every still once): building the keys
//   reads only the headers, and the stills are decoded once for the
//   thumbnails.
// - StopMotion/liveViewTick1080p (a webcam frame fetched by the tick and
//   handed to the canvas overlay) takes at most 2x StopMotion/copy1080p
//   (one QImage::copy of the frame).
// - StopMotion/playheadStep/3000 takes at most 2x StopMotion/playheadStep/30:
//   which captures stay in memory is decided from the windows around the
//   playhead, not from the number of captures.
// - StopMotion/captureClick1080p (the Capture button with a 1920x1080 webcam
//   frame live: the still, its thumbnail and live-view copy handed to the
//   writer thread, the key and undo step made from the pictures in memory)
//   takes at most 0.5x StopMotion/qtJpeg1080p (the same frame written once
//   with QImageWriter): the click encodes nothing. Its counter
//   clickOverTurboJpeg is the click over one writeJpegFile of the frame,
//   both timed in the same run; StopMotion/turboJpeg1080p shows that encode
//   alone.
// - StopMotion/deleteLastCapture and StopMotion/undoDeleteCapture (the key
//   7 and its Ctrl+Z among twelve 1080p captures) each take at most 0.25x
//   StopMotion/captureClick1080p: neither encodes a picture.
#include "../tests/FakeCameras.h"

#include "core/Director.h"
#include "core/Undo.h"
#include "devices/JpegTurbo.h"
#include "devices/Webcam.h"
#include "project/ProjectFileService.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <map>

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
    Director* hub = Director::instance();
    StopMotionService& service = hub->stopMotion();
    const StopMotionService::RebuildPrompts kept = service.rebuildPrompts;
    service.rebuildPrompts.chooseFolder = [](const QString&, const QString&) {
        return stills().images;
    };
    service.rebuildPrompts.confirm = [](const QString&, const QString&) { return true; };
    service.rebuildPrompts.inform = [](const QString&, const QString&) {};
    for (auto _ : state) {
        state.PauseTiming();
        hub->resetScene(1920, 1080);
        hub->projectFiles().projectPath = stills().project;
        StopMotionSession::instance()->ensureCaptureFolder();
        Undo::instance()->clear();
        state.ResumeTiming();
        service.rebuildStopMotionFromFolder();
    }
    if (service.stopMotionCaptureCount() != kStills)
        state.SkipWithError("the rebuild did not make one key per still");
    service.rebuildPrompts = kept;
    Undo::instance()->clear();
    hub->resetScene(1920, 1080);
}

QImage liveFrame() {
    QImage frame(1920, 1080, QImage::Format_RGB32);
    frame.fill(qRgb(70, 90, 120));
    QPainter painter(&frame);
    painter.fillRect(640, 360, 320, 360, QColor(230, 170, 40));
    return frame;
}

void copy1080p(benchmark::State& state) {
    const QImage frame = liveFrame();
    for (auto _ : state) {
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

void liveViewTick1080p(benchmark::State& state) {
    setWebcamBackend(deskCam(liveFrame()));
    StopMotion* engine = StopMotion::instance();
    StopMotionSession* session = StopMotionSession::instance();
    engine->refreshCameraList();
    engine->selectCamera(QStringLiteral("Desk Cam"));
    engine->toggleLiveView();
    // Ticks by hand, one per iteration.
    engine->liveViewTimer.stop();
    const auto tick = [engine] { QMetaObject::invokeMethod(&engine->liveViewTimer, "timeout"); };
    for (int i = 0; i < 500 && engine->liveViewState != 2; ++i) {
        tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (engine->liveViewState != 2)
        state.SkipWithError("the webcam delivered no frame");
    for (auto _ : state) {
        tick();
        const QImage shown = session->keyedLiveViewImage();
        benchmark::DoNotOptimize(shown.constBits());
    }
    engine->selectCamera(QString());
    setWebcamBackend(nullptr);
}

void qtJpeg1080p(benchmark::State& state) {
    const QImage frame = liveFrame();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("still.jpg"));
    for (auto _ : state) {
        QImageWriter writer(path, "jpg");
        writer.setQuality(95);
        if (!writer.write(frame))
            state.SkipWithError("QImageWriter could not write the still");
    }
}

void turboJpeg1080p(benchmark::State& state) {
    const QImage frame = liveFrame();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("still.jpg"));
    for (auto _ : state) {
        if (!writeJpegFile(frame, path))
            state.SkipWithError("the still could not be written");
    }
}

// A new scene saved in the folder, the desk camera's 1920x1080 frame live.
bool startDeskCam(const QTemporaryDir& dir) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->projectFiles().projectPath = dir.filePath(QStringLiteral("shots.vxproj"));
    StopMotionSession::instance()->ensureCaptureFolder();
    setWebcamBackend(deskCam(liveFrame()));
    StopMotion* engine = StopMotion::instance();
    engine->refreshCameraList();
    engine->selectCamera(QStringLiteral("Desk Cam"));
    engine->toggleLiveView();
    for (int i = 0; i < 500 && engine->liveViewState != 2; ++i) {
        QMetaObject::invokeMethod(&engine->liveViewTimer, "timeout");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return engine->liveViewState == 2;
}

void stopDeskCam() {
    StopMotion::instance()->selectCamera(QString());
    setWebcamBackend(nullptr);
    Undo::instance()->clear();
    Director::instance()->resetScene(1920, 1080);
}

void captureClick1080p(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    QTemporaryDir dir;
    if (!startDeskCam(dir))
        state.SkipWithError("the webcam delivered no frame");
    StopMotion* engine = StopMotion::instance();
    StopMotionService& captures = Director::instance()->stopMotion();
    const int before = captures.stopMotionCaptureCount();
    const QImage frame = liveFrame();
    const QString still = dir.filePath(QStringLiteral("still.jpg"));
    Clock::duration clicks{};
    Clock::duration encodes{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        engine->capture();
        QCoreApplication::processEvents();
        clicks += Clock::now() - start;
        // The writes behind the press are not the click's, nor is the shown
        // picture's swap for the fitted copy once that is written.
        state.PauseTiming();
        engine->waitForPendingWrites();
        QCoreApplication::processEvents();
        const Clock::time_point encode = Clock::now();
        if (!writeJpegFile(frame, still))
            state.SkipWithError("the still could not be written");
        encodes += Clock::now() - encode;
        state.ResumeTiming();
    }
    state.counters["clickOverTurboJpeg"] =
        encodes.count() > 0 ? double(clicks.count()) / double(encodes.count()) : 0.0;
    if (captures.stopMotionCaptureCount() != before + int(state.iterations()))
        state.SkipWithError("a click made no capture");
    stopDeskCam();
}

// Twelve captures, then the last one deleted and the deletion undone in
// turn; the step named is timed, the other is not.
void deleteOrUndo(benchmark::State& state, bool timeUndo) {
    QTemporaryDir dir;
    if (!startDeskCam(dir))
        state.SkipWithError("the webcam delivered no frame");
    for (int shot = 0; shot < 12; ++shot) {
        StopMotion::instance()->capture();
        QCoreApplication::processEvents();
    }
    StopMotionService& captures = Director::instance()->stopMotion();
    const auto run = [&captures](bool undo) {
        if (undo)
            Undo::instance()->undoIt();
        else
            captures.deleteLastCapture();
        QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (timeUndo)
            run(false);
        state.ResumeTiming();
        run(timeUndo);
        state.PauseTiming();
        if (!timeUndo)
            run(true);
        if (captures.stopMotionCaptureCount() != 12)
            state.SkipWithError("the deletion was not undone");
        state.ResumeTiming();
    }
    stopDeskCam();
}

void deleteLastCapture(benchmark::State& state) {
    deleteOrUndo(state, false);
}

void undoDeleteCapture(benchmark::State& state) {
    deleteOrUndo(state, true);
}

// A saved project whose capture folder holds that many small stills, made
// into its stop-motion layer once.
struct CaptureProject {
    QTemporaryDir dir;
    QString project;
    QString images;
    explicit CaptureProject(int count) {
        project = dir.filePath(QStringLiteral("steps.vxproj"));
        images = dir.filePath(QStringLiteral("steps_StopMotion/Images"));
        QDir().mkpath(images);
        QImage still(64, 36, QImage::Format_RGB32);
        for (int n = 0; n < count; ++n) {
            still.fill(QColor::fromHsv(n % 360, 120, 200));
            still.save(images + QStringLiteral("/shot_%1.jpg").arg(n + 1), "JPG", 80);
        }
    }
};

void playheadStep(benchmark::State& state) {
    const int count = int(state.range(0));
    static std::map<int, std::unique_ptr<CaptureProject>> projects;
    auto& made = projects[count];
    if (!made)
        made = std::make_unique<CaptureProject>(count);
    Director* hub = Director::instance();
    StopMotionService& service = hub->stopMotion();
    const StopMotionService::RebuildPrompts kept = service.rebuildPrompts;
    service.rebuildPrompts.chooseFolder = [&made](const QString&, const QString&) {
        return made->images;
    };
    service.rebuildPrompts.confirm = [](const QString&, const QString&) { return true; };
    service.rebuildPrompts.inform = [](const QString&, const QString&) {};
    hub->resetScene(1920, 1080);
    hub->projectFiles().projectPath = made->project;
    StopMotionSession::instance()->ensureCaptureFolder();
    service.rebuildStopMotionFromFolder();
    Undo::instance()->clear();
    if (service.stopMotionCaptureCount() != count)
        state.SkipWithError("the rebuild did not make one key per still");
    // Back and forth in the middle: each step drops one capture and asks a
    // loader for another, whatever the count.
    const int middle = count / 2;
    int step = 0;
    for (auto _ : state) {
        hub->setPlayheadFrame(middle + (step++ & 1), true, false);
        QCoreApplication::processEvents();
    }
    service.rebuildPrompts = kept;
    hub->resetScene(1920, 1080);
}

} // namespace

BENCHMARK(copy1080p)->Name("StopMotion/copy1080p")->Unit(benchmark::kMicrosecond);
BENCHMARK(liveViewTick1080p)->Name("StopMotion/liveViewTick1080p")->Unit(benchmark::kMicrosecond);
BENCHMARK(qtJpeg1080p)->Name("StopMotion/qtJpeg1080p")->Unit(benchmark::kMillisecond);
BENCHMARK(turboJpeg1080p)->Name("StopMotion/turboJpeg1080p")->Unit(benchmark::kMillisecond);
BENCHMARK(captureClick1080p)->Name("StopMotion/captureClick1080p")->Unit(benchmark::kMillisecond);
BENCHMARK(deleteLastCapture)->Name("StopMotion/deleteLastCapture")->Unit(benchmark::kMillisecond);
BENCHMARK(undoDeleteCapture)->Name("StopMotion/undoDeleteCapture")->Unit(benchmark::kMillisecond);
BENCHMARK(playheadStep)
    ->Name("StopMotion/playheadStep")
    ->Arg(30)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(decode500Stills)->Name("StopMotion/decode500Stills")->Unit(benchmark::kMillisecond);
BENCHMARK(rebuildFrom500Stills)
    ->Name("StopMotion/rebuildFrom500Stills")
    ->Unit(benchmark::kMillisecond);
