// The canvas renderer's caches, on a real GL canvas (run under an X display,
// e.g. QT_QPA_PLATFORM=xcb with Xvfb; skipped where no context can be made).
//
// Targets, as ratios within one run:
// - FigureFills/redraw is at least 10x cheaper than FigureFills/first: 100
//   unchanged fills of 500-vertex outlines with holes come from the fill-mesh
//   cache without triangulating again.
// - StampAnchors/gpu is at least 10x cheaper in CPU time than
//   StampAnchors/generateDabs for 10,000 anchors: the GPU places the dabs.
// - FigurePlayback/cached is at least 10x cheaper than FigurePlayback/glPass:
//   50 opaque figures redrawn during playback come from the pixmap cache.
// - ExportFrames/hundredFrames, divided by 100, is within 1.2x of
//   ExportFrames/warmSingle: an export keeps its targets across frames.
// - AnimationExport/runner takes at most 1.2x AnimationExport/rendersAndEncodes:
//   an MP4 export of 240 frames at 960 x 540 (a 1920 x 1080 scene at 50 %)
//   costs little beyond rendering and encoding its frames.
// - ExportStrokes/warm is at least 3x cheaper than ExportStrokes/cold: a
//   frame of 1,000 strokes exported again builds and uploads no stroke mesh.
// - ParticleDraw/instanced is at least 3x cheaper than ParticleDraw/painter:
//   10,000 glow particles go in one instanced draw instead of one painter
//   call each.
// - Thumbnails/ownSize is at least 20x cheaper than Thumbnails/sceneSize: the
//   thumbnail every edit renders is drawn at its 72 pixels, not at the
//   scene's 1920 x 1080 and then scaled down. Thumbnails/ownSizeFilled and
//   sceneSizeFilled measure the same for a frame of filled figures and
//   vector strokes, the kind users draw.
// - LayerBlur/5 costs at most a quarter of LayerBlur/60: a blur pays for the
//   taps within its radius only, so the small blur every frame change with a
//   blurred layer redraws is not the price of the largest one.
// - BlurComposite/shown costs at most a quarter of BlurComposite/padded: a
//   blurred layer or figure shown on the canvas blurs what the view shows
//   and the blur's reach around it, not the 256-pixel pad of its picture.
//
// Measured without a target: PhysicsBake/keys is a bake of 24 frames, which
// writes its keys and leaves their thumbnails to the frame strip (it renders
// the ones it shows); PhysicsBake/keysAndThumbnails adds the 24 thumbnails
// the bake once rendered itself. Their difference is what those thumbnails
// cost; the raster painter draws them, so it no longer outweighs the bake.
//
// Every iteration finishes its GL work (glFinish), so that none of it is
// left running into the next iteration or the next benchmark.
//
// Under Mesa's software rasteriser (llvmpipe, as under Xvfb) the GPU's work
// runs on the CPU, vertex shading on the calling thread: there the fill
// redraw (100 outlines of about 500 thin triangles each) and the GPU stamp
// placement pay for drawing that a graphics card does, and their ratios fall
// short of the targets. The warm stroke export meets its target there only on
// a machine with cores free for llvmpipe's threads. Both thumbnail frames are
// drawn by the raster painter; the filled frame's cost is mostly the strokes'
// outlines, sampled for every thumbnail at the thumbnail's scale.
#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/ExportServices.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/canvasedit/FigureUnionPath.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "devices/MfVideoExporter.h"
#include "geometry/Utilities.h"
#include "io/ExportSettings.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "model/Layer.h"
#include "model/ParticleHash.h"
#include "model/StrokeBrushSettings.h"
#include "particles/ParticleBatch.h"
#include "physics/PhysicsService.h"
#include "reference/StrokeGrid.h"
#include "render/EffectTargets.h"
#include "render/RenderTargets.h"
#include "render/StandaloneRender.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// One shown canvas for all GL benchmarks; null without OpenGL.
std::unique_ptr<Viewer>& canvasHolder() {
    static std::unique_ptr<Viewer> viewer;
    return viewer;
}

