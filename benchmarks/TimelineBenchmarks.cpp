// Painting the advanced timeline's layer panel and track area.
//
// Targets, as ratios within one run:
// - Timeline/paintRows/360 costs at most 2.2x Timeline/paintRows/180: both
//   panes read the rows from one walk per paint, so twice the rows cost about
//   twice the time;
// - Timeline/waveformCached is at least 10x cheaper than
//   Timeline/waveformFirst (a 60 s clip's waveform drawn anew at every paint
//   against the cached image blitted);
// - Timeline/toolSwitch costs at most a third of Timeline/refresh: a tool
//   changes no frame, so neither the timeline nor the in-betweens after the
//   playhead are prepared again (it cost 80x when they were).
// - Timeline/addLayer (the Add Content Layer button on a shown timeline of
//   12 layers, the events it posts run) costs at most 2x
//   Timeline/refreshRun (a refresh with the events it posts run): a new
//   empty layer is one more row to show, nothing more. The same holds with
//   the canvas shown beside it (Timeline/addLayer/canvasShown against
//   Timeline/refreshRun/canvasShown): the canvas shows no new picture.
#include "ShownCanvas.h"

#include "audio/TSoundTrack.h"
#include "core/Director.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "sound/SoundService.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr int sceneRows = 4; // camera, background, effects, sound

// A scene of one-key layers that, with the scene rows, fills that many rows.
std::unique_ptr<AdvancedTimeline> timelineWithRows(int rows) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->layers.resize(std::size_t(std::max(rows - sceneRows, 1)));
    for (Layer& layer : hub->layers)
        layer.frames[0];
    hub->currentLayer = 0;
    auto timeline = std::make_unique<AdvancedTimeline>();
    timeline->resize(900, 600);
    timeline->refresh();
    return timeline;
}

void render(QWidget* widget, QImage& image, const QRect& area) {
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(area));
}

void paintRows(benchmark::State& state) {
    const int rows = int(state.range(0));
    const auto timeline = timelineWithRows(rows);
    ATLayerPanel* panel = timeline->layerPanel();
    ATTrackContent* track = timeline->trackContent();
    panel->resize(panel->width(), 28 * rows);
    track->updateTrackExtent();
    QImage panelImage(panel->size(), QImage::Format_ARGB32_Premultiplied);
    QImage trackImage(QSize(600, track->height()), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        render(panel, panelImage, panel->rect());
        render(track, trackImage, QRect(0, 0, 600, track->height()));
    }
    state.counters["rows"] = rows;
    Director::instance()->resetScene(1920, 1080);
}

// One 60 s tone in the Sound row (row 4 of a one-layer scene).
std::unique_ptr<AdvancedTimeline> timelineWithLongClip(int* clipId) {
    auto timeline = timelineWithRows(sceneRows + 1);
    Director* hub = Director::instance();
    const int rate = 44100;
    auto tone = TSoundTrack::create(TSoundFormat{rate, 32, 2, true, 1}, rate * 60);
    auto* samples = reinterpret_cast<qint32*>(tone->buffer());
    for (int i = 0; i < tone->sampleCount(); ++i)
        samples[2 * i] = samples[2 * i + 1] = qint32(std::sin(i * 0.031) * 1.0e9);
    hub->sound().cacheSoundTrack(QStringLiteral("bench-wave.wav"), std::move(tone));
    SoundKey key;
    key.soundFile = QStringLiteral("bench-wave.wav");
    *clipId = hub->soundClips.addClip(0, key);
    timeline->refresh();
    timeline->trackContent()->updateTrackExtent();
    return timeline;
}

const QRect soundRowArea(0, 28 * 4, 900, 28);

