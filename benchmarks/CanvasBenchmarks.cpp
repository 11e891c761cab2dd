// The canvas's drawing caches. The paint benchmarks need a GL canvas (run
// under an X display, e.g. QT_QPA_PLATFORM=xcb with Xvfb); the mesh cache
// benchmarks run anywhere.
//
// Targets, as ratios within one run:
// - SegmentInkCache/hit is at least 50x cheaper than SegmentInkCache/rebuild
//   for a segment of 200 strokes.
// - SegmentInkCache/append costs at most 2x SegmentInkCache/single: adding a
//   stroke to a cached segment builds that stroke only.
// - CanvasPaint/tenLayers (settled, onion composite valid) costs at most 1.5x
//   CanvasPaint/currentLayerOnly: the other layers come from the composite.
// - CanvasPaint/layerAdded costs at most 1.2x CanvasPaint/layerAddedTargetsMade:
//   the targets a second layer needs carry a stencil and no depth, which a
//   software renderer would clear at every sample when it makes them.
// - CanvasPaint/afterFigureEdit's counter "firstPaintFullOverEdited" is at
//   least 5: after a colour change of one of the 100 figures of the current key
//   (/1: one onion skin each side, /2: two), which keeps the other figures' ink
//   meshes and the onion skins of the keys around it, the first paint costs at
//   most a fifth of the first paint after the same edit with every ink mesh and
//   onion skin dropped. "fullOverEdited" compares all the paints until the
//   whole picture shows again (the dropped onion skins come back a drawing per
//   paint). "firstPaintFullOverLoneFigure" is the same comparison with the
//   edited figure alone on its key: how far the first paint would come if it
//   did not draw the unchanged figures again.
// - CanvasPaint/overlaysOnly's counter "overlaysOverWhole" is at most 0.25: a
//   paint after a tool switch over the same 100-figure key (one onion skin
//   each side) takes the kept picture and draws only the overlays.
// - CanvasPaint/layerSwitch's counter "switchOverWhole" (no target) is the
//   same for a switch of the current layer, over the paints after every onion
//   skin is dropped: the other layers are composed from their kept pictures.
// - CanvasPaint/otherLayerEdit's counter "aboveOverBoth" (no target) is the
//   time of the paints until the canvas is whole again after an edit in a
//   layer above the current one, over the same after the composites of both
//   sides are dropped: the edit draws again only the layers above.
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "render/SegmentStrokes.h"

#include "ShownCanvas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

