#include "core/Director.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A stroke of `pieces` cubics along a wave, shifted by `offset`.
DrawingStroke waveStroke(int index, int pieces, QPointF offset, double bend) {
    DrawingStroke stroke;
    stroke.strokeId = QStringLiteral("s%1").arg(index);
    for (int i = 0; i < pieces; ++i) {
        const double x = i * 12.0;
        ThickCubic cubic;
        cubic.p0 = offset + QPointF(x, index * 6.0);
        cubic.cp1 = offset + QPointF(x + 4.0, index * 6.0 + bend);
        cubic.cp2 = offset + QPointF(x + 8.0, index * 6.0 - bend);
        cubic.p3 = offset + QPointF(x + 12.0, index * 6.0);
        stroke.cubics.push_back(cubic);
    }
    return stroke;
}

// Keys 0 and 10 (Linear), each with 100 figures whose drawing segment holds
// 10 strokes of 4 cubics; key 10 moves every figure and reshapes every stroke.
// With `refits`, one stroke in ten of key 10 has 5 cubics instead.
void buildScene(Director* director, bool refits) {
    director->resetScene(1920, 1080);
    Layer& layer = director->layers.front();
    layer.frames.clear();
    for (const int key : {0, 10}) {
        Frame frame;
        frame.tweenType = Linear;
        for (int f = 0; f < 100; ++f) {
            Figure figure;
            figure.id = f + 1;
            figure.location = QPointF(f * 15.0 + key * 3.0, key * 2.0);
            Segment segment;
            segment.id = 1;
            segment.dx = 10.0;
            segment.length = 10.0;
            segment.inkLocalSpace = true;
            segment.inkRestBounds = QRectF(0, 0, 60, 60);
            for (int s = 0; s < 10; ++s) {
                const int pieces = refits && key == 10 && s == 0 ? 5 : 4;
                segment.drawingStrokes.push_back(
                    waveStroke(s, pieces, QPointF(key * 0.5, 0.0), key == 0 ? 2.0 : 5.0));
            }
            figure.segments.push_back(segment);
            frame.figures.push_back(figure);
        }
        layer.frames[key] = frame;
    }
    director->frames().invalidateCaches();
}

void BM_InBetweenUncached(benchmark::State& state) {
    Director* director = Director::instance();
    buildScene(director, state.range(0) != 0);
    for (auto _ : state) {
        director->frames().invalidateCaches();
        benchmark::DoNotOptimize(director->frames().getFrameAt(5, 0, false));
    }
    state.SetLabel(state.range(0) ? "one stroke in ten refitted" : "equal cubic counts");
}
BENCHMARK(BM_InBetweenUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Target: at least 10x cheaper than the uncached build above.
void BM_InBetweenCached(benchmark::State& state) {
    Director* director = Director::instance();
    buildScene(director, false);
    director->frames().getFrameAt(5, 0, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(director->frames().getFrameAt(5, 0, false));
}
BENCHMARK(BM_InBetweenCached)->Unit(benchmark::kMillisecond);

} // namespace
