#include "geometry/CubicFitting.h"
#include "model/DrawingStrokeAttributes.h"
#include "model/ToolId.h"
#include "reference/BenchmarkShapes.h"
#include "reference/PreviousGeometry.h"
#include "strokes/Drawing.h"
#include "strokes/FillMesh.h"
#include "strokes/LivePreviewMesh.h"
#include "strokes/StrokeMesh.h"

#include <QUuid>

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// A wavy 2,000-sample pen stroke at 240 Hz.
std::vector<QPointF> penSamples() {
    std::vector<QPointF> samples;
    for (int i = 0; i < 2000; ++i)
        samples.emplace_back(i * 1.5, 80 * std::sin(i * 0.01) + 10 * std::sin(i * 0.07));
    return samples;
}

double penPressure(std::size_t i) {
    return 0.4 + 0.3 * std::sin(double(i) * 0.02);
}

Drawing capture(const std::vector<QPointF>& samples) {
    Drawing drawing;
    drawing.setStabilizer(0, 30);
    drawing.preSmoothing = true;
    drawing.setMinPointDistance(0.75);
    quint64 time = 1;
    drawing.beginStroke(samples.front(), 0.5, time);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        time += 4167;
        drawing.addPoint(samples[i], penPressure(i), time);
    }
    drawing.finishStroke(samples.back(), 0.5, true, time + 4167);
    return drawing;
}

SampleChain chainOf(const Drawing& drawing, double width) {
    SampleChain chain;
    for (std::size_t i = 0; i < drawing.points().size(); ++i)
        chain.push_back(
            {drawing.points()[i].x(), drawing.points()[i].y(), width * drawing.pressures()[i]});
    return chain;
}

void BM_CaptureAndFit2000Samples(benchmark::State& state) {
    const std::vector<QPointF> samples = penSamples();
    for (auto _ : state) {
        Drawing drawing = capture(samples);
        const StrokeFitOptions options = strokeFitOptions(ToolId::Draw, 40);
        drawing.simplify(options.simplifyTolerance);
        benchmark::DoNotOptimize(fitAndMergeCubics(drawing.points(), options));
    }
}
BENCHMARK(BM_CaptureAndFit2000Samples)->Unit(benchmark::kMillisecond);

// The fit alone, on the captured benchmark stroke; reports the pieces and the
// largest distance of a captured point from them.
void BM_FitAndMerge2000Samples(benchmark::State& state) {
    Drawing drawing = capture(penSamples());
    const StrokeFitOptions options = strokeFitOptions(ToolId::Draw, 40);
    drawing.simplify(options.simplifyTolerance);
    std::vector<FittedCubic> pieces;
    for (auto _ : state) {
        pieces = fitAndMergeCubics(drawing.points(), options);
        benchmark::DoNotOptimize(pieces);
    }
    std::vector<QPointF> curve;
    for (const FittedCubic& c : pieces) {
        for (int k = 0; k <= 400; ++k) {
            const double t = k / 400.0, s = 1 - t;
            curve.push_back(c.p0 * (s * s * s) + c.p1 * (3 * s * s * t) + c.p2 * (3 * s * t * t) +
                            c.p3 * (t * t * t));
        }
    }
    double maxError = 0.0;
    for (const QPointF& p : drawing.points()) {
        double best = 1e300;
        for (const QPointF& q : curve)
            best = std::min(best, QPointF::dotProduct(p - q, p - q));
        maxError = std::max(maxError, std::sqrt(best));
    }
    state.counters["pieces"] = double(pieces.size());
    state.counters["maxError"] = maxError;
}
BENCHMARK(BM_FitAndMerge2000Samples)->Unit(benchmark::kMillisecond);