Viewer* shownCanvas() {
    static Viewer* viewer = [] {
        auto* v = new Viewer;
        v->setMinimumSize(0, 0);
        v->resize(640, 400);
        v->show();
        QElapsedTimer waited;
        waited.start();
        while (!(v->windowHandle() && v->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return v->context() && v->context()->isValid() ? v : nullptr;
    }();
    return viewer;
}

Viewer* shownCanvasOrSkip(benchmark::State& state) {
    Viewer* viewer = shownCanvas();
    if (!viewer)
        state.SkipWithError("no OpenGL canvas");
    return viewer;
}

void paintNow(Viewer& viewer) {
    QPaintEvent event(viewer.rect());
    QCoreApplication::sendEvent(&viewer, &event);
    viewer.makeCurrent();
    viewer.context()->functions()->glFinish();
}

namespace {

// A straight piece from p0 to p3, its handles at the thirds.
ThickCubic straightCubic(QPointF p0, QPointF p3) {
    ThickCubic c;
    c.p0 = p0;
    c.p3 = p3;
    c.cp1 = p0 + (p3 - p0) / 3;
    c.cp2 = p0 + (p3 - p0) * 2 / 3;
    return c;
}

DrawingStroke waveStroke(int index) {
    DrawingStroke stroke;
    const double y = (index % 40) * 12.0 - 240;
    for (int i = 0; i < 8; ++i) {
        stroke.cubics.push_back(
            straightCubic(QPointF(-200 + 50 * i, y + 10 * std::sin(i + index)),
                          QPointF(-150 + 50 * i, y + 10 * std::sin(i + 1 + index))));
    }
    stroke.thickness = 6;
    stroke.hasThickness = true;
    stroke.strokeId = QStringLiteral("s%1").arg(index);
    return stroke;
}

Figure drawingFigure(int strokes) {
    Segment segment;
    segment.id = 1;
    segment.dy = 40;
    for (int i = 0; i < strokes; ++i)
        segment.drawingStrokes.push_back(waveStroke(i));
    Figure figure;
    figure.id = 5;
    figure.setColor(QColor(20, 20, 20));
    figure.segments = {segment};
    return figure;
}

// Canvases live until the process ends: destroying a widget after the
// application object is gone would crash at exit.
Viewer& meshCanvas() {
    static Viewer* viewer = new Viewer;
    return *viewer;
}

InkMeshCacheEntry* lookup(Viewer& viewer, const Figure& figure) {
    SegmentStrokeContext context;
    context.fallbackColour = figure.color;
    const Segment& segment = figure.segments.front();
    return viewer.frameRenderer.segmentInkMeshes(figure, segment, segment.drawingStrokes, nullptr,
                                                 SegmentStrokePlacement(), context);
}

void SegmentInkCache_hit(benchmark::State& state) {
    Viewer& viewer = meshCanvas();
    const Figure figure = drawingFigure(200);
    viewer.invalidateInkMeshes(figure.id);
    lookup(viewer, figure);
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup(viewer, figure));
}
BENCHMARK(SegmentInkCache_hit)->Name("SegmentInkCache/hit")->Unit(benchmark::kMicrosecond);

void SegmentInkCache_rebuild(benchmark::State& state) {
    Viewer& viewer = meshCanvas();
    const Figure figure = drawingFigure(200);
    for (auto _ : state) {
        viewer.invalidateInkMeshes(figure.id);
        benchmark::DoNotOptimize(lookup(viewer, figure));
    }
}
BENCHMARK(SegmentInkCache_rebuild)->Name("SegmentInkCache/rebuild")->Unit(benchmark::kMicrosecond);

void SegmentInkCache_append(benchmark::State& state) {
    Viewer& viewer = meshCanvas();
    Figure figure = drawingFigure(40);
    for (auto _ : state) {
        state.PauseTiming();
        figure.segments.front().drawingStrokes.resize(40);
        viewer.invalidateInkMeshes(figure.id);
        lookup(viewer, figure);
        figure.segments.front().drawingStrokes.push_back(waveStroke(1000));
        state.ResumeTiming();
        benchmark::DoNotOptimize(lookup(viewer, figure));
    }
}
BENCHMARK(SegmentInkCache_append)->Name("SegmentInkCache/append")->Unit(benchmark::kMicrosecond);

void SegmentInkCache_single(benchmark::State& state) {
    Viewer& viewer = meshCanvas();
    Figure figure = drawingFigure(0);
    figure.segments.front().drawingStrokes.push_back(waveStroke(1000));
    for (auto _ : state) {
        viewer.invalidateInkMeshes(figure.id);
        benchmark::DoNotOptimize(lookup(viewer, figure));
    }
}
BENCHMARK(SegmentInkCache_single)->Name("SegmentInkCache/single")->Unit(benchmark::kMicrosecond);

Figure disc(int id, QPointF centre) {
    Segment segment;
    segment.id = 1;
    segment.type = Segment::Ellipse;
    segment.filled = true;
    segment.thickness = 0;
    segment.setFillColor(QColor(40, 90, 200));
    SegmentShape& shape = segment.shape.edit();
    shape.center = centre;
    shape.end = centre;
    shape.path.addEllipse(QPointF(0, 0), 120, 120);
    Figure figure;
    figure.id = id;
    figure.location = centre;
    figure.segments = {segment};
    return figure;
}

// A scene of `layerCount` layers whose key at 0 holds the discs `discsOf`
// gives each, painted at 0 with layer `current` current and no onion skins.
template <typename Discs> void discScene(int layerCount, int current, Discs discsOf) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    hub->layers.clear();
    for (int i = 0; i < layerCount; ++i) {
        Layer layer;
        layer.frames[0].figures = discsOf(i);
        hub->layers.push_back(layer);
    }
    tellSceneFramesChanged();
    hub->currentLayer = current;
    hub->playback().playhead = 0;
    hub->display().showPrevOnions = false;
    hub->display().showNextOnions = false;
}

// Layer i of a scene of discs: 20 discs in a row, each row lower.
std::vector<Figure> tenLayerDiscs(int i) {
    std::vector<Figure> discs;
    for (int j = 0; j < 20; ++j)
        discs.push_back(disc(100 * i + j, QPointF(-800 + 80 * j, -400 + 80 * i)));
    return discs;
}

void paintLayers(benchmark::State& state, int layerCount) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    discScene(layerCount, layerCount / 2, tenLayerDiscs);
    viewer->invalidateOnionSkins();
    for (int i = 0; i < 40 && !viewer->onionCacheValid; ++i) {
        paintNow(*viewer);
        QCoreApplication::processEvents();
    }
    for (auto _ : state)
        paintNow(*viewer);
}

