/*
 * Checks the ink renderer's pixels and its caches. Pixel tests draw a mesh through the GL canvas
 * and compare it with QPainter or with the renderer's own full program; where the two rasterisers
 * differ, edge pixels are masked out. Cache tests read the upload and triangulation counters
 * around repeated draws, or fill the mesh maps by hand on a Viewer without a canvas. Keys name a
 * figure or one of its segments, and a separate content hash tells whether the mesh under a key
 * has changed. Many steps build on the counts and entries left by earlier ones, so their order
 * matters.
 */
#include "GLCanvasFixture.h"
#include "brushes/BrushCatalogue.h"
#include "geometry/DrawingAnchorMapping.h"
#include "model/Figure.h"
#include "model/FillPaintData.h"
#include "render/InkBufferCache.h"
#include "render/RenderCacheKeys.h"
#include "strokes/FillMesh.h"

#include <QOpenGLVertexArrayObject>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

const QSize canvasSize(96, 72);

// A ring with a notch: an outer contour and a hole.
QPainterPath ringPath() {
    QPainterPath path;
    // The inner ellipse, x 38 to 66 and y 28 to 48, lies wholly within the outer one, x 10 to 86
    // and y 8 to 64, so the odd-even rule turns it into a hole.
    path.addEllipse(QPointF(48, 36), 38, 28);
    path.addEllipse(QPointF(52, 38), 14, 10);
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

GradientData gradientOf(std::vector<GradientStop> stops, double angle) {
    GradientData paint;
    paint.stops = std::move(stops);
    paint.type = 0;
    paint.angle = angle;
    return paint;
}

// A smooth periodic tile, so sampling differences stay small.
QPixmap waveTile() {
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y,
                                QColor(int(128 + 100 * std::sin(2 * M_PI * x / 32)),
                                       int(128 + 100 * std::cos(2 * M_PI * y / 32)), 200));
    return QPixmap::fromImage(image);
}

// One way to colour the ring. An empty gradient means the plain colour, and texture lays the wave
// tile over that colour.
struct InkCase {
    const char* name;
    QColor colour;
    std::optional<GradientData> gradient;
    bool texture = false;
};