Viewer* glCanvas() {
    static Viewer* const viewer = [] {
        // The canvas goes while the application still exists, not with the
        // process's statics after it.
        qAddPostRoutine([] { canvasHolder().reset(); });
        auto v = std::make_unique<Viewer>();
        v->setMinimumSize(0, 0);
        v->resize(64, 64);
        v->show();
        QElapsedTimer waited;
        waited.start();
        while (!(v->windowHandle() && v->windowHandle()->isExposed()) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!v->context())
            return static_cast<Viewer*>(nullptr);
        v->repaint();
        if (v->renderer.textureCompositeProgram)
            canvasHolder() = std::move(v);
        return canvasHolder().get();
    }();
    return viewer;
}

// The shared canvas, or null with the benchmark skipped for want of OpenGL.
Viewer* glCanvasOrSkip(benchmark::State& state) {
    Viewer* viewer = glCanvas();
    if (!viewer)
        state.SkipWithError("no OpenGL canvas");
    return viewer;
}

void finishGL(FrameSurface& surface) {
    if (!surface.makeCurrent())
        return;
    surface.context()->functions()->glFinish();
    surface.doneCurrent();
}

void finishGL(Viewer& viewer) {
    finishGL(viewer.frameSurface);
}

// The renderer exports and thumbnails go through, in a context of its own
// as the program's; it goes while the application still exists.
StandaloneRender& exportRender() {
    static std::unique_ptr<StandaloneRender> render;
    if (!render) {
        render = std::make_unique<StandaloneRender>(Director::instance());
        qAddPostRoutine([] { render.reset(); });
    }
    return *render;
}

// Draws through a painter on the canvas's small offscreen target and waits
// for the GPU to finish.
template <typename Draw> void drawOffscreen(Viewer& viewer, Draw draw) {
    viewer.makeCurrent();
    viewer.renderer.ensureOffscreenFbo(64, 64, viewer.renderer.highQualityEnabled());
    viewer.renderer.offscreenFbo->bind();
    viewer.renderer.painterTargets().offscreenRendering = true;
    {
        QOpenGLPaintDevice device(64, 64);
        QPainter painter(&device);
        draw(painter);
        viewer.renderer.endNativePaintingIfActive(painter);
    }
    viewer.renderer.painterTargets().offscreenRendering = false;
    viewer.context()->functions()->glFinish();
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
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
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
                viewer->renderer.fillFigurePathGL(painter, figures[std::size_t(i)],
                                                  outlines[std::size_t(i)], fill,
                                                  outlines[std::size_t(i)].boundingRect());
        });
    };
    drawAll();
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            viewer->renderer.fillMeshCache.clear();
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
    InkStrokeMesh batch;
    batch.dabs = anchors;
    batch.built = true;
    batch.renderHash = 1;
    dabStyleForBrush(100, 1, QColor(20, 120, 40), batch.dabStyle);
    if (!gpu) {
        std::vector<StampInstance> dabs;
        for (auto _ : state) {
            generateStampDabs(batch.dabs, batch.dabStyle, dabs);
            benchmark::DoNotOptimize(dabs.data());
        }
        return;
    }
    Viewer* viewer = glCanvas();
    if (!viewer || !viewer->renderer.gpuAnchorPlacementAvailable) {
        state.SkipWithError("no GPU anchor placement");
        return;
    }
    const auto draw = [&] {
        drawOffscreen(*viewer, [&](QPainter& painter) {
            viewer->renderer.drawStamps(painter, batch, 100, 1, 0, false);
        });
    };
    // The first draw builds the driver's program variant and the layout.
    draw();
    for (auto _ : state)
        draw();
}