// The paint after a second layer is added on top: the canvas makes the
// targets that show the other layers, or finds them made.
void paintAddedLayer(benchmark::State& state, bool targetsMade) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    discScene(2, 1,
              [](int i) { return std::vector<Figure>{disc(i + 1, QPointF(-300 + 600 * i, 0))}; });
    paintNow(*viewer);
    for (auto _ : state) {
        if (!targetsMade) {
            viewer->makeCurrent();
            for (Viewer::FramebufferPtr* target :
                 {&viewer->renderer.canvasTargets.onionScratchFbo,
                  &viewer->renderer.canvasTargets.onionScratchMsaaFbo,
                  &viewer->renderer.canvasTargets.onionFbo,
                  &viewer->renderer.canvasTargets.onionFrontFbo})
                target->reset();
        }
        viewer->invalidateOnionSkins();
        paintNow(*viewer);
    }
}

void CanvasPaint_layerAdded(benchmark::State& state) {
    paintAddedLayer(state, false);
}
BENCHMARK(CanvasPaint_layerAdded)->Name("CanvasPaint/layerAdded")->Unit(benchmark::kMillisecond);

void CanvasPaint_layerAddedTargetsMade(benchmark::State& state) {
    paintAddedLayer(state, true);
}
BENCHMARK(CanvasPaint_layerAddedTargetsMade)
    ->Name("CanvasPaint/layerAddedTargetsMade")
    ->Unit(benchmark::kMillisecond);

void CanvasPaint_tenLayers(benchmark::State& state) {
    paintLayers(state, 10);
}
BENCHMARK(CanvasPaint_tenLayers)->Name("CanvasPaint/tenLayers")->Unit(benchmark::kMillisecond);

void CanvasPaint_currentLayerOnly(benchmark::State& state) {
    paintLayers(state, 1);
}
BENCHMARK(CanvasPaint_currentLayerOnly)
    ->Name("CanvasPaint/currentLayerOnly")
    ->Unit(benchmark::kMillisecond);

// A small drawing, 100 scene units across from `at`, of `strokes` freehand
// lines of 32 pieces each, their pressure rising and falling along them.
Figure sketchFigure(int strokes, QPointF at) {
    Segment segment;
    segment.id = 1;
    const auto pressure = [](int j) { return 0.3 + 0.7 * std::abs(std::sin(j * 0.2)); };
    for (int i = 0; i < strokes; ++i) {
        DrawingStroke stroke;
        for (int j = 0; j < 32; ++j) {
            ThickCubic c = straightCubic(
                at + QPointF(-50 + 3.125 * j, i * 5.0 + 2 * std::sin(j + i)),
                at + QPointF(-50 + 3.125 * (j + 1), i * 5.0 + 2 * std::sin(j + 1 + i)));
            c.pressure0 = pressure(j);
            c.pressure1 = pressure(j + 1);
            c.pressureCp1 = c.pressure0 + (c.pressure1 - c.pressure0) / 3;
            c.pressureCp2 = c.pressure0 + (c.pressure1 - c.pressure0) * 2 / 3;
            stroke.cubics.push_back(c);
        }
        stroke.thickness = 3;
        stroke.hasThickness = true;
        stroke.strokeId = QStringLiteral("s%1").arg(i);
        segment.drawingStrokes.push_back(stroke);
    }
    Figure figure;
    figure.setColor(QColor(20, 20, 20));
    figure.segments = {segment};
    return figure;
}