TEST(InkMeshRenderer, MatchesThePainterAwayFromEdges) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const QPainterPath path = ringPath();
    const InkMesh mesh = meshFromPainterPath(path);
    ASSERT_FALSE(mesh.isEmpty());
    const QRectF rect = path.boundingRect();
    // Built from a black painter fill of the same path, so one mask serves all cases: the edges
    // depend on the shape and not on the colour.
    const EdgeMask edges(
        renderWithPainter(canvasSize, [&](QPainter& p) { p.fillPath(path, Qt::black); }));

    // More stops than the 16 the reference keeps. Hues step by 37 degrees and wrap, so stop 10 has
    // hue 10, and neighbouring stops are easy to tell apart.
    std::vector<GradientStop> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back({i / 19.0, QColor::fromHsv((i * 37) % 360, 200, 230)});
    const int tileId =
        registerUserTileTextureBrush(waveTile(), -1, QStringLiteral("wave"), 32, 32, false);
    ASSERT_GT(tileId, 0);

    const QColor teal(20, 160, 150);
    const InkCase cases[] = {
        {"solid", teal, std::nullopt},
        {"two stops of one colour", teal, gradientOf({{0, teal}, {1, teal}}, 0)},
        {"three stops", teal, gradientOf({{0, teal}, {0.5, teal}, {1, QColor(240, 200, 20)}}, 30)},
        {"twenty stops", teal, gradientOf(twenty, 90)},
        {"angle -90", teal, gradientOf({{0, QColor(200, 30, 30)}, {1, QColor(30, 30, 200)}}, -90)},
        {"fill texture", QColor(230, 180, 90), std::nullopt, true},
    };
    for (const InkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These settings must agree with the brush transform in the reference: scale 40 with
        // factors 1 and 1.5 gives a tile of 40 by 60, turned by 20 degrees about the pivot (30,
        // 20).
        FillTextureSettings texture;
        texture.textureId = tileId;
        texture.scale = 40;
        texture.scaleX = 0; // taken as 1
        texture.scaleY = 1.5;
        texture.rotation = 20;
        const QPointF pivot(30, 20);
        const QImage gpu = canvas.render(canvasSize, [&](QPainter& p) {
            // Gradient and texture go in as pointers, null when the case has none. The gradient
            // also needs the path's bounds, the same rect the reference brush is built from.
            EXPECT_TRUE(v.renderer.drawInkMesh(
                p, mesh, c.colour, RenderCacheKey::liveStroke(), -1, 1, 0, nullptr, nullptr,
                nullptr, 0, nullptr, false, c.gradient ? &*c.gradient : nullptr,
                c.gradient ? &rect : nullptr, c.texture ? &texture : nullptr,
                c.texture ? &c.colour : nullptr, c.texture ? &pivot : nullptr, false));
        });
        const QImage reference = renderWithPainter(canvasSize, [&](QPainter& p) {
            if (c.texture) {
                // Mode 1: the colour times the texture's colour, its alpha unused.
                p.fillPath(path, c.colour);
                // QTransform products apply from left to right. Texel (32, 0) becomes (1, 0),
                // turns to (0.94, 0.34), stretches to (37.6, 20.5) and lands at about (67.6,
                // 40.5). Turning after the uneven stretch would give a different, unsheared tile.
                QBrush brush(brushTexturePixmap(tileId).toImage());
                // Texel to tile unit, turned, then stretched by the world scale.
                brush.setTransform(QTransform::fromScale(1.0 / 32, 1.0 / 32) *
                                   QTransform().rotate(20) * QTransform::fromScale(40, 60) *
                                   QTransform::fromTranslate(30, 20));
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // Multiply needs the colour already on the canvas, so the plain fill has to come
                // first.
                p.setCompositionMode(QPainter::CompositionMode_Multiply);
                p.fillPath(path, brush);
                return;
            }
            if (!c.gradient) {
                p.fillPath(path, c.colour);
                return;
            }
            // The expected picture for twenty stops uses the first sixteen, the last of them at
            // 15/19. Shorter gradients are left whole.
            GradientData firstSixteen = *c.gradient;
            if (firstSixteen.stops.size() > 16)
                firstSixteen.stops.resize(16);
            p.fillPath(path, firstSixteen.toBrush(rect));
        });
        savePicture(gpu,
                    QStringLiteral("ink-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        // The texture gets a wider tolerance because the GPU and the painter each filter the tile
        // in their own way.
        EXPECT_LE(maxDifferenceAwayFromEdges(gpu, reference, edges), c.texture ? 12 : 4);
    }
}

TEST(InkMeshRenderer, UploadsOnlyWhatChanged) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    const InkMesh mesh = meshFromPainterPath(ringPath());
    // Belongs to figure 7, which is why invalidating 8 below must not cost an upload and
    // invalidating 7 must.
    const std::uint64_t owner = RenderCacheKey::segment(7, 2);
    const auto draw = [&](std::uint64_t key, std::uint64_t hash) {
        canvas.render(canvasSize, [&](QPainter& p) {
            EXPECT_TRUE(v.renderer.drawInkMesh(p, mesh, Qt::black, key, 0, hash, 0, nullptr,
                                               nullptr, nullptr, 0, nullptr, false, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, false));
        });
    };
    draw(owner, 5);
    // Later checks count from here, so whatever the first draw sent does not matter.
    const int first = v.renderer.inkCounters.uploads;
    draw(owner, 5);
    EXPECT_EQ(v.renderer.inkCounters.uploads, first); // same mesh: nothing sent
    draw(owner, 6);
    EXPECT_EQ(v.renderer.inkCounters.uploads, first + 1); // new content
    v.invalidateInkMeshes(8);
    draw(owner, 6);
    EXPECT_EQ(v.renderer.inkCounters.uploads, first + 1); // another figure's invalidation
    v.invalidateInkMeshes(7);
    draw(owner, 6);
    EXPECT_EQ(v.renderer.inkCounters.uploads, first + 2);

    // Every mesh keeps its own buffers: drawing others in between sends
    // nothing again, and dropping one figure's meshes leaves the others'.
    const std::uint64_t other = RenderCacheKey::segment(9, 1);
    // Adds one upload, for the mesh under the new key. The two draws after it find their buffers
    // still there, which gives first + 3.
    draw(other, 6);
    draw(owner, 6);
    draw(other, 6);
    EXPECT_EQ(v.renderer.inkCounters.uploads, first + 3);
    // Drops one segment of figure 9, so of the next two draws just the second uploads again,
    // giving first + 4.
    v.renderer.invalidateInkMesh(9, 1);
    draw(owner, 6);
    draw(other, 6);
    EXPECT_EQ(v.renderer.inkCounters.uploads, first + 4);

    // An empty mesh draws nothing and says so.
    canvas.render(canvasSize, [&](QPainter& p) {
        EXPECT_FALSE(v.renderer.drawInkMesh(p, InkMesh(), Qt::black, owner, 0, 1, 0, nullptr,
                                            nullptr, nullptr, 0, nullptr, false, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, false));
    });
    // A painter on an image cannot take native GL.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    // The GL resources exist and the mesh is good here, so the refusal has to come from the
    // painter's device.
    QPainter onImage(&image);
    EXPECT_FALSE(v.renderer.drawInkMesh(onImage, mesh, Qt::black, owner, 0, 1, 0, nullptr, nullptr,
                                        nullptr, 0, nullptr, false, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, false));
}