// The ribbon of the stroke in progress, redrawn on every pen event.
void BM_RibbonMesh2000Samples(benchmark::State& state) {
    const SampleChain chain = chainOf(capture(penSamples()), 8.0);
    for (auto _ : state) {
        InkMesh mesh;
        ribbonMeshFromSamples(chain, mesh, nullptr, false, 0);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_RibbonMesh2000Samples)->Unit(benchmark::kMillisecond);

// The silhouette route, used for translucent ink.
void BM_SilhouetteMesh2000Samples(benchmark::State& state) {
    const SampleChain chain = chainOf(capture(penSamples()), 8.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(sampleChainSilhouetteMesh(chain, false, 0));
}
BENCHMARK(BM_SilhouetteMesh2000Samples)->Unit(benchmark::kMillisecond);

// The preview stroke of the stroke in progress: the captured polyline meshed
// like a finished stroke, redrawn on every pen event.
void BM_LivePreviewStrokeMesh2000Samples(benchmark::State& state) {
    const Drawing drawing = capture(penSamples());
    LiveStrokeStyle style;
    style.thickness = 8;
    style.color = Qt::black;
    LiveDrawSettings settings;
    settings.smoothing = 35;
    for (auto _ : state)
        benchmark::DoNotOptimize(buildLivePreviewStrokeMesh(
            drawing.points(), drawing.pressures(), style, settings, 1.0, false, QString()));
}
BENCHMARK(BM_LivePreviewStrokeMesh2000Samples)->Unit(benchmark::kMillisecond);

void BM_FillMeshTenHoles(benchmark::State& state) {
    const auto contours = outlineWithTenHoles(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fillMeshFromContours(contours, true));
}
BENCHMARK(BM_FillMeshTenHoles)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The reference: the same fill as it was before it was sped up. The fill
// mesh is to take at most half its time on the 740-point fill.
void BM_PreviousFillMeshTenHoles(benchmark::State& state) {
    const auto contours = outlineWithTenHoles(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PreviousMethod::fillMeshWithHoles(contours));
}
BENCHMARK(BM_PreviousFillMeshTenHoles)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void GLAPIENTRY collectVertex(void* data, void* polygon) {
    static_cast<std::vector<std::uint32_t>*>(polygon)->push_back(
        std::uint32_t(reinterpret_cast<std::uintptr_t>(data)));
}

void GLAPIENTRY ignoreEdgeFlag(GLboolean, void*) {}

// The rings never cross, so no point is ever added.
void GLAPIENTRY combineAtCrossing(GLdouble[3], void* [4], GLfloat[4], void** out, void*) {
    *out = nullptr;
}

// The reference: the GLU tessellator on the same contours, odd winding rule,
// plain triangles, a new tessellator for each fill. One tessellator used again
// in this tight loop takes about 40% longer on the large fill, by the way its
// memory comes and goes rather than by its work, so the quicker way is the
// measure. The fill mesh is to take at most half its time at both sizes.
void BM_GluTessellateTenHoles(benchmark::State& state) {
    using Callback = void(GLAPIENTRY*)();
    std::vector<std::array<GLdouble, 3>> coords;
    std::vector<std::size_t> ringSizes;
    for (const auto& contour : outlineWithTenHoles(int(state.range(0)))) {
        ringSizes.push_back(contour.size());
        for (const QPointF& p : contour)
            coords.push_back({p.x(), p.y(), 0.0});
    }
    std::vector<std::uint32_t> indices;
    for (auto _ : state) {
        GLUtesselator* tess = gluNewTess();
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&collectVertex));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&ignoreEdgeFlag));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA,
                        reinterpret_cast<Callback>(&combineAtCrossing));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(tess, 0.0, 0.0, 1.0);
        indices.clear();
        gluTessBeginPolygon(tess, &indices);
        std::size_t next = 0;
        for (std::size_t size : ringSizes) {
            gluTessBeginContour(tess);
            for (std::size_t i = 0; i < size; ++i, ++next)
                gluTessVertex(tess, coords[next].data(), reinterpret_cast<void*>(next));
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        benchmark::DoNotOptimize(indices);
    }
    state.counters["triangles"] = double(indices.size() / 3);
}
BENCHMARK(BM_GluTessellateTenHoles)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The live fill preview: a hand-drawn 2,000-point loop that crosses itself once.
void BM_LiveFillOfCapturedLoop(benchmark::State& state) {
    std::vector<QPointF> loop;
    for (int i = 0; i < 2000; ++i) {
        const double t = 2 * M_PI * (i + 0.5) / 2000;
        loop.emplace_back(300 * std::sin(t) + 0.3 * std::sin(i * 0.9),
                          150 * std::sin(2 * t) + 0.3 * std::cos(i * 0.7));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fillMeshFromContours({loop}, false));
}
BENCHMARK(BM_LiveFillOfCapturedLoop)->Unit(benchmark::kMillisecond);

// A new stroke's id against the system-random UUID each id once was: the
// id is to cost at most a tenth of it, as lip sync and erasing make
// thousands at a time.
void BM_NewStrokeId(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(newStrokeId());
}
BENCHMARK(BM_NewStrokeId);

void BM_SystemRandomUuid(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QUuid::createUuid().toString(QUuid::WithoutBraces));
}
BENCHMARK(BM_SystemRandomUuid);

} // namespace
