// Blending a drawing by its morph channels.
//
// Targets, as ratios within one run:
// - BM_MorphBlend costs at most 4x BM_MorphDrawingCopy: a 40-stroke drawing
//   with 3 channels blends at most four times as dear as copying it.
// - BM_MorphBlendedClipCached costs at most 1/20 of BM_MorphBlend: a blended
//   clip instance comes from the clip-frame cache once built.
// - Morphs/panelFirstOpen (the Morphs panel built, shown and refreshed, as
//   its first toggle does) costs at most 2x Morphs/plainPanelSameWidgets (a
//   plain widget holding as many labels, built and shown).
#include "core/Director.h"
#include "core/clips/ClipService.h"
#include "model/Frame.h"
#include "model/MorphCapture.h"
#include "morphs/MorphsPanel.h"

#include "PanelOpening.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// One figure of 40 segments, each with a stroke of 6 cubics; three channels
// whose one stop each moves every stroke.
Frame morphedDrawing() {
    Frame frame;
    Figure figure;
    figure.id = 1;
    for (int s = 0; s < 40; ++s) {
        Segment segment;
        segment.id = s + 1;
        segment.setVector(QPointF(8.0, 3.0));
        segment.updateAngleAndLength();
        DrawingStroke stroke;
        stroke.strokeId = QStringLiteral("s%1").arg(s);
        for (int c = 0; c < 6; ++c) {
            ThickCubic cubic;
            cubic.p0 = QPointF(c * 10.0, s);
            cubic.cp1 = cubic.p0 + QPointF(3, 2);
            cubic.cp2 = cubic.p0 + QPointF(7, 2);
            cubic.p3 = cubic.p0 + QPointF(10, 0);
            stroke.cubics.push_back(cubic);
        }
        segment.drawingStrokes.push_back(stroke);
        figure.segments.push_back(segment);
    }
    frame.figures.push_back(figure);
    for (const char* name : {"smile", "blink", "brow"}) {
        Frame shaped = frame;
        for (Segment& segment : shaped.figures[0].segments)
            for (ThickCubic& cubic : segment.drawingStrokes[0].cubics)
                cubic.p3 += QPointF(1, 2);
        MorphChannel channel;
        channel.name = QString::fromLatin1(name);
        channel.stopAt(1.0).changes = captureMorphChanges(frame, shaped);
        frame.morphChannels.push_back(channel);
    }
    return frame;
}

const MorphWeights weights{
    {QStringLiteral("smile"), 0.4}, {QStringLiteral("blink"), 0.7}, {QStringLiteral("brow"), 0.2}};

void BM_MorphDrawingCopy(benchmark::State& state) {
    const Frame drawing = morphedDrawing();
    for (auto _ : state) {
        Frame copy = drawing;
        benchmark::DoNotOptimize(copy.figures.data());
    }
}
BENCHMARK(BM_MorphDrawingCopy)->Unit(benchmark::kMicrosecond);

void BM_MorphBlend(benchmark::State& state) {
    const Frame drawing = morphedDrawing();
    for (auto _ : state) {
        Frame copy = drawing;
        benchmark::DoNotOptimize(copy.applyMorphBlend(weights));
    }
}
BENCHMARK(BM_MorphBlend)->Unit(benchmark::kMicrosecond);

void BM_MorphBlendedClipCached(benchmark::State& state) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    Group clip;
    clip.id = 5;
    clip.clipLayers.resize(1);
    clip.clipLayers[0].frames[0] = morphedDrawing();
    hub->groups = {clip};
    hub->clearGroupCache();
    hub->clips().composition().getGroupFrameAt(5, 0, weights);
    for (auto _ : state)
        benchmark::DoNotOptimize(&hub->clips().composition().getGroupFrameAt(5, 0, weights));
}
BENCHMARK(BM_MorphBlendedClipCached)->Unit(benchmark::kMicrosecond);

void plainPanelSameWidgets(benchmark::State& state) {
    plainWidgetsShown(state, openPanelWidgets<MorphsPanel>(), 6);
}
BENCHMARK(plainPanelSameWidgets)
    ->Name("Morphs/plainPanelSameWidgets")
    ->Unit(benchmark::kMillisecond);

void panelFirstOpen(benchmark::State& state) {
    for (auto _ : state) {
        MorphsPanel panel;
        openPanel(panel);
    }
}
BENCHMARK(panelFirstOpen)->Name("Morphs/panelFirstOpen")->Unit(benchmark::kMillisecond);

} // namespace