// Plain colours go through the plain program (or, neither placed nor warped,
// the one without placement code), and a run of them through one draw: each
// must leave the pixels the full program leaves drawing one by one,
// translucent overlaps, a model matrix and a drawing's anchors included.
TEST(InkMeshRenderer, PlainAndBatchedDrawsLeaveTheFullProgramsPixels) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    // Both must exist at the start, because the test moves them out of the renderer and hands them
    // back in turn. Without them it would compare the full program with itself.
    ASSERT_TRUE(v.renderer.inkPlainProgram) << "GLSL 150 under Mesa";
    ASSERT_TRUE(v.renderer.inkPlainDirectProgram);
    std::vector<InkMesh> meshes;
    for (int i = 0; i < 6; ++i) {
        QPainterPath path;
        // Centres are 11 apart and the horizontal radius is 16, so neighbours overlap. With
        // translucent colours a wrong drawing order then changes pixels.
        path.addEllipse(QPointF(20 + 11 * i, 30 + 4 * (i % 3)), 16, 9 + i);
        meshes.push_back(meshFromPainterPath(path));
    }
    std::vector<const InkMesh*> pointers;
    // Taken after the vector has its final size, since growing it would leave these pointers
    // dangling.
    for (const InkMesh& mesh : meshes)
        pointers.push_back(&mesh);
    QMatrix4x4 moved;
    // Each QMatrix4x4 call multiplies on the right, so a point is turned by 7 degrees first and
    // then moved. The fractional shift places edges between pixels.
    moved.translate(3.25f, -2.5f);
    moved.rotate(7.0f, 0, 0, 1);
    // Turned, shrunk and flipped across onto other anchors, on a tapered segment.
    DrawingAnchorMapping anchors;
    anchors.valid = true;
    anchors.localStart = QPointF(10, 30);
    anchors.localEnd = QPointF(80, 34);
    anchors.worldStart = QPointF(14, 20);
    anchors.worldEnd = QPointF(76, 50);
    anchors.scale = 0.875;
    anchors.flipH = true;
    Segment tapered;
    tapered.setTaperStart(0.5);
    tapered.setTaperMiddle(1.25);
    tapered.setTaperEnd(0.75);
    // One run of six colours, one for each mesh, with an optional placement. A null model or
    // placement leaves that step out.
    struct Case {
        const char* name;
        std::vector<QColor> colours;
        const QMatrix4x4* model;
        const DrawingAnchorMapping* placement;
    };
    const Case cases[] = {
        {"opaque",
         {Qt::red, Qt::green, Qt::blue, Qt::black, Qt::cyan, QColor(90, 20, 200)},
         nullptr,
         nullptr},
        {"translucent overlaps",
         {QColor(200, 30, 30, 128), QColor(30, 200, 30, 77), QColor(30, 30, 200, 200),
          QColor(250, 250, 0, 13), QColor(0, 0, 0, 255), QColor(120, 60, 240, 180)},
         nullptr,
         nullptr},
        {"placed by a model matrix",
         {QColor(200, 30, 30, 128), Qt::black, QColor(30, 30, 200, 200), Qt::white,
          QColor(10, 90, 10, 99), Qt::darkYellow},
         &moved,
         nullptr},
        {"placed on a drawing's anchors",
         {QColor(200, 30, 30, 128), QColor(30, 200, 30, 77), Qt::blue, QColor(250, 250, 0, 13),
          Qt::black, QColor(120, 60, 240, 180)},
         &moved,
         &anchors},
    };
    // The plain programs the canvas has; each is taken away in turn.
    struct Programs {
        // Which of the two plain programs the renderer may use in a pass; with neither it falls
        // back to the full one.
        const char* name;
        bool plain;
        bool direct;
    };
    const Programs programSets[] = {
        {"plain program only", true, false},
        {"plain and unplaced programs", true, true},
    };
    // From here each program lives either in these holders or in the renderer. The last set asks
    // for both, so the renderer has them back when the test ends.
    Viewer::ProgramPtr plain = std::move(v.renderer.inkPlainProgram);
    Viewer::ProgramPtr direct = std::move(v.renderer.inkPlainDirectProgram);
    const auto give = [](bool wanted, Viewer::ProgramPtr& held, Viewer::ProgramPtr& canvas) {
        // Moves a program when it is on the wrong side and otherwise does nothing, so asking twice
        // for the same set is harmless.
        if (wanted && held)
            canvas = std::move(held);
        else if (!wanted && canvas)
            held = std::move(canvas);
    };
    const auto use = [&](const Programs& set) {
        give(set.plain, plain, v.renderer.inkPlainProgram);
        give(set.direct, direct, v.renderer.inkPlainDirectProgram);
    };
    const std::uint64_t owner = RenderCacheKey::segment(5, 1);
    const auto oneByOne = [&](const Case& c) {
        return canvas.render(canvasSize, [&](QPainter& p) {
            for (std::size_t i = 0; i < meshes.size(); ++i)
                EXPECT_TRUE(v.renderer.drawInkMesh(
                    p, meshes[i], c.colours[i], owner, RenderCacheKey::strokePart(int(i)), 3, 0,
                    c.model, c.placement, &tapered, 0, nullptr, false, nullptr, nullptr, nullptr,
                    nullptr, nullptr, false));
        });
    };
    std::uint64_t content = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes both plain programs away, so this picture is the reference for the sets below. It
        // is drawn again for each case because colours and placement differ.
        use({"full program", false, false});
        const QImage full = oneByOne(c);
        for (const Programs& set : programSets) {
            SCOPED_TRACE(set.name);
            use(set);
            // Compared for exact equality with no edge mask: both sides come from the same
            // rasteriser, so even antialiased pixels must agree.
            EXPECT_EQ(oneByOne(c), full);
            // A new content hash for each: the run is uploaded once, then drawn
            // again from the buffer it left.
            ++content;
            const int uploads = v.renderer.inkCounters.uploads;
            for (int pass = 0; pass < 2; ++pass) {
                const QImage batched = canvas.render(canvasSize, [&](QPainter& p) {
                    EXPECT_TRUE(v.renderer.drawInkBatch(p, pointers, c.colours, owner,
                                                        RenderCacheKey::strokeBatchPart(0), content,
                                                        0, c.model, c.placement, &tapered));
                });
                EXPECT_EQ(batched, full);
            }
            // Two passes but one upload: the second must find the whole run in the cache.
            EXPECT_EQ(v.renderer.inkCounters.uploads, uploads + 1);
        }
        savePicture(full, QStringLiteral("ink-batch-%1")
                              .arg(QString::fromLatin1(c.name).replace(' ', '-').remove('\'')));
    }
}