void waveformFirst(benchmark::State& state) {
    int clipId = -1;
    const auto timeline = timelineWithLongClip(&clipId);
    ATTrackContent* track = timeline->trackContent();
    QImage image(track->size(), QImage::Format_ARGB32_Premultiplied);
    int width = 16;
    for (auto _ : state) {
        // A new cell width gives the clip a new size, so its waveform is drawn again.
        width = width == 16 ? 17 : 16;
        timelineCellWidth = width;
        render(track, image, soundRowArea);
    }
    timelineCellWidth = 16;
    Director::instance()->resetScene(1920, 1080);
}

void waveformCached(benchmark::State& state) {
    int clipId = -1;
    const auto timeline = timelineWithLongClip(&clipId);
    ATTrackContent* track = timeline->trackContent();
    QImage image(track->size(), QImage::Format_ARGB32_Premultiplied);
    render(track, image, soundRowArea);
    for (auto _ : state)
        render(track, image, soundRowArea);
    Director::instance()->resetScene(1920, 1080);
}

// A shown timeline of 12 layers of 48 keys that follows the notices, so
// that what an action refreshes is also painted.
std::unique_ptr<AdvancedTimeline> shownTimeline() {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->layers.resize(12);
    for (Layer& layer : hub->layers)
        for (int key = 0; key < 96; key += 2)
            layer.frames[key];
    hub->currentLayer = 0;
    auto timeline = std::make_unique<AdvancedTimeline>();
    timeline->resize(1200, 400);
    timeline->show();
    timeline->refresh();
    QCoreApplication::processEvents();
    return timeline;
}

void leaveShownTimeline() {
    Director::instance()->resetScene(1920, 1080);
}

void refreshShown(benchmark::State& state) {
    const auto timeline = shownTimeline();
    for (auto _ : state) {
        timeline->refresh();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    leaveShownTimeline();
}

void toolSwitch(benchmark::State& state) {
    const auto timeline = shownTimeline();
    Director* hub = Director::instance();
    int tool = ToolId::Move;
    for (auto _ : state) {
        tool = tool == ToolId::Move ? ToolId::Edit : ToolId::Move;
        hub->tools().setActiveTool(tool);
        QCoreApplication::processEvents();
    }
    hub->tools().setActiveTool(ToolId::Move);
    leaveShownTimeline();
}

void refreshRun(benchmark::State& state, bool withCanvas) {
    if (withCanvas && !shownCanvasOrSkip(state))
        return;
    const auto timeline = shownTimeline();
    for (auto _ : state) {
        timeline->refresh();
        QCoreApplication::processEvents();
    }
    leaveShownTimeline();
}

void addLayer(benchmark::State& state, bool withCanvas) {
    if (withCanvas && !shownCanvasOrSkip(state))
        return;
    const auto timeline = shownTimeline();
    Director* hub = Director::instance();
    Undo::instance()->clear();
    const std::size_t layers = hub->layers.size();
    for (auto _ : state) {
        hub->layerCommands().addContentLayer();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (hub->layers.size() != layers + 1)
            state.SkipWithError("no layer was added");
        Undo::instance()->undoIt();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Undo::instance()->clear();
    leaveShownTimeline();
}

} // namespace

BENCHMARK_CAPTURE(refreshRun, alone, false)
    ->Name("Timeline/refreshRun")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(addLayer, alone, false)->Name("Timeline/addLayer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(refreshRun, canvasShown, true)
    ->Name("Timeline/refreshRun/canvasShown")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(addLayer, canvasShown, true)
    ->Name("Timeline/addLayer/canvasShown")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(refreshShown)->Name("Timeline/refresh")->Unit(benchmark::kMillisecond);
BENCHMARK(toolSwitch)->Name("Timeline/toolSwitch")->Unit(benchmark::kMillisecond);
BENCHMARK(paintRows)->Name("Timeline/paintRows")->Arg(180)->Arg(360)->Unit(benchmark::kMillisecond);
BENCHMARK(waveformFirst)->Name("Timeline/waveformFirst")->Unit(benchmark::kMillisecond);
BENCHMARK(waveformCached)->Name("Timeline/waveformCached")->Unit(benchmark::kMillisecond);
