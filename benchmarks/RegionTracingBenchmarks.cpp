// Target, as a ratio within one run: BM_TraceRegionContour/2000 (a filled
// disc on a 2,000 x 2,000 mask) takes at most 5 times BM_TraceRegionContour/1000,
// four times the pixels: the trace stays linear in the mask's area.
#include "geometry/RegionTracing.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage discMask(int side) {
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8));
    return mask;
}

void BM_TraceRegionContour(benchmark::State& state) {
    const QImage mask = discMask(int(state.range(0)));
    std::size_t points = 0;
    for (auto _ : state) {
        const PixelContour contour = traceRegionContour(mask);
        points = contour.size();
        benchmark::DoNotOptimize(contour.data());
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_TraceRegionContour)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