TEST(InkBufferCache, KeepsTheMostRecentlyDrawnWithinItsLimits) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    // The cache is driven directly here, outside canvas.render, so the test has to make the
    // context current itself before creating GL objects.
    v.makeCurrent();
    QOpenGLVertexArrayObject vertexArray;
    ASSERT_TRUE(vertexArray.create());
    const InkMesh mesh = meshFromPainterPath(ringPath());
    // Size of one mesh as the cache counts it, vertices and indices together. The byte limits
    // below are multiples of it.
    const std::size_t meshBytes =
        mesh.vertices.size() * sizeof(float) + mesh.indices.size() * sizeof(std::uint32_t);
    struct Limits {
        std::size_t entries;
        std::size_t bytes;
    };
    // Over the count, then over the bytes: the cache falls to three quarters
    // of the limit, oldest first, and never drops the buffers being drawn.
    for (const Limits limits : {Limits{4, meshBytes * 100}, Limits{100, meshBytes * 4 + 1}}) {
        InkBufferCache cache(limits.entries, limits.bytes);
        bool uploaded = false;
        for (int figure = 1; figure <= 5; ++figure) {
            ASSERT_NE(cache.acquire(RenderCacheKey::segment(figure, 1), 0, 7, 0, mesh, vertexArray,
                                    uploaded),
                      nullptr);
            EXPECT_TRUE(uploaded);
        }
        EXPECT_EQ(cache.size(), 3u);
        EXPECT_LE(cache.bytes(), meshBytes * 3);
        // Figures 1 and 2 were drawn longest ago and go first; 3, 4 and 5 stay.
        EXPECT_FALSE(cache.holds(RenderCacheKey::segment(1, 1), 0, 7, 0));
        EXPECT_FALSE(cache.holds(RenderCacheKey::segment(2, 1), 0, 7, 0));
        EXPECT_TRUE(cache.holds(RenderCacheKey::segment(5, 1), 0, 7, 0));
        cache.acquire(RenderCacheKey::segment(4, 1), 0, 7, 0, mesh, vertexArray, uploaded);
        EXPECT_FALSE(uploaded) << "still held";
        // Same key and part with hash 8 in place of 7, so the held buffers no longer count as a
        // match.
        cache.acquire(RenderCacheKey::segment(4, 1), 0, 8, 0, mesh, vertexArray, uploaded);
        EXPECT_TRUE(uploaded) << "new content";
        cache.forgetFigure(5);
        EXPECT_FALSE(cache.holds(RenderCacheKey::segment(5, 1), 0, 7, 0));
        EXPECT_TRUE(cache.holds(RenderCacheKey::segment(4, 1), 0, 8, 0));
        // Releases the buffers while the context is still current; the vertex array follows before
        // doneCurrent for the same reason.
        cache.clear();
    }
    vertexArray.destroy();
    v.doneCurrent();
}

