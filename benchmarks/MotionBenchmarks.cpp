// Motion capture and the live drive.
//
// Targets, each a ratio of two benchmarks measured in one run:
// - Motion/pushFrame720p takes at most a tenth of Motion/copyFrame720p (one
//   QImage::copy of the same frame): the GUI thread only hands the frame
//   over, the worker scales it.
// - Motion/packFrame720p, the worker's scaling and packing of a 1280x720
//   frame for the landmark runtime, takes at most 2x Motion/scaleFrame720p,
//   one QImage::scaled of the same frame to the same size.
// - Motion/mapFifteenParts, mapping a tracked body onto a 15-part figure,
//   takes at most 0.5x Motion/buildFifteenParts, building that figure.
// - Motion/driveTickFifteenParts, one drive tick of a 15-part figure held by
//   a controller and the canvas resolving the posed playhead frame, takes at
//   most 2x Motion/buildFifteenParts.
// - Motion/record240Frames, recording 240 frames of that drive, takes at most
//   3x Motion/applyPose240Frames, laying the same pose on the figure 240
//   times with the shape build that follows each.
// - Motion/panelFirstOpen (the Motion Capture panel built, shown and
//   refreshed, as its first open does) takes at most 2x
//   Motion/plainPanelSameWidgets (a plain widget holding as many labels,
//   built and shown); Motion/panelReopen (the kept panel shown and refreshed
//   again) at most 1x.
#include "core/Director.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "devices/GamepadState.h"
#include "geometry/Utilities.h"
#include "motion/ActionPlacement.h"
#include "motion/BodyPoseMapping.h"
#include "motion/LiveMotionState.h"
#include "motion/MotionPanel.h"
#include "motion/MotionPoseApply.h"
#include "motion/MotionService.h"
#include "motion/MotionTracker.h"

#include "PanelOpening.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

QImage frame720p() {
    QImage frame(1280, 720, QImage::Format_RGB32);
    // A gradient, so that no pass can take a shortcut over equal pixels.
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x + y) & 255);
    }
    return frame;
}

void pushFrame720p(benchmark::State& state) {
    const QImage frame = frame720p();
    MotionTracker& tracker = MotionTracker::instance();
    // An idle tracker drops frames at once; an active one takes them over.
    tracker.setActive(true);
    for (auto _ : state)
        tracker.pushFrame(frame);
    tracker.setActive(false);
}

