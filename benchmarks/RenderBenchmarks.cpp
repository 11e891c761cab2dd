// The canvas renderer's caches, on a real GL canvas (run under an X display,
// e.g. QT_QPA_PLATFORM=xcb with Xvfb; skipped where no context can be made).
//
// Targets, as ratios within one run:
// - FigureFills/redraw is at least 10x cheaper than FigureFills/first: 100
//   unchanged fills of 500-vertex outlines with holes come from the fill-mesh
//   cache without triangulating again.
// - StampAnchors/gpu is at least 10x cheaper in CPU time than
//   StampAnchors/generateDabs for 10,000 anchors: the GPU places the dabs.
#include "model/StrokeBrushSettings.h"
#include "canvas/Viewer.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// One shown canvas for all GL benchmarks; null without OpenGL.
Viewer* glCanvas() {
    static std::unique_ptr<Viewer> viewer = [] {
        auto v = std::make_unique<Viewer>();
        v->setMinimumSize(0, 0);
        v->resize(64, 64);
        v->show();
        QElapsedTimer waited;
        waited.start();
        while (!(v->windowHandle() && v->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!v->context())
            return std::unique_ptr<Viewer>();
        v->repaint();
        return v->textureCompositeProgram ? std::move(v) : std::unique_ptr<Viewer>();
    }();
    return viewer.get();
}

// Draws through a painter on the canvas's small offscreen target.
template <typename Draw> void drawOffscreen(Viewer& viewer, Draw draw) {
    viewer.makeCurrent();
    viewer.ensureOffscreenFbo(64, 64);
    viewer.offscreenFbo->bind();
    viewer.offscreenRendering = true;
    {
        QOpenGLPaintDevice device(64, 64);
        QPainter painter(&device);
        draw(painter);
        viewer.endNativePaintingIfActive(painter);
    }
    viewer.offscreenRendering = false;
    viewer.doneCurrent();
}

// A wavy 500-vertex outline with two holes.
QPainterPath fillOutline(int seed) {
    QPainterPath path;
    QPolygonF outer;
    for (int i = 0; i < 420; ++i) {
        const double a = 2 * M_PI * i / 420;
        const double r = 28 + 3 * std::sin(7 * a + seed);
        outer << QPointF(32 + r * std::cos(a), 32 + r * std::sin(a));
    }
    path.addPolygon(outer);
    path.closeSubpath();
    for (const QPointF centre : {QPointF(22, 30), QPointF(42, 34)}) {
        QPolygonF hole;
        for (int i = 0; i < 40; ++i) {
            const double a = 2 * M_PI * i / 40;
            hole << centre + QPointF(6 * std::cos(a), 5 * std::sin(a));
        }
        path.addPolygon(hole);
        path.closeSubpath();
    }
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

void FigureFills(benchmark::State& state, bool warm) {
    Viewer* viewer = glCanvas();
    if (!viewer) {
        state.SkipWithError("no OpenGL canvas");
        return;
    }
    std::vector<Figure> figures(100);
    std::vector<QPainterPath> outlines;
    for (int i = 0; i < 100; ++i) {
        figures[std::size_t(i)].id = i + 1;
        outlines.push_back(fillOutline(i));
    }
    FillPaintData fill;
    fill.paint = GradientData::fromColor(QColor(90, 140, 200));
    const auto drawAll = [&] {
        drawOffscreen(*viewer, [&](QPainter& painter) {
            for (int i = 0; i < 100; ++i)
                viewer->fillFigurePathGL(painter, figures[std::size_t(i)], outlines[std::size_t(i)],
                                         fill, outlines[std::size_t(i)].boundingRect());
        });
    };
    drawAll();
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            viewer->fillMeshCache.clear();
            state.ResumeTiming();
        }
        drawAll();
    }
}

void StampAnchors(benchmark::State& state, bool gpu) {
    std::vector<Dab> anchors;
    for (int i = 0; i < 10000; ++i)
        anchors.push_back({float(i % 64), float((i / 64) % 64), 6.0f, float(i % 360), float(i),
                           float(i), i / 9999.0f, 0});
    StampBatch batch;
    batch.anchors = anchors;
    batch.anchorsMode = true;
    batch.contentHash = 1;
    dabStyleForBrush(100, 1, QColor(20, 120, 40), batch.params);
    if (!gpu) {
        std::vector<StampInstance> dabs;
        for (auto _ : state) {
            generateStampDabs(batch.anchors, batch.params, dabs);
            benchmark::DoNotOptimize(dabs.data());
        }
        return;
    }
    Viewer* viewer = glCanvas();
    if (!viewer || !viewer->gpuAnchorPlacementAvailable) {
        state.SkipWithError("no GPU anchor placement");
        return;
    }
    for (auto _ : state)
        drawOffscreen(*viewer, [&](QPainter& painter) {
            viewer->drawStamps(painter, batch, 100, 1, 0, false);
        });
}

BENCHMARK_CAPTURE(FigureFills, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FigureFills, redraw, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StampAnchors, generateDabs, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StampAnchors, gpu, true)->Unit(benchmark::kMicrosecond);

} // namespace