TEST(InkMeshCache, InvalidatingAFigureKeepsEveryOtherFigure) {
    Viewer viewer;
    // Ids chosen to catch keys that run together: zero, a negative one, some beyond 16 bits and
    // the largest 32-bit int.
    const int figures[] = {0, 7, 1, 70000, 700000, -1, 2147483647};
    for (int figure : figures) {
        // Looking up a missing key creates its entry, so this fills the maps without drawing
        // anything. Segment 9999 checks that a high segment number still belongs to its figure.
        for (std::uint64_t key :
             {RenderCacheKey::figure(figure), RenderCacheKey::segment(figure, 0),
              RenderCacheKey::segment(figure, 3), RenderCacheKey::segment(figure, 9999)})
            viewer.renderer.inkMeshCache[key].key = key;
        viewer.renderer.fillMeshCache[RenderCacheKey::figureFill(figure)].key =
            RenderCacheKey::figureFill(figure);
    }
    // The second round works on what the first left. Id 0 is an ordinary figure and does not stand
    // for all of them.
    for (int gone : {0, 7}) {
        SCOPED_TRACE(gone);
        viewer.invalidateInkMeshes(gone);
        for (int figure : figures) {
            // Figure 7 is kept while 0 is dropped and gone after the second round; figure 0 is
            // gone in both.
            const bool kept = figure != 0 && (gone == 0 || figure != 7);
            EXPECT_EQ(viewer.renderer.inkMeshCache.count(RenderCacheKey::figure(figure)),
                      kept ? 1u : 0u)
                << figure;
            EXPECT_EQ(viewer.renderer.inkMeshCache.count(RenderCacheKey::segment(figure, 9999)),
                      kept ? 1u : 0u)
                << figure;
        }
    }
    // Fill meshes are dropped on their own.
    EXPECT_EQ(viewer.renderer.fillMeshCache.size(), std::size(figures));
    // The result tells whether there was a fill to drop, so a second call for the same figure
    // returns false.
    EXPECT_TRUE(viewer.renderer.invalidateFillMesh(7));
    EXPECT_FALSE(viewer.renderer.invalidateFillMesh(7));
    // Names a single segment, so segment 0 of the same figure must survive.
    viewer.renderer.invalidateInkMesh(1, 3);
    EXPECT_EQ(viewer.renderer.inkMeshCache.count(RenderCacheKey::segment(1, 3)), 0u);
    EXPECT_EQ(viewer.renderer.inkMeshCache.count(RenderCacheKey::segment(1, 0)), 1u);
}