// A filled disc of radius 5 around the point, shaped as the Director shapes it.
Figure smallDisc(int id, QPointF centre) {
    Segment segment;
    segment.id = 1;
    segment.type = Segment::Ellipse;
    segment.dy = 10;
    segment.updateAngleAndLength();
    segment.filled = true;
    segment.thickness = 0;
    segment.setFillColor(QColor(40, 90, 200));
    Figure figure;
    figure.id = id;
    figure.location = centre - QPointF(0, 5);
    figure.setColor(QColor(40, 90, 200));
    figure.segments = {segment};
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

std::vector<Figure> fiftyDiscs() {
    std::vector<Figure> figures;
    for (int i = 0; i < 50; ++i)
        figures.push_back(smallDisc(i + 1, QPointF(-28 + 8 * (i % 8), -28 + 8 * (i / 8))));
    return figures;
}

void FigurePlayback(benchmark::State& state, bool cached) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    std::vector<Figure> figures = fiftyDiscs();
    viewer->frameView.playingSnapshot = cached;
    viewer->frameView.figureImageRendering = true;
    const auto drawAll = [&] {
        drawOffscreen(*viewer, [&](QPainter& painter) {
            for (Figure& figure : figures) {
                if (cached)
                    viewer->frameRenderer.figurePass.prepareDrawFigure(painter, figure, false, 0,
                                                                       false, false);
                else
                    viewer->frameRenderer.figurePass.runFigureGLPass(painter, figure, 255, false);
            }
        });
    };
    drawAll();
    for (auto _ : state)
        drawAll();
    viewer->frameView.playingSnapshot = false;
    viewer->frameView.figureImageRendering = false;
}

// Points the Director at the GL canvas and the export renderer with a
// one-layer scene of that size, and points it back at the previous canvas
// when done.
class GLScene {
public:
    GLScene(Viewer& viewer, int width, int height, Layer layer)
        : m_hub(*Director::instance())
        , m_previous(m_hub.viewer) {
        m_hub.viewer = &viewer;
        m_hub.exports().installRender(&exportRender());
        m_hub.resetScene(width, height);
        m_hub.layers = {std::move(layer)};
        tellSceneFramesChanged();
    }
    ~GLScene() {
        m_hub.exports().installRender(nullptr);
        m_hub.viewer = m_previous;
    }
    GLScene(const GLScene&) = delete;
    GLScene& operator=(const GLScene&) = delete;

private:
    Director& m_hub;
    QPointer<Viewer> m_previous;
};

void ExportFrames(benchmark::State& state, int frames) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    Layer layer;
    for (int frame = 0; frame < 100; ++frame) {
        Frame key;
        for (Figure figure : fiftyDiscs()) {
            figure.location += QPointF(frame, 0);
            figure.segments.front().shape =
                Utilities::instance().segmentPath(figure, figure.segments.front());
            key.figures.push_back(figure);
        }
        layer.frames[frame] = key;
    }
    const GLScene scene(*viewer, 320, 180, std::move(layer));
    StandaloneRender& render = exportRender();
    render.renderExportFrame(0, true, true, false);
    const InkRenderCounters before = render.renderer.inkCounters;
    for (auto _ : state) {
        for (int frame = 0; frame < frames; ++frame)
            render.renderExportFrame(frames == 1 ? 0 : frame, true, true, false);
        finishGL(render.surface);
    }
    // What a frame still rebuilds: a moving figure keeps its triangulated fill.
    const double rendered = double(state.iterations()) * frames;
    state.counters["fillTriangulations/frame"] =
        (render.renderer.inkCounters.fillTriangulations - before.fillTriangulations) / rendered;
    state.counters["uploads/frame"] =
        (render.renderer.inkCounters.uploads - before.uploads) / rendered;
    state.counters["inkDraws/frame"] =
        (render.renderer.inkCounters.draws - before.draws) / rendered;
}

// Fifty discs moving across a 1920 x 1080 scene, one key per frame.
Layer movingDiscs(int frames) {
    Layer layer;
    for (int frame = 0; frame < frames; ++frame) {
        Frame key;
        for (Figure figure : fiftyDiscs()) {
            figure.location = figure.location * 12 + QPointF(frame * 3, 0);
            figure.segments.front().shape =
                Utilities::instance().segmentPath(figure, figure.segments.front());
            key.figures.push_back(figure);
        }
        layer.frames[frame] = key;
    }
    return layer;
}

