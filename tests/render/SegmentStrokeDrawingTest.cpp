#include "GLCanvasFixture.h"

#include "core/Director.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"
#include "model/BrushId.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "render/RenderCacheKeys.h"
#include "render/SegmentStrokes.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <optional>

using fixtures::limb;
using fixtures::strokeThrough;

namespace {

const QSize canvasSize(160, 100);

// A figure at the scene origin whose one segment holds the strokes in scene
// coordinates (no drawing space of its own).
Figure strokeFigure(std::vector<DrawingStroke> strokes, int brushIndex) {
    Segment segment = limb(1, -1, 0, 40);
    segment.drawingStrokes = std::move(strokes);
    Figure figure;
    figure.id = 11;
    figure.thickness = 10;
    figure.segments = {segment};
    figure.setColor(QColor(20, 60, 160));
    figure.brush = StrokeBrushSettings(brushIndex);
    return figure;
}

DrawingStroke wave(const QString& id, double y = 0) {
    std::vector<QPointF> points;
    for (int i = 0; i <= 12; ++i)
        points.push_back({-60.0 + 10 * i, y + 12 * std::sin(i * 0.6)});
    return strokeThrough(points, 10, id);
}

QImage drawOnImage(Viewer& v, Figure figure) {
    return renderWithPainter(canvasSize, [&](QPainter& p) {
        v.frameView.figureImageRendering = true;
        v.frameRenderer.figurePass.drawFigure(p, figure, false, false, false, false, -1);
        v.frameView.figureImageRendering = false;
    });
}

QImage drawOnGpu(GLCanvas& canvas, Figure figure) {
    Viewer& v = canvas.viewer();
    return canvas.render(canvasSize, [&](QPainter& p) {
        v.frameView.figureImageRendering = true;
        v.frameRenderer.figurePass.drawFigure(p, figure, false, false, false, false, -1);
        v.frameView.figureImageRendering = false;
    });
}

// Intersection over union of the well-covered pixels.
double coverageOverlap(const QImage& a, const QImage& b) {
    int both = 0, either = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = qAlpha(a.pixel(x, y)) > 100;
            const bool inB = qAlpha(b.pixel(x, y)) > 100;
            both += inA && inB;
            either += inA || inB;
        }
    return either ? double(both) / either : 1.0;
}

int covered(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 100;
    return count;
}

TEST(SegmentStrokeDrawing, PainterAndGpuRoutesCoverTheSamePixels) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    struct Case {
        const char* name;
        int brush;
        double overlap;
    };
    // Stamps scatter their dabs the same way on both routes; their soft tips
    // leave a little more room at the edges.
    for (const Case& c :
         {Case{"solid", 0, 0.9}, Case{"texture", 3, 0.85}, Case{"stamp", 100, 0.7}}) {
        SCOPED_TRACE(c.name);
        const Figure figure = strokeFigure({wave("a"), wave("b", 30)}, c.brush);
        const QImage cpu = drawOnImage(canvas.viewer(), figure);
        const QImage gpu = drawOnGpu(canvas, figure);
        savePicture(gpu, QStringLiteral("segment-strokes-%1").arg(c.name));
        EXPECT_GT(covered(cpu), 400);
        EXPECT_GT(coverageOverlap(cpu, gpu), c.overlap);
    }
}

TEST(SegmentStrokeDrawing, ARotatedFigureCoversTheSamePixelsOnBothRoutes) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    // The rotation turns a figure's text only: its fill and its drawings are
    // laid out without it, on the GPU as with the painter.
    Figure inked = strokeFigure({wave("a"), wave("b", 30)}, 0);
    inked.rotation = 35;
    Figure filled;
    filled.id = 12;
    filled.location = QPointF(-40, -20);
    filled.filled = true;
    filled.setFillColor(QColor(200, 40, 40));
    filled.fillUnionPath.addRect(QRectF(0, -30, 70, 20));
    filled.rotation = 35;
    for (const Figure& figure : {inked, filled}) {
        SCOPED_TRACE(figure.id);
        const QImage cpu = drawOnImage(canvas.viewer(), figure);
        const QImage gpu = drawOnGpu(canvas, figure);
        EXPECT_GT(covered(cpu), 400);
        EXPECT_GT(coverageOverlap(cpu, gpu), 0.9);
    }
}