// Keys 10 frames apart of 100 drawings each, laid out on a grid, the
// playhead on the middle one and `onions` onion skins on each side showing
// the keys around it.
void hundredFigureKeys(Director& hub, int onions) {
    hub.resetScene(1920, 1080);
    Layer& layer = hub.layers.front();
    layer.frames.clear();
    for (int key = 0; key <= 20 * onions; key += 10) {
        Frame& frame = layer.frames[key];
        for (int i = 0; i < 100; ++i) {
            const QPointF at((i % 10) * 150.0 - 750 + key, (i / 10) * 100.0 - 500);
            Figure figure = sketchFigure(12, at);
            figure.id = 1000 * (key + 1) + i;
            figure.location = at;
            frame.figures.push_back(figure);
            hub.buildFigure(frame, 0, figure.id);
        }
    }
    tellSceneFramesChanged();
    hub.currentLayer = 0;
    hub.playback().playhead = hub.playback().currentKey = 10 * onions;
    DisplayService& display = hub.display();
    display.onionSourceMode = 0;
    display.showPrevOnions = display.showNextOnions = true;
    display.prevOnionCount = display.nextOnionCount = onions;
}

using PaintClock = std::chrono::steady_clock;

// A counter's ratio of two times; 0 when the second is none.
double timeRatio(PaintClock::duration a, PaintClock::duration b) {
    return b.count() > 0 ? double(a.count()) / double(b.count()) : 0.0;
}

// The paints until the canvas shows the whole picture again (the onion
// composite takes a drawing or a layer per paint), timed without the event
// handling between them; the first one's time goes to `first`.
PaintClock::duration paintWhole(Viewer& viewer, PaintClock::duration* first = nullptr,
                                int* paints = nullptr) {
    PaintClock::duration spent{};
    for (int i = 0; i < 40; ++i) {
        const PaintClock::time_point start = PaintClock::now();
        paintNow(viewer);
        spent += PaintClock::now() - start;
        if (i == 0 && first)
            *first += spent;
        if (paints)
            ++*paints;
        if (viewer.onionCacheValid)
            break;
        QCoreApplication::processEvents();
    }
    return spent;
}

// Each iteration changes the colour of one figure twice: once as the edit says
// what it changed, once with every ink mesh and onion skin dropped; then the
// 99 other figures leave the key and the edit is timed again.
void CanvasPaint_afterFigureEdit(benchmark::State& state) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    Director* hub = Director::instance();
    const int onions = int(state.range(0));
    hundredFigureKeys(*hub, onions);
    hub->selection().selectedFigureIds = {1000 * (10 * onions + 1) + 50};
    hub->selection().selectedFrames = {10 * onions};
    paintWhole(*viewer);
    PaintClock::duration edited{};
    PaintClock::duration full{};
    PaintClock::duration editedFirst{};
    PaintClock::duration fullFirst{};
    int editedPaints = 0;
    int fullPaints = 0;
    int step = 0;
    for (auto _ : state) {
        hub->styles().setColor(++step % 2 ? Qt::red : Qt::blue);
        edited += paintWhole(*viewer, &editedFirst, &editedPaints);
        hub->styles().setColor(++step % 2 ? Qt::red : Qt::blue);
        tellSceneChange({SceneChange::OnionSkins | SceneChange::InkMeshes, -1});
        full += paintWhole(*viewer, &fullFirst, &fullPaints);
    }
    // The same edit with the edited figure alone on its key.
    const int editedId = hub->selection().selectedFigureIds.front();
    std::erase_if(hub->layers.front().frames[10 * onions].figures,
                  [editedId](const Figure& figure) { return figure.id != editedId; });
    tellSceneFramesChanged();
    paintWhole(*viewer);
    PaintClock::duration loneFirst{};
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        hub->styles().setColor(++step % 2 ? Qt::red : Qt::blue);
        paintWhole(*viewer, &loneFirst);
    }
    state.counters["fullOverEdited"] = timeRatio(full, edited);
    state.counters["firstPaintFullOverEdited"] = timeRatio(fullFirst, editedFirst);
    state.counters["firstPaintFullOverLoneFigure"] = timeRatio(fullFirst, loneFirst);
    state.counters["paintsAfterEdit"] = double(editedPaints) / double(state.iterations());
    state.counters["paintsAfterFull"] = double(fullPaints) / double(state.iterations());
    hub->display().onionSourceMode = 1;
}
BENCHMARK(CanvasPaint_afterFigureEdit)
    ->Name("CanvasPaint/afterFigureEdit")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// Each iteration paints the 100-figure key twice: once after a tool switch,