// The whole MP4 export of the runner (dialogs and restores included), or
// only its renders and encodes.
void AnimationExport(benchmark::State& state, bool runner) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    constexpr int kFrames = 240;
    const GLScene scene(*viewer, 1920, 1080, movingDiscs(kFrames));
    Director& hub = *Director::instance();
    hub.fps = 24;
    const QTemporaryDir dir;
    ExportSettings settings;
    settings.format = ExportSettings::Video;
    settings.preset = ExportSettings::Custom;
    settings.customScale = 50;
    settings.destination = dir.filePath(QStringLiteral("bench.mp4"));
    // The result box closes as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    answer.start(1);
    for (auto _ : state) {
        if (runner) {
            hub.exports().runAnimationExport(settings);
        } else {
            const ExportRenderState rendering(hub);
            StandaloneRender& render = exportRender();
            render.setExportScale(0.5);
            MfVideoExporter::Handle video;
            MfVideoExporter::start(video, 960, 540, 24.0, QString(), settings.destination);
            for (int frame = 0; frame < kFrames; ++frame) {
                MfVideoExporter::addFrame(video,
                                          render.renderExportFrame(frame, true, false, true).copy());
            }
            MfVideoExporter::finish(video);
            MfVideoExporter::release(video);
        }
    }
    if (QFileInfo(settings.destination).size() <= 0)
        state.SkipWithError("no video was written");
}

// One figure whose drawing segment holds 1,000 short strokes.
Figure thousandStrokes() {
    return strokeGridFigure(1, QPointF(-150, -80),
                            {.count = 1000,
                             .columns = 30,
                             .spacing = {10, 5},
                             .cp1 = {3, 2},
                             .cp2 = {6, -2},
                             .end = {9, 0},
                             .colour = [](int i) { return QColor(20 + i % 200, 90, 160); }});
}

// Cold: the figure's meshes and GPU buffers are gone, as on a frame's
// first export. Warm: the same frame again.
void ExportStrokes(benchmark::State& state, bool warm) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    Layer layer;
    layer.frames[0].figures = {thousandStrokes()};
    const GLScene scene(*viewer, 320, 180, std::move(layer));
    StandaloneRender& render = exportRender();
    render.renderExportFrame(0, true, true, false);
    finishGL(render.surface);
    const InkRenderCounters before = render.renderer.inkCounters;
    for (auto _ : state) {
        if (!warm)
            render.renderer.invalidateInkMeshes(1);
        render.renderExportFrame(0, true, true, false);
        finishGL(render.surface);
    }
    const double frames = double(state.iterations());
    state.counters["uploads/frame"] =
        (render.renderer.inkCounters.uploads - before.uploads) / frames;
    state.counters["inkDraws/frame"] = (render.renderer.inkCounters.draws - before.draws) / frames;
}

// A frame as users draw them, over a 1920 x 1080 scene: twelve filled
// figures of three outlined limbs, every third filled with a gradient and
// every fourth translucent, and four figures of twenty-five tapered vector
// strokes each.
std::vector<Figure> filledFrame() {
    std::vector<Figure> figures;
    for (int i = 0; i < 12; ++i) {
        Figure figure;
        figure.id = i + 1;
        figure.location = QPointF(-800 + 140 * i, -350 + 60 * (i % 3));
        figure.thickness = 8;
        figure.setColor(QColor(30, 30, 30, i % 4 == 3 ? 150 : 255));
        figure.filled = true;
        figure.setFillColor(QColor(200, 40 + 15 * i, 60));
        if (i % 3 == 2) {
            figure.setFillGradient(GradientData::fromColors(QColor(250, 200, 0), QColor(0, 60, 200),
                                                            GradientData::TopToBottom));
            figure.fillPaintMode = FillPaintData::Gradient;
        }
        const QPointF steps[] = {{90, 120}, {-60, 110}, {-70, -150}};
        for (int k = 0; k < 3; ++k) {
            Segment segment;
            segment.id = k + 1;
            segment.parent = k == 0 ? -1 : k;
            segment.dx = steps[k].x();
            segment.dy = steps[k].y();
            segment.updateAngleAndLength();
            figure.segments.push_back(segment);
        }
        for (Segment& segment : figure.segments)
            segment.shape = Utilities::instance().segmentPath(figure, segment);
        figure.fillUnionPath = figureFillPath(figure, Utilities::instance());
        figure.fillUnionPathStale = false;
        figures.push_back(figure);
    }
    const StrokeGrid tapered{.count = 25,
                             .columns = 5,
                             .spacing = {60, 60},
                             .cp1 = {20, 30},
                             .cp2 = {40, -30},
                             .end = {70, 10},
                             .startPressure = 0.4,
                             .thickness = 8,
                             .colour = [](int i) { return QColor(20 + 8 * i, 90, 160); }};
    for (int f = 0; f < 4; ++f)
        figures.push_back(strokeGridFigure(20 + f, QPointF(-850 + 450 * f, 150), tapered));
    return figures;
}