// A filled stroke paints its inside in its fill paint on either route, its
// outline in its line colour, and leaves a hole in its fill unpainted.
TEST(SegmentStrokeDrawing, AFilledStrokeIsPaintedInItsFillPaintOnBothRoutes) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    DrawingStroke square = fixtures::squareStroke(-40, -40, 80, 4);
    square.strokeId = QStringLiteral("square");
    square.setColor(QColor(20, 60, 160));
    square.setFillGradient(GradientData::fromColor(QColor(220, 40, 40)));
    square.filled = true;
    DrawingStroke hole = fixtures::squareStroke(10, -10, 20, 4);
    square.holes = {hole.cubics};
    const Figure figure = strokeFigure({square}, 0);
    const QImage cpu = drawOnImage(canvas.viewer(), figure);
    const QImage gpu = drawOnGpu(canvas, figure);
    const QPointF centre(canvasSize.width() / 2.0, canvasSize.height() / 2.0);
    struct Probe {
        const char* name;
        QPointF scene;
        QColor colour;
    };
    for (const Probe& probe : {Probe{"fill", {-20, 0}, QColor(220, 40, 40)},
                               Probe{"outline", {-40, 0}, QColor(20, 60, 160)},
                               Probe{"hole", {20, 0}, QColor(0, 0, 0, 0)}}) {
        for (const QImage* image : {&cpu, &gpu}) {
            SCOPED_TRACE(std::string(probe.name) + (image == &cpu ? " painter" : " gpu"));
            // The canvas centres the scene origin.
            const QPoint at = (centre + probe.scene).toPoint();
            const QColor seen = image->pixelColor(at);
            EXPECT_NEAR(seen.alpha(), probe.colour.alpha(), 8);
            if (probe.colour.alpha() == 0)
                continue;
            EXPECT_NEAR(seen.red(), probe.colour.red(), 8);
            EXPECT_NEAR(seen.green(), probe.colour.green(), 8);
            EXPECT_NEAR(seen.blue(), probe.colour.blue(), 8);
        }
    }
}

TEST(SegmentStrokeDrawing, OnionTintReplacesColoursAndBrushes) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    Figure figure = strokeFigure({wave("a")}, 100);
    v.frameRenderer.onionTint = QColor(214, 69, 65);
    const QImage tinted = canvas.render(canvasSize, [&](QPainter& p) {
        v.frameView.figureImageRendering = true;
        v.frameRenderer.figurePass.drawFigure(p, figure, true, false, false, false, -1);
        v.frameView.figureImageRendering = false;
    });
    // The default brush draws solid ink in the tint, not stamps.
    QRgb inside = 0;
    for (int y = 0; y < canvasSize.height() && !inside; ++y)
        for (int x = 0; x < canvasSize.width() && !inside; ++x)
            if (qAlpha(tinted.pixel(x, y)) == 255)
                inside = tinted.pixel(x, y);
    ASSERT_NE(inside, 0u);
    EXPECT_NEAR(qRed(inside), 214, 3);
    EXPECT_NEAR(qGreen(inside), 69, 3);
    EXPECT_TRUE(v.frameRenderer.handleLists.figureOriginHandles.empty());
}

// The picture moved by whole pixels, transparent where nothing comes in.
QImage shifted(const QImage& image, QPoint by) {
    QImage out(image.size(), image.format());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(by, image);
    return out;
}