void copyFrame720p(benchmark::State& state) {
    const QImage frame = frame720p();
    for (auto _ : state) {
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
}

void packFrame720p(benchmark::State& state) {
    const QImage frame = frame720p();
    for (auto _ : state) {
        TrackerImage packed = packTrackerFrame(frame, true);
        benchmark::DoNotOptimize(packed.pixels.data());
    }
}

void scaleFrame720p(benchmark::State& state) {
    const QImage frame = frame720p();
    for (auto _ : state) {
        QImage scaled = frame.scaled(480, 480, Qt::KeepAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

// The stick figure of fifteen parts in key 0 of a fresh one-layer scene,
// selected, its binding stored with the camera driving every part.
struct FifteenParts {
    Director* hub = nullptr;
    int figureId = -1;
};

FifteenParts fifteenPartScene() {
    FifteenParts scene;
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->fps = 24;
    Figure figure;
    MotionBinding binding;
    makeStickFigure(Utilities::instance(), figure, binding);
    binding.partPad.fill(0);
    figure.location = QPointF(960, 500);
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    layer.frames[0].figures = {figure};
    hub->currentLayer = 0;
    hub->playback().playhead = 0;
    hub->playback().currentKey = 0;
    hub->buildFigure(layer.frames[0], 0, figure.id);
    hub->selection().selectedFigureIds = {figure.id};
    hub->motion().motionBindings = {{figure.id, binding}};
    scene.hub = hub;
    scene.figureId = figure.id;
    return scene;
}

void putLandmark(MotionSample& sample, int landmark, double x, double y) {
    sample.pose[std::size_t(landmark)] = {float(x), float(y), 0.0f, 1.0f};
}

// A person with the left arm raised, on a 640 by 480 image.
MotionSample trackedBody() {
    MotionSample sample;
    sample.hasPose = true;
    sample.width = 640;
    sample.height = 480;
    const struct {
        int landmark;
        double x, y;
    } points[] = {{0, 0.5, 0.2},   {7, 0.47, 0.2},   {8, 0.53, 0.2},   {11, 0.4, 0.3},
                  {12, 0.6, 0.3},  {13, 0.4, 0.15},  {14, 0.65, 0.45}, {15, 0.4, 0.02},
                  {16, 0.65, 0.6}, {19, 0.35, 0.65}, {20, 0.65, 0.65}, {23, 0.45, 0.6},
                  {24, 0.55, 0.6}, {25, 0.45, 0.75}, {26, 0.55, 0.75}, {27, 0.45, 0.9},
                  {28, 0.55, 0.9}, {31, 0.43, 0.95}, {32, 0.57, 0.95}};
    for (const auto& p : points)
        putLandmark(sample, p.landmark, p.x, p.y);
    return sample;
}

void buildFifteenParts(benchmark::State& state) {
    const FifteenParts scene = fifteenPartScene();
    Frame& key = scene.hub->layers.front().frames[0];
    for (auto _ : state)
        scene.hub->buildFigure(key, 0, scene.figureId);
}

void mapFifteenParts(benchmark::State& state) {
    const FifteenParts scene = fifteenPartScene();
    const Figure figure = scene.hub->layers.front().frames[0].figures.front();
    const MotionBinding binding = scene.hub->motion().motionBindings.at(scene.figureId);
    const MotionSample sample = trackedBody();
    LiveMotionState live;
    for (auto _ : state) {
        MotionPose pose = mapTrackedMotion(sample, binding, figure, false, 1.0, 0.5, live, true,
                                           QPointF(), nullptr);
        benchmark::DoNotOptimize(pose.angles.size());
    }
}

// Both sticks pushed half way, as a performer holds them.
class HeldSticks : public GamepadSource {
public:
    bool read(GamepadRaw& raw) override {
        raw = GamepadRaw();
        raw.leftX = 16000;
        raw.leftY = -12000;
        raw.rightX = -16000;
        raw.rightY = 9000;
        return true;
    }
};

// The scene with the arms on the sticks and Follow on.
FifteenParts drivenScene() {
    setGamepadSource(std::make_unique<HeldSticks>());
    FifteenParts scene = fifteenPartScene();
    MotionBinding& binding = scene.hub->motion().motionBindings.at(scene.figureId);
    binding.partPad.fill(-1);
    binding.partPad[2] = 1;
    binding.partPad[3] = 1;
    binding.partPad[5] = 2;
    binding.partPad[6] = 2;
    scene.hub->motion().motionOptions.countdown = false;
    scene.hub->motion().setMotionFollow(true);
    return scene;
}

void endDrive(FifteenParts& scene) {
    MotionService& motion = scene.hub->motion();
    motion.setMotionCameraOn(false);
    motion.setMotionFollow(false);
    motion.setMotionClock(nullptr);
    motion.motionBindings.clear();
    setGamepadSource(nullptr);
    Undo::instance()->clear();
}

void driveTickFifteenParts(benchmark::State& state) {
    FifteenParts scene = drivenScene();
    MotionService& motion = scene.hub->motion();
    for (auto _ : state) {
        motion.motionDriveTick();
        Frame shown = scene.hub->frames().getFrameAt(0, 0, false);
        benchmark::DoNotOptimize(shown.figures.data());
    }
    if (!motion.liveMotionPose().active)
        state.SkipWithError("the sticks drove nothing");
    endDrive(scene);
}

void record240Frames(benchmark::State& state) {
    FifteenParts scene = drivenScene();
    MotionService& motion = scene.hub->motion();
    qint64 now = 0;
    motion.setMotionClock([&now] { return now; });
    Layer& layer = scene.hub->layers.front();
    const Frame first = layer.frames.at(0);
    for (auto _ : state) {
        state.PauseTiming();
        layer.frames = {{0, first}};
        scene.hub->playback().playhead = 0;
        Undo::instance()->clear();
        now = 0;
        state.ResumeTiming();
        motion.setMotionRecording(true);
        // One tick a frame: frame 0 at the start, then 239 more.
        for (int frame = 1; frame < 240; ++frame) {
            now = frame * 1000 / 24 + 1;
            motion.motionDriveTick();
        }
        motion.setMotionRecording(false);
    }
    if (layer.frames.size() != 240)
        state.SkipWithError("the take did not write 240 keys");
    endDrive(scene);
}

// A pose laid on the figure rebuilds its shapes: our applyMotionPose leaves
// that to the figure build that follows it, so both count here.
void applyPose240Frames(benchmark::State& state) {
    FifteenParts scene = drivenScene();
    MotionService& motion = scene.hub->motion();
    motion.applyLiveMotion();
    const MotionPose pose = motion.liveMotionPose();
    const Frame key = scene.hub->layers.front().frames.at(0);
    endDrive(scene);
    if (!pose.active) {
        state.SkipWithError("the sticks drove nothing");
        return;
    }
    std::vector<Frame> frames(240);
    for (auto _ : state) {
        state.PauseTiming();
        for (Frame& frame : frames)
            frame = key;
        state.ResumeTiming();
        for (Frame& frame : frames) {
            applyMotionPose(frame.figures.front(), pose);
            scene.hub->buildFigure(frame, 0, scene.figureId);
        }
        benchmark::DoNotOptimize(frames.data());
    }
}

void plainPanelSameWidgets(benchmark::State& state) {
    plainWidgetsShown(state, openPanelWidgets<MotionPanel>(), 6);
}

void panelFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        MotionPanel panel;
        openPanel(panel);
    }
}

void panelReopen(benchmark::State& state) {
    MotionPanel panel;
    openPanel(panel);
    for (auto _ : state) {
        panel.hide();
        openPanel(panel);
    }
}

} // namespace

BENCHMARK(pushFrame720p)->Name("Motion/pushFrame720p");
BENCHMARK(copyFrame720p)->Name("Motion/copyFrame720p");
BENCHMARK(packFrame720p)->Name("Motion/packFrame720p")->Unit(benchmark::kMicrosecond);
BENCHMARK(scaleFrame720p)->Name("Motion/scaleFrame720p")->Unit(benchmark::kMicrosecond);
BENCHMARK(buildFifteenParts)->Name("Motion/buildFifteenParts")->Unit(benchmark::kMicrosecond);
BENCHMARK(mapFifteenParts)->Name("Motion/mapFifteenParts")->Unit(benchmark::kMicrosecond);
BENCHMARK(driveTickFifteenParts)
    ->Name("Motion/driveTickFifteenParts")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(record240Frames)->Name("Motion/record240Frames")->Unit(benchmark::kMillisecond);
BENCHMARK(applyPose240Frames)->Name("Motion/applyPose240Frames")->Unit(benchmark::kMillisecond);
BENCHMARK(plainPanelSameWidgets)
    ->Name("Motion/plainPanelSameWidgets")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(panelFirstOpen)->Name("Motion/panelFirstOpen")->Unit(benchmark::kMillisecond);
BENCHMARK(panelReopen)->Name("Motion/panelReopen")->Unit(benchmark::kMillisecond);