TEST(InkMeshCache, OffsettingMovesUnpinnedMeshesOnly) {
    Viewer viewer;
    Figure figure;
    figure.id = 4;
    InkMesh triangle;
    triangle.addTriangle(triangle.addVertex({0, 0}), triangle.addVertex({10, 0}),
                         triangle.addVertex({0, 10}));
    // This reference and those below are held while more entries are added, so the map must not
    // relocate its elements when it grows.
    auto& moving = viewer.renderer.inkMeshCache[RenderCacheKey::figure(4)];
    moving.strokeMeshes = {triangle};
    moving.renderHash = 1;
    auto& pinned = viewer.renderer.inkMeshCache[RenderCacheKey::segment(4, 1)];
    pinned.strokeMeshes = {triangle};
    pinned.pinned = true;
    pinned.renderHash = 2;
    // Figure 40 must not be taken for figure 4 when entries are picked by key.
    auto& other = viewer.renderer.inkMeshCache[RenderCacheKey::figure(40)];
    other.strokeMeshes = {triangle};
    // Anchor-placed ink follows its anchors; a silhouette and the fills are
    // built in the scene.
    auto& placed = viewer.renderer.inkMeshCache[RenderCacheKey::segment(4, 2)];
    placed.anchorPlaced = true;
    placed.strokeMeshes = {triangle, triangle};
    // Flags pair with strokeMeshes by index: the first mesh is ink that follows the anchors, the
    // second a silhouette that has to be moved.
    placed.silhouetteFlags = {0, 1};
    placed.fillMeshes = {triangle};

    viewer.renderer.offsetInkMeshes(4, QPointF(0, 0), figure);
    EXPECT_EQ(moving.bakedAt, QPointF()); // a zero move changes nothing
    // Vertex 1 starts at (10, 0), so a moved mesh has it at (12.5, -1) and one left alone still at
    // (10, 0).
    viewer.renderer.offsetInkMeshes(4, QPointF(2.5, -1), figure);
    EXPECT_EQ(moving.strokeMeshes[0].vertex(1), QPointF(12.5, -1));
    EXPECT_EQ(pinned.strokeMeshes[0].vertex(1), QPointF(10, 0));
    EXPECT_EQ(other.strokeMeshes[0].vertex(1), QPointF(10, 0));
    EXPECT_EQ(placed.strokeMeshes[0].vertex(1), QPointF(10, 0));
    EXPECT_EQ(placed.strokeMeshes[1].vertex(1), QPointF(12.5, -1));
    EXPECT_EQ(placed.fillMeshes[0].vertex(1), QPointF(12.5, -1));
    // The content is the same, now built where the anchors stand.
    EXPECT_EQ(moving.renderHash, 1u);
    EXPECT_EQ(moving.bakedAt, QPointF(2.5, -1));
    EXPECT_EQ(pinned.bakedAt, QPointF());
}