// A drawing that only moved, with its figure or without it, or whose figure
// turned, draws its kept meshes where the strokes are now; a change the meshes
// hold builds them again. Either way the picture is what meshes built afresh
// draw.
TEST(SegmentStrokeDrawing, KeptMeshesDrawWhatFreshMeshesDraw) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const auto strokesOf = [](Figure& f) -> std::vector<DrawingStroke>& {
        return f.segments.front().drawingStrokes;
    };
    const auto tiled = [](Figure& f) { f.brush = StrokeBrushSettings(3); };
    const auto jittered = [](double amount) {
        return [amount](Figure& f) {
            StrokeBrushSettings lively(BrushId::LivelyInk);
            lively.hasWidthJitterAmount = true;
            lively.widthJitterAmount = amount;
            f.brush = lively;
        };
    };
    const auto tapered = [](Figure& f) { f.segments.front().setTaperEnd(0.2); };
    const auto noSetUp = [](Figure&) {};
    const QPoint by(7, -4);
    const auto alone = [by](Figure& f) { f.location += by; };
    const auto withStrokes = [by](Figure& f) {
        f.location += by;
        offsetUnanchoredDrawings(f, by);
    };
    struct Case {
        const char* name;
        std::function<void(Figure&)> setUp;
        std::function<void(Figure&)> change;
        bool rebuilds;
        // Where the first picture moves, for changes that only move it.
        std::optional<QPoint> moves;
    };
    const Case cases[] = {
        {"the figure moved alone", noSetUp, alone, false, QPoint()},
        {"the figure moved with its strokes", noSetUp, withStrokes, false, by},
        {"the strokes moved alone", noSetUp,
         [&](Figure& f) { translateDrawingStrokes(strokesOf(f), by); }, false, by},
        {"the figure turned", noSetUp, [](Figure& f) { f.rotation = 35; }, false, QPoint()},
        {"the figure scaled", noSetUp, [](Figure& f) { f.scale = 1.6; }, true, std::nullopt},
        {"a stroke edited", noSetUp,
         [&](Figure& f) { strokesOf(f)[1].cubics[2].p3 += QPointF(0, 9); }, true, std::nullopt},
        {"a stroke widened", noSetUp, [&](Figure& f) { strokesOf(f)[0].setThickness(18); }, true,
         std::nullopt},
        {"the square's corners joined otherwise",
         [&](Figure& f) { strokesOf(f)[2].setThickness(14); },
         [&](Figure& f) { strokesOf(f)[2].setJoinStyle(StrokeJoinBevel); }, true, std::nullopt},
        {"the brush's width jitter changed", jittered(0.6), jittered(0.1), true, std::nullopt},
        // A tapered limb places its drawing along its spine: meshes kept in
        // the scene follow the spine on the GPU, and strokes moved are built
        // again.
        {"a limb on its spine moved alone", tapered, alone, false, std::nullopt},
        {"a limb on its spine moved with its strokes", tapered, withStrokes, true, by},
        {"tile brushes moved with their figure", tiled, withStrokes, false, by},
        // The tiles are laid from the figure's position.
        {"tile brushes whose figure moved alone", tiled, alone, true, std::nullopt},
    };
    const std::uint64_t key = RenderCacheKey::segment(11, 1);
    const auto expectAlike = [](const QImage& a, const QImage& b) {
        EXPECT_LE(maxDifferenceAwayFromEdges(a, b, EdgeMask(b)), 2);
        EXPECT_LT(meanDifference(a, b), 0.05);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingStroke square = fixtures::squareStroke(-30, -40, 36, 3);
        square.strokeId = QStringLiteral("square");
        square.setFilled(true);
        square.setFillGradient(
            GradientData::fromColors(QColor(220, 40, 40), QColor(40, 200, 90), 0));
        Figure figure = strokeFigure({wave("a"), wave("b", 30), square}, 0);
        c.setUp(figure);
        v.invalidateInkMeshes(figure.id);
        const QImage before = drawOnGpu(canvas, figure);
        const int builds = v.renderer.inkMeshCache.at(key).strokeBuilds;
        c.change(figure);
        const QImage kept = drawOnGpu(canvas, figure);
        EXPECT_EQ(v.renderer.inkMeshCache.at(key).strokeBuilds > builds, c.rebuilds);
        v.invalidateInkMeshes(figure.id);
        const QImage fresh = drawOnGpu(canvas, figure);
        EXPECT_GT(covered(fresh), 400);
        expectAlike(kept, fresh);
        if (c.moves)
            expectAlike(fresh, shifted(before, *c.moves));
        else
            EXPECT_GT(meanDifference(before, fresh), 0.1) << "the change shows";
    }
}

