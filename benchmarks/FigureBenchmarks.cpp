// Figure repairs and spines that run on every edited or built frame.
//
// Targets, as ratios within one run:
// - BM_UpdateAttachmentsInFrame/1000 costs at most 12x BM_UpdateAttachmentsInFrame/100:
//   the repair grows linearly with the figures of a frame.
// - BM_SegmentSpineCached costs at most 1/20 of BM_SegmentSpineBuilt.
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Frame.h"
#include "model/ThickCubic.h"

#include <benchmark/benchmark.h>

namespace {

// Figures in chains of five, each hanging on the end of the next one's
// segment; every chain lists its lowest figure first.
Frame chainedFigures(int count) {
    Frame frame;
    for (int i = 0; i < count; ++i) {
        Figure figure;
        figure.id = i + 1;
        Segment segment;
        segment.id = 1;
        segment.dx = 10;
        segment.dy = 5;
        figure.segments.push_back(segment);
        if (i % 5 != 4) {
            figure.attachedFigure = i + 2;
            figure.attachedSegment = 1;
        }
        figure.location = QPointF(i, i);
        frame.figures.push_back(figure);
    }
    return frame;
}

void BM_UpdateAttachmentsInFrame(benchmark::State& state) {
    Utilities& utilities = Utilities::instance();
    const Frame start = chainedFigures(int(state.range(0)));
    Frame frame = start;
    for (auto _ : state) {
        utilities.updateAttachmentsInFrame(frame, false, true);
        benchmark::DoNotOptimize(frame.figures.back().location);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateAttachmentsInFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A bent limb carrying a drawing: its spine is sampled and cached.
Figure bentDrawnLimb() {
    Figure figure;
    figure.id = 77;
    Segment segment;
    segment.id = 1;
    segment.dx = 120;
    segment.bendy = true;
    segment.curve = 70;
    segment.setTaperMiddle(0.5);
    DrawingStroke stroke;
    ThickCubic piece;
    piece.p0 = {0, 0};
    piece.cp1 = {0, 40};
    piece.cp2 = {0, 80};
    piece.p3 = {0, 120};
    stroke.cubics.push_back(piece);
    segment.drawingStrokes.push_back(stroke);
    figure.segments.push_back(segment);
    return figure;
}

void BM_SegmentSpineCached(benchmark::State& state) {
    Utilities& utilities = Utilities::instance();
    const Figure figure = bentDrawnLimb();
    utilities.segmentSpine(figure, figure.segments[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(utilities.segmentSpine(figure, figure.segments[0]));
}
BENCHMARK(BM_SegmentSpineCached);

void BM_SegmentSpineBuilt(benchmark::State& state) {
    Utilities& utilities = Utilities::instance();
    const Figure figure = bentDrawnLimb();
    for (auto _ : state) {
        utilities.dropSpines(figure.id);
        benchmark::DoNotOptimize(utilities.segmentSpine(figure, figure.segments[0]));
    }
}
BENCHMARK(BM_SegmentSpineBuilt);

} // namespace