// which changes only the overlays, and once whole with the kept picture
// dropped. The counter is the first's time over the second's.
void CanvasPaint_overlaysOnly(benchmark::State& state) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return;
    Director* hub = Director::instance();
    hundredFigureKeys(*hub, 1);
    hub->selection().selectedFigureIds = {1000 * 11 + 50};
    hub->selection().selectedFrames = {10};
    paintWhole(*viewer);
    PaintClock::duration overlays{};
    PaintClock::duration whole{};
    int step = 0;
    for (auto _ : state) {
        hub->tools().activeTool = ++step % 2 ? ToolId::Edit : ToolId::Move;
        PaintClock::time_point start = PaintClock::now();
        paintNow(*viewer);
        overlays += PaintClock::now() - start;
        viewer->keptPicture.drop();
        start = PaintClock::now();
        paintNow(*viewer);
        whole += PaintClock::now() - start;
    }
    state.counters["overlaysOverWhole"] = timeRatio(overlays, whole);
    hub->tools().activeTool = ToolId::Move;
    hub->display().onionSourceMode = 1;
}
BENCHMARK(CanvasPaint_overlaysOnly)
    ->Name("CanvasPaint/overlaysOnly")
    ->Unit(benchmark::kMillisecond);

// The shown canvas painted whole over ten layers of 20 discs, the fifth
// current; null (the benchmark skipped) without an OpenGL canvas.
Viewer* tenLayerCanvas(benchmark::State& state) {
    Viewer* viewer = shownCanvasOrSkip(state);
    if (!viewer)
        return nullptr;
    discScene(10, 4, tenLayerDiscs);
    viewer->invalidateOnionSkins();
    paintWhole(*viewer);
    return viewer;
}

// Each iteration moves a disc of the seventh of the ten layers twice: once
// with the notice naming its layer and frame, once with every onion skin
// dropped.
void CanvasPaint_otherLayerEdit(benchmark::State& state) {
    Viewer* viewer = tenLayerCanvas(state);
    if (!viewer)
        return;
    Director* hub = Director::instance();
    const int edited = 6;
    int step = 0;
    const auto moveDisc = [&] {
        Figure& figure = hub->layers[edited].frames[0].figures.front();
        figure = disc(figure.id, QPointF(-800 + 10 * (++step % 2), -400 + 80 * edited));
        tellSceneFramesChanged();
    };
    PaintClock::duration above{};
    PaintClock::duration both{};
    for (auto _ : state) {
        moveDisc();
        tellSceneChange({SceneChange::OnionSkins | SceneChange::InkMeshes,
                         100 * edited,
                         -1,
                         -1,
                         {},
                         edited,
                         0,
                         0});
        above += paintWhole(*viewer);
        moveDisc();
        tellSceneChange({SceneChange::OnionSkins | SceneChange::InkMeshes, -1});
        both += paintWhole(*viewer);
    }
    state.counters["aboveOverBoth"] = timeRatio(above, both);
}
BENCHMARK(CanvasPaint_otherLayerEdit)
    ->Name("CanvasPaint/otherLayerEdit")
    ->Unit(benchmark::kMillisecond);

// The same ten layers; each iteration makes the next layer current (switching
// back and forth between the fifth and the sixth), then drops every onion skin
// and paints the same again.
void CanvasPaint_layerSwitch(benchmark::State& state) {
    Viewer* viewer = tenLayerCanvas(state);
    if (!viewer)
        return;
    Director* hub = Director::instance();
    int step = 0;
    PaintClock::duration switched{};
    PaintClock::duration whole{};
    for (auto _ : state) {
        hub->layerCommands().switchToLayer(++step % 2 ? 5 : 4);
        switched += paintWhole(*viewer);
        tellSceneChange({SceneChange::OnionSkins, -1});
        whole += paintWhole(*viewer);
    }
    state.counters["switchOverWhole"] = timeRatio(switched, whole);
}
BENCHMARK(CanvasPaint_layerSwitch)->Name("CanvasPaint/layerSwitch")->Unit(benchmark::kMillisecond);

} // namespace