// The cache of one segment's meshes: what each kind of change costs.
class SegmentInkCache : public ::testing::Test {
public:
    void SetUp() override {
        viewer.setMinimumSize(0, 0);
        context.fallbackColour = QColor(20, 60, 160);
        figure = strokeFigure({wave("a"), wave("b", 30)}, 0);
    }

    InkMeshCacheEntry* lookup() {
        const Segment& segment = figure.segments.front();
        return viewer.frameRenderer.segmentInkMeshes(figure, segment, segment.drawingStrokes,
                                                     nullptr, placement, context);
    }
    std::vector<DrawingStroke>& strokes() { return figure.segments.front().drawingStrokes; }
    // Moves the figure with its strokes, as a drag does.
    void moveFigure(QPointF delta) {
        figure.location += delta;
        for (DrawingStroke& stroke : strokes())
            for (ThickCubic& c : stroke.cubics) {
                c.p0 += delta;
                c.cp1 += delta;
                c.cp2 += delta;
                c.p3 += delta;
            }
    }

    Viewer viewer;
    Figure figure;
    SegmentStrokePlacement placement;
    SegmentStrokeContext context;
};

TEST_F(SegmentInkCache, EachChangeCostsWhatItMust) {
    struct Case {
        const char* name;
        std::function<void(SegmentInkCache&)> change;
        int builds; // stroke builds the next lookup costs
    };
    const Case cases[] = {
        {"nothing changed", [](SegmentInkCache&) {}, 0},
        {"another opaque colour", [](SegmentInkCache& t) { t.strokes()[0].setColor(Qt::red); }, 0},
        {"a translucent colour",
         [](SegmentInkCache& t) { t.strokes()[0].setColor(QColor(255, 0, 0, 128)); }, 2},
        {"a stroke appended", [](SegmentInkCache& t) { t.strokes().push_back(wave("c", -30)); }, 1},
        {"a stroke inserted",
         [](SegmentInkCache& t) { t.strokes().insert(t.strokes().begin(), wave("d", 15)); }, 1},
        {"a stroke edited",
         [](SegmentInkCache& t) { t.strokes()[1].cubics[0].p0 += QPointF(5, 5); }, 4},
        {"an insert together with an edit",
         [](SegmentInkCache& t) {
             t.strokes()[0].cubics[0].p0 += QPointF(3, 0);
             t.strokes().push_back(wave("e", 40));
         },
         5},
    };
    ASSERT_EQ(lookup()->strokeBuilds, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = lookup()->strokeBuilds;
        c.change(*this);
        InkMeshCacheEntry* entry = lookup();
        EXPECT_EQ(entry->strokeBuilds - before, c.builds);
        EXPECT_EQ(entry->strokeMeshes.size(), strokes().size());
        EXPECT_EQ(entry->fillMeshes.size(), strokes().size());
        // A plain build keeps its meshes about a point of its own.
        EXPECT_TRUE(entry->originRelative);
    }
    // A wider stroke is another mesh: the entry was rebuilt from the new strokes.
    const InkMesh firstMesh = lookup()->strokeMeshes.front();
    strokes()[0].setThickness(30);
    EXPECT_NE(lookup()->strokeMeshes.front(), firstMesh);
}

