// In-betweens of drawn figures.
//
// Targets, as ratios within one run:
// - BM_InBetweenUncached/0 costs at most 20x BM_InBetweenCached.
// - BM_InBetweenUncached/0 costs at most 3x BM_CopyAndLerpKeys: making the
//   in-between costs little beside copying the key and blending its numbers.
// - BM_InBetweenSegmentById/1000 costs at most 12x BM_InBetweenSegmentById/100:
//   strokes paired by id cost the same each, however many the segment holds.
#include "core/Director.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/StrokePairing.h"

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

// How key 10's strokes differ from key 0's.
enum class KeyChange { Reshaped, Refitted, OneInTenReshaped };

// Keys 0 and 10 (Linear), each with 100 figures whose drawing segment holds
// 10 strokes of 4 cubics; key 10 moves every figure and reshapes every stroke.
// Refitted, one stroke in ten of key 10 has 5 cubics instead; one in ten
// reshaped, the other nine stay as they are in key 0.
void buildScene(Director* hub, KeyChange change) {
    hub->resetScene(1920, 1080);
    Layer& layer = hub->layers.front();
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
            segment.setInkRestBounds(QRectF(0, 0, 60, 60));
            for (int s = 0; s < 10; ++s) {
                const int pieces = change == KeyChange::Refitted && key == 10 && s == 0 ? 5 : 4;
                const bool reshaped =
                    key == 10 && (change != KeyChange::OneInTenReshaped || s == 0);
                segment.drawingStrokes.push_back(waveStroke(
                    s, pieces, QPointF(reshaped ? 5.0 : 0.0, 0.0), reshaped ? 5.0 : 2.0));
            }
            figure.segments.push_back(segment);
            frame.figures.push_back(figure);
        }
        layer.frames[key] = frame;
    }
    tellSceneFramesChanged();
}

void BM_InBetweenUncached(benchmark::State& state) {
    Director* hub = Director::instance();
    const auto change = KeyChange(state.range(0));
    buildScene(hub, change);
    for (auto _ : state) {
        tellSceneFramesChanged();
        benchmark::DoNotOptimize(hub->frames().getFrameAt(5, 0, false));
    }
    state.SetLabel(change == KeyChange::Reshaped   ? "equal cubic counts"
                   : change == KeyChange::Refitted ? "one stroke in ten refitted"
                                                   : "nine strokes in ten unchanged");
}
BENCHMARK(BM_InBetweenUncached)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor under an in-between: key 0's figures copied and every point,
// pressure and location blended halfway with key 10's, nothing else.
void BM_CopyAndLerpKeys(benchmark::State& state) {
    Director* hub = Director::instance();
    buildScene(hub, KeyChange::Reshaped);
    const Layer& layer = hub->layers.front();
    const Frame& a = layer.frames.at(0);
    const Frame& b = layer.frames.at(10);
    constexpr double t = 0.5;
    const auto mix = [](const QPointF& p, const QPointF& q) { return p + (q - p) * t; };
    const auto blend = [](double p, double q) { return p + (q - p) * t; };
    for (auto _ : state) {
        Frame c = a;
        for (std::size_t f = 0; f < c.figures.size(); ++f) {
            Figure& figure = c.figures[f];
            const Figure& other = b.figures[f];
            figure.location = mix(figure.location, other.location);
            for (std::size_t s = 0; s < figure.segments.size(); ++s) {
                auto& strokes = figure.segments[s].drawingStrokes;
                const auto& others = other.segments[s].drawingStrokes;
                for (std::size_t k = 0; k < strokes.size(); ++k)
                    for (std::size_t i = 0; i < strokes[k].cubics.size(); ++i) {
                        ThickCubic& x = strokes[k].cubics[i];
                        const ThickCubic& y = others[k].cubics[i];
                        x.p0 = mix(x.p0, y.p0);
                        x.cp1 = mix(x.cp1, y.cp1);
                        x.cp2 = mix(x.cp2, y.cp2);
                        x.p3 = mix(x.p3, y.p3);
                        x.pressure0 = blend(x.pressure0, y.pressure0);
                        x.pressureCp1 = blend(x.pressureCp1, y.pressureCp1);
                        x.pressureCp2 = blend(x.pressureCp2, y.pressureCp2);
                        x.pressure1 = blend(x.pressure1, y.pressure1);
                    }
            }
        }
        benchmark::DoNotOptimize(c.figures.data());
    }
}
BENCHMARK(BM_CopyAndLerpKeys)->Unit(benchmark::kMillisecond);

void BM_InBetweenCached(benchmark::State& state) {
    Director* hub = Director::instance();
    buildScene(hub, KeyChange::Reshaped);
    hub->frames().getFrameAt(5, 0, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(hub->frames().getFrameAt(5, 0, false));
}
BENCHMARK(BM_InBetweenCached)->Unit(benchmark::kMillisecond);

// One figure's drawing segment of `count` strokes of 4 cubics, every stroke
// of key B moved and reshaped, in reverse order, paired with A's by id.
void BM_InBetweenSegmentById(benchmark::State& state) {
    const int count = int(state.range(0));
    Figure a;
    a.id = 1;
    Segment segment;
    segment.id = 1;
    segment.dx = 10.0;
    segment.length = 10.0;
    segment.inkLocalSpace = true;
    segment.setInkRestBounds(QRectF(0, 0, 60, 60));
    a.segments = {segment};
    Figure b = a;
    for (int s = 0; s < count; ++s) {
        a.segments.front().drawingStrokes.push_back(waveStroke(s, 4, QPointF(), 2.0));
        b.segments.front().drawingStrokes.push_back(
            waveStroke(count - 1 - s, 4, QPointF(5.0, 1.0), 5.0));
    }
    for (auto _ : state) {
        Figure c = a;
        interpolateDrawingSegment(c, a, b, 1, 0.5, false);
        benchmark::DoNotOptimize(c.segments.front().drawingStrokes.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InBetweenSegmentById)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