// A 1920 x 1080 scene of fifty discs spread over it, or of filled figures
// and strokes, as a thumbnail after an edit. sceneSize renders the frame at
// the scene's size and scales the picture down, as thumbnails were made
// before.
void Thumbnails(benchmark::State& state, bool ownSize, bool filled) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    Layer layer;
    Frame key;
    if (filled) {
        key.figures = filledFrame();
    } else {
        for (Figure figure : fiftyDiscs()) {
            figure.location = QPointF(figure.location.x() * 25, figure.location.y() * 14);
            figure.segments.front().shape =
                Utilities::instance().segmentPath(figure, figure.segments.front());
            key.figures.push_back(figure);
        }
    }
    layer.frames[0] = key;
    const GLScene scene(*viewer, 1920, 1080, std::move(layer));
    Director* hub = Director::instance();
    StandaloneRender& render = exportRender();
    const auto sceneSizeThumbnail = [&] {
        const bool quality = hub->display().highQuality;
        hub->display().highQuality = false;
        render.view.thumbnailMode = true;
        const QImage frame = render.renderExportFrame(0, true, false, false);
        render.view.thumbnailMode = false;
        hub->display().highQuality = quality;
        return frame.scaledToHeight(72, Qt::SmoothTransformation);
    };
    const auto thumbnail = [&] {
        if (ownSize)
            benchmark::DoNotOptimize(hub->exports().renderFrameThumbnail(0));
        else
            benchmark::DoNotOptimize(sceneSizeThumbnail());
        finishGL(render.surface);
    };
    thumbnail();
    for (auto _ : state)
        thumbnail();
}

// A bake of 24 frames of 20 falling balls, with the 24 thumbnails rendered
// at once (what the bake did) or left to the frame strip.
void PhysicsBake(benchmark::State& state, bool thumbnails) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    Layer layer;
    for (Figure figure : fiftyDiscs()) {
        if (figure.id > 20)
            break;
        figure.location = QPointF(figure.location.x() * 25, figure.location.y() * 14);
        figure.setPhysicsEnabled(true);
        layer.frames[0].figures.push_back(figure);
    }
    const GLScene scene(*viewer, 1920, 1080, layer);
    Director* hub = Director::instance();
    for (auto _ : state) {
        state.PauseTiming();
        hub->layers = {layer};
        hub->playback().currentKey = 0;
        tellSceneFramesChanged();
        state.ResumeTiming();
        if (!hub->physics().bakePhysicsFrames(24, false)) {
            state.SkipWithError("nothing baked");
            break;
        }
        if (thumbnails)
            for (int frame = 1; frame <= 24; ++frame)
                hub->updateThumbnail(frame);
        finishGL(*viewer);
    }
}

// A two-pass Gaussian blur over the canvas's full-size effect target (the
// 64 x 64 view and its padding), at the radius in pixels.
void LayerBlur(benchmark::State& state) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    viewer->makeCurrent();
    viewer->renderer.figureFx.ensureEffectFramebuffers();
    QOpenGLFramebufferObject* source = viewer->renderer.figureFx.effectTarget(ChainA);
    if (!source || !source->isValid() || !viewer->renderer.figureFx.effectTarget(ChainB)) {
        viewer->doneCurrent();
        state.SkipWithError("no effect targets");
        return;
    }
    const float radius = float(state.range(0));
    const auto blur = [&] {
        viewer->makeCurrent();
        benchmark::DoNotOptimize(viewer->renderer.figureFx.blurTexture(
            source->texture(), radius, viewer->renderer.figureFx.effectTarget(ChainB), nullptr,
            nullptr, false, false, 0.0f));
        finishGL(*viewer);
    };
    blur();
    for (auto _ : state)
        blur();
    state.SetLabel(
        QStringLiteral("%1 x %2 px").arg(source->width()).arg(source->height()).toStdString());
}