TEST_F(SegmentInkCache, AWarpedPlainBuildFollowsThePositionNotTheRotation) {
    placement.groupWarp = true;
    const InkMeshCacheEntry* entry = lookup();
    EXPECT_FALSE(entry->originRelative);
    const int builds = entry->strokeBuilds;
    const QRectF first = meshBounds(entry->strokeMeshes.front());
    // The strokes keep their place about the figure: only the baked position
    // tells the meshes apart.
    moveFigure(QPointF(300, 0));
    entry = lookup();
    EXPECT_EQ(entry->strokeBuilds, builds + 2);
    EXPECT_NEAR(meshBounds(entry->strokeMeshes.front()).center().x(), first.center().x() + 300,
                1e-3);
    // The rotation turns a figure's text only: the strokes stay where they are.
    figure.rotation = 90;
    entry = lookup();
    EXPECT_EQ(entry->strokeBuilds, builds + 2);
    EXPECT_NEAR(meshBounds(entry->strokeMeshes.front()).center().x(), first.center().x() + 300,
                1e-3);
}

// A tapered segment's plain strokes bend along its joints: moved with them
// they keep their meshes, moved about them they are built again.
TEST_F(SegmentInkCache, BentStrokesKeepTheirMeshesOnlyWithTheirJoints) {
    figure.segments.front().setTaperEnd(0.3);
    const InkMesh first = lookup()->strokeMeshes.front();
    const int builds = lookup()->strokeBuilds;
    moveFigure(QPointF(120.3, -47.9));
    EXPECT_EQ(lookup()->strokeBuilds, builds);
    EXPECT_EQ(lookup()->strokeMeshes.front(), first);
    EXPECT_EQ(lookup()->meshOrigin, strokes()[0].cubics[0].p0);

    figure.location += QPointF(15, 0);
    const InkMeshCacheEntry* entry = lookup();
    EXPECT_EQ(entry->strokeBuilds, builds + 2);
    EXPECT_NE(entry->strokeMeshes.front(), first) << "bent about the moved joints";
    const InkMesh bent = entry->strokeMeshes.front();
    viewer.invalidateInkMeshes(figure.id);
    EXPECT_EQ(lookup()->strokeMeshes.front(), bent);
}

// A stroke inserted first moves the strokes' reference point away from the
// point the kept meshes were built about: moved afterwards, every mesh still
// stands where a fresh build puts it.
TEST_F(SegmentInkCache, AnInsertThenAMovePlacesEveryMeshAsAFreshBuild) {
    lookup();
    strokes().insert(strokes().begin(), wave("d", 15));
    const int builds = lookup()->strokeBuilds;
    moveFigure(QPointF(33.5, -12.25));
    const InkMeshCacheEntry kept = *lookup();
    EXPECT_EQ(kept.strokeBuilds, builds);
    viewer.invalidateInkMeshes(figure.id);
    const InkMeshCacheEntry fresh = *lookup();
    ASSERT_EQ(kept.strokeMeshes.size(), 3u);
    ASSERT_EQ(fresh.strokeMeshes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRectF a = meshBounds(kept.strokeMeshes[i]).translated(kept.meshOrigin);
        const QRectF b = meshBounds(fresh.strokeMeshes[i]).translated(fresh.meshOrigin);
        EXPECT_NEAR(a.left(), b.left(), 1e-3);
        EXPECT_NEAR(a.top(), b.top(), 1e-3);
        EXPECT_NEAR(a.right(), b.right(), 1e-3);
        EXPECT_NEAR(a.bottom(), b.bottom(), 1e-3);
    }
}