TEST(FigureFill, ReusesItsTriangulationUntilThePathChanges) {
    GLCanvas canvas(canvasSize);
    ASSERT_TRUE(canvas.ready());
    Viewer& v = canvas.viewer();
    Figure figure;
    figure.id = 3;
    figure.location = QPointF(48, 36);
    FillPaintData fill;
    fill.paint = GradientData::fromColor(QColor(200, 60, 90));
    QPainterPath path = ringPath();
    // Reads figure and path by reference, so each call draws them as they stand at that moment.
    const auto fillOnce = [&] {
        return canvas.render(canvasSize, [&](QPainter& p) {
            EXPECT_TRUE(v.renderer.fillFigurePathGL(p, figure, path, fill, path.boundingRect()));
        });
    };
    const QImage first = fillOnce();
    EXPECT_EQ(v.renderer.inkCounters.fillTriangulations, 1);
    fillOnce();
    EXPECT_EQ(v.renderer.inkCounters.fillTriangulations, 1);
    const QImage reference =
        renderWithPainter(canvasSize, [&](QPainter& p) { p.fillPath(path, QColor(200, 60, 90)); });
    EXPECT_LE(maxDifferenceAwayFromEdges(first, reference, EdgeMask(reference)), 2);

    // A figure that only moves (by steps that leave rounding in its outline)
    // keeps its triangulation, drawn at its new place.
    for (int step = 0; step < 3; ++step) {
        // Location and path move by the same step, so the outline relative to the figure stays the
        // same apart from rounding. After three steps the location is (54.9, 32.7).
        figure.location += QPointF(2.3, -1.1);
        path.translate(2.3, -1.1);
    }
    const QImage moved = fillOnce();
    EXPECT_EQ(v.renderer.inkCounters.fillTriangulations, 1);
    const QImage movedReference =
        renderWithPainter(canvasSize, [&](QPainter& p) { p.fillPath(path, QColor(200, 60, 90)); });
    EXPECT_LE(maxDifferenceAwayFromEdges(moved, movedReference, EdgeMask(movedReference)), 2);

    // The path moves without the figure, so its outline relative to the location is a new shape
    // and must be triangulated again.
    path.translate(1, 0);
    fillOnce();
    EXPECT_EQ(v.renderer.inkCounters.fillTriangulations, 2);
    // The path is unchanged here, so the third triangulation comes from the dropped entry alone.
    EXPECT_TRUE(v.renderer.invalidateFillMesh(3));
    fillOnce();
    EXPECT_EQ(v.renderer.inkCounters.fillTriangulations, 3);

    canvas.render(canvasSize, [&](QPainter& p) {
        // An empty path and empty bounds are each refused on their own, with the other argument
        // valid.
        EXPECT_FALSE(
            v.renderer.fillFigurePathGL(p, figure, QPainterPath(), fill, QRectF(0, 0, 5, 5)));
        EXPECT_FALSE(v.renderer.fillFigurePathGL(p, figure, path, fill, QRectF()));
    });
}

} // namespace