// A radius-5 blur through the effect chain over the canvas's padded picture
// (the 64 x 64 view and its pad), composited onto a target of the view's size
// (cropped to the view, as on screen) or of the picture's whole size.
void BlurComposite(benchmark::State& state, bool shown) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    viewer->makeCurrent();
    viewer->renderer.canvasTargets.ensureFigureTargets();
    viewer->renderer.figureFx.ensureEffectFramebuffers();
    if (!viewer->renderer.canvasTargets.mainResolveFbo ||
        !viewer->renderer.figureFx.effectTarget(ChainA)) {
        viewer->doneCurrent();
        state.SkipWithError("no effect targets");
        return;
    }
    const QSize picture = viewer->renderer.canvasTargets.mainResolveFbo->size();
    const QSize view = picture - QSize(2 * viewer->renderer.canvasTargets.pad,
                                       2 * viewer->renderer.canvasTargets.pad);
    const auto target = makeRenderTarget(shown ? view : picture, 0);
    FigureFx blur;
    blur.kind = FigureFx::Blur;
    blur.blurRadius = 5;
    const auto composite = [&] {
        viewer->makeCurrent();
        viewer->renderer.figureFx.runFigureFxChain(
            target->handle(), target->width(), target->height(),
            viewer->renderer.canvasTargets.mainResolveFbo->texture(), 1.0f, {blur}, picture.width(),
            picture.height(), 1.0f, false, nullptr, nullptr);
        finishGL(*viewer);
    };
    composite();
    for (auto _ : state)
        composite();
    state.SetLabel(QStringLiteral("%1 x %2 px onto %3 x %4")
                       .arg(picture.width())
                       .arg(picture.height())
                       .arg(target->width())
                       .arg(target->height())
                       .toStdString());
}

// 10,000 small glow particles over the 64 x 64 target, through the canvas's
// instanced route or with the painter on an image.
void ParticleDraw(benchmark::State& state, bool instanced) {
    Viewer* viewer = glCanvasOrSkip(state);
    if (!viewer)
        return;
    std::vector<ParticleBatch> batches(1);
    batches[0].spriteRef = QStringLiteral("builtin:glow");
    batches[0].blendMode = ParticleBatch::Additive;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        ParticleInstance p;
        p.x = float(64 * mixHashUnit(3 * i));
        p.y = float(64 * mixHashUnit(3 * i + 1));
        p.halfLength = p.halfWidth = 2.0f;
        p.red = float(mixHashUnit(3 * i + 2));
        p.alpha = 0.5f;
        batches[0].instances.push_back(p);
    }
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    const auto draw = [&] {
        if (instanced) {
            drawOffscreen(*viewer, [&](QPainter& painter) {
                viewer->renderer.drawParticleBatches(painter, batches, {});
            });
        } else {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            viewer->renderer.drawParticleBatches(painter, batches, {});
        }
    };
    draw();
    for (auto _ : state)
        draw();
}

BENCHMARK_CAPTURE(FigureFills, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FigureFills, redraw, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StampAnchors, generateDabs, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(StampAnchors, gpu, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FigurePlayback, glPass, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FigurePlayback, cached, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ExportFrames, warmSingle, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportFrames, hundredFrames, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnimationExport, rendersAndEncodes, false)
    ->UseRealTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnimationExport, runner, true)
    ->UseRealTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportStrokes, cold, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportStrokes, warm, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Thumbnails, sceneSize, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Thumbnails, ownSize, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Thumbnails, sceneSizeFilled, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Thumbnails, ownSizeFilled, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PhysicsBake, keys, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PhysicsBake, keysAndThumbnails, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LayerBlur)->Arg(5)->Arg(60)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlurComposite, padded, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BlurComposite, shown, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParticleDraw, painter, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParticleDraw, instanced, true)->Unit(benchmark::kMillisecond);

} // namespace