// Meshes kept in drawing space are placed on the GPU: anchors moved together
// (a drag) keep them; another span, or a tapered segment's meshes, which are
// mapped into the scene, are built again.
TEST_F(SegmentInkCache, AnchorPlacedMeshesFollowADragOfTheirAnchors) {
    placement.referenceRect = true;
    placement.anchorPlacement = true;
    DrawingAnchorMapping& mapping = placement.mapping;
    mapping.valid = true;
    mapping.localEnd = QPointF(40, 0);
    mapping.worldStart = QPointF(10, 10);
    mapping.worldEnd = QPointF(50, 10);
    const auto drag = [&mapping](QPointF by) {
        mapping.worldStart += by;
        mapping.worldEnd += by;
    };
    const int builds = lookup()->strokeBuilds;
    const InkMesh first = lookup()->strokeMeshes.front();
    EXPECT_TRUE(lookup()->anchorPlaced);
    drag({300, -20});
    EXPECT_EQ(lookup()->strokeBuilds, builds);
    EXPECT_EQ(lookup()->strokeMeshes.front(), first);

    mapping.worldEnd += QPointF(0, 40);
    EXPECT_EQ(lookup()->strokeBuilds, builds + 2) << "a turned span";

    figure.segments.front().setTaperEnd(0.5);
    const int tapered = lookup()->strokeBuilds;
    drag({-100, 0});
    EXPECT_EQ(lookup()->strokeBuilds, tapered + 2)
        << "a tapered segment may map its meshes into the scene";
}

// A move-tool step of a drawing on a tapered segment, whose translucent
// ink and fills are built in the scene, moves them with the drawing: the next
// paint builds nothing and finds what a build at the new place makes.
TEST(InkMeshDrag, AMoveStepShiftsSceneInkAsARebuildPlacesIt) {
    Director* hub = Director::instance();
    hub->resetScene(1920, 1080);
    // The scene built and pressed here goes when the test ends: the next test
    // in the process draws with the Director as it finds it.
    const auto restore = qScopeGuard([hub] {
        hub->viewer = nullptr;
        hub->resetScene(1920, 1080);
    });
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    Frame& key = layer.frames[0];
    hub->currentLayer = 0;
    hub->playback().currentKey = 0;
    hub->tools().activeTool = ToolId::Move;
    Figure drawing;
    drawing.id = 5;
    drawing.thickness = 4;
    DrawingStroke square = fixtures::squareStroke(0, 0, 60, 6);
    square.setFilled(true);
    square.setColor(QColor(200, 40, 40, 128));
    addDrawingStroke(drawing, square, hub->utilities);
    addDrawingStroke(drawing, wave("w", 20), hub->utilities);
    key.figures = {drawing};
    for (Segment& segment : key.figures.front().segments)
        if (!segment.drawingStrokes.empty())
            segment.setTaperEnd(0.4);
    hub->buildFigure(key, 0, drawing.id);
    Viewer viewer;
    hub->viewer = &viewer;

    const auto meshes = [&]() -> InkMeshCacheEntry {
        const Figure& figure = *key.findFigure(drawing.id);
        for (const Segment& segment : figure.segments) {
            if (segment.drawingStrokes.empty())
                continue;
            SegmentStrokePlacement placement;
            placement.referenceRect = segment.hasDrawingReferenceRect();
            placement.mapping =
                computeDrawingAnchorMapping(figure, segment, &Utilities::instance());
            placement.anchorPlacement = placement.referenceRect && placement.mapping.valid;
            SegmentStrokeContext context;
            context.fallbackColour = figure.color;
            return *viewer.frameRenderer.segmentInkMeshes(figure, segment, segment.drawingStrokes,
                                                          nullptr, placement, context);
        }
        return {};
    };
    const InkMeshCacheEntry before = meshes();
    ASSERT_TRUE(before.anchorPlaced);
    ASSERT_FALSE(before.pinned) << "a tapered segment keeps ink in the scene";
    ASSERT_EQ(before.fillMeshes.size(), 2u);

    CanvasInputService& input = hub->canvasInput();
    input.canvasMousePress(QPointF(30, 30), false, false, false, false, false, false, false, false,
                           false);
    input.canvasMouseMove(QPointF(37, 26), false, false, false, false, false);
    const InkMeshCacheEntry moved = meshes();
    input.endPointerGesture();
    Undo::instance()->clear();
    EXPECT_EQ(moved.strokeBuilds, before.strokeBuilds) << "the step took the fast path";

    viewer.invalidateInkMeshes(drawing.id);
    const InkMeshCacheEntry rebuilt = meshes();
    hub->viewer = nullptr;
    const auto expectSame = [](const std::vector<InkMesh>& a, const std::vector<InkMesh>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].vertexCount(), b[i].vertexCount()) << i;
            for (std::uint32_t v = 0; v < a[i].vertexCount(); ++v) {
                EXPECT_NEAR(a[i].vertex(v).x(), b[i].vertex(v).x(), 1e-3) << i << " " << v;
                EXPECT_NEAR(a[i].vertex(v).y(), b[i].vertex(v).y(), 1e-3) << i << " " << v;
            }
        }
    };
    expectSame(moved.strokeMeshes, rebuilt.strokeMeshes);
    expectSame(moved.fillMeshes, rebuilt.fillMeshes);
    EXPECT_NE(moved.fillMeshes.front().vertex(0), before.fillMeshes.front().vertex(0));
}

TEST_F(SegmentInkCache, EditTargetAndEmptySegments) {
    Director* hub = Director::instance();
    lookup();
    hub->canvasInput().canvasDragActive = true;
    hub->tools().activeTool = ToolId::Edit;
    hub->canvasInput().drawingStrokeEditTarget = {1, 0, -1, 0, 1};
    const int builds = lookup()->strokeBuilds;
    EXPECT_EQ(builds, 4); // the edit target changes the light key: rebuilt
    strokes().push_back(wave("f", -20));
    EXPECT_EQ(lookup()->strokeBuilds, builds + 3); // no insert while editing
    hub->canvasInput().canvasDragActive = false;
    hub->tools().activeTool = ToolId::Move;
    hub->canvasInput().drawingStrokeEditTarget = {};

    strokes().clear();
    const InkMeshCacheEntry* entry = lookup();
    EXPECT_TRUE(entry->strokeMeshes.empty());
    EXPECT_TRUE(entry->mesh.isEmpty());
    EXPECT_EQ(viewer.renderer.inkMeshCache.count(RenderCacheKey::segment(11, 1)), 1u);
}

TEST(SegmentStrokeHelpers, InsertedIdsAndShapeHashes) {
    int p = -1;
    const std::vector<QString> cached{"a", "b", "c"};
    EXPECT_TRUE(findInsertedStrokeId(cached, {"a", "x", "b", "c"}, p));
    EXPECT_EQ(p, 1);
    EXPECT_TRUE(findInsertedStrokeId(cached, {"a", "b", "c", "x"}, p));
    EXPECT_EQ(p, 3);
    EXPECT_FALSE(findInsertedStrokeId(cached, {"a", "b", "x", "y"}, p));
    EXPECT_FALSE(findInsertedStrokeId(cached, {"a", "b", "c"}, p));
    EXPECT_FALSE(findInsertedStrokeId(cached, {"a", "", "b", "c"}, p));
    EXPECT_FALSE(findInsertedStrokeId(cached, {"b", "a", "c", "x"}, p));

    std::vector<DrawingStroke> strokes{wave("a")};
    const std::uint64_t shape = strokeShapeHash(strokes);
    strokes[0].setColor(Qt::green);
    EXPECT_EQ(strokeShapeHash(strokes), shape);
    strokes[0].filled = true;
    EXPECT_NE(strokeShapeHash(strokes), shape);

    InkMesh empty;
    EXPECT_TRUE(meshBounds(empty).isNull());
}

} // namespace
