#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"

#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/InkStrokeMeshes.h"
#include "core/frames/FrameService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QScopeGuard>

namespace {

constexpr int stampBrush = 100;

// Stamp meshes of a layer whose keys are 0 and 10: figure 1 is a chain of
// two limbs drawn with a stamp brush.
class InkStrokeMeshesTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        setKeys(hub->layers.front(), {0, 10});
        Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
        figure.thickness = 6;
        figure.brush = StrokeBrushSettings(stampBrush);
        key().figures = {figure};
        hub->buildFigure(key(), 0, 1);
        tellSceneFramesChanged();
    }

    FrameService& frames() { return hub->frames(); }
    Figure& limbs() { return key().figures.front(); }
    const InkStrokeMesh* figureMesh(int frame, const QColor& colour = Qt::black) {
        return frames().figureStampMesh(frame, 0, 1, limbs(), colour);
    }

    // Figure 2 of one drawing stroke from (0, 50) to (60, 50) in the stamp brush.
    Figure& drawing() {
        Figure figure;
        figure.id = 2;
        figure.thickness = 6;
        figure.brush = StrokeBrushSettings(stampBrush);
        addDrawingStroke(figure, drawingStrokeFromPolyline({{0, 50}, {30, 50}, {60, 50}}, {}),
                         hub->utilities);
        key().figures.push_back(figure);
        hub->buildFigure(key(), 0, 2);
        return key().figures.back();
    }
    const InkStrokeMesh* strokeMesh(int frame, const Figure& figure, int strokeIndex = 0,
                                    int segmentId = -2) {
        const Segment* segment = figure.drawingTargetSegment(-1);
        return frames().strokeStampMesh(
            frame, 0, figure.id, segmentId == -2 ? segment->id : segmentId, strokeIndex, figure,
            Qt::black, drawingRenderHash(figure, segment->drawingStrokes));
    }
};

TEST_F(InkStrokeMeshesTest, OneMeshServesEveryFrameOfAnUnchangedFigure) {
    const InkStrokeMesh* mesh = figureMesh(0);
    ASSERT_TRUE(mesh && mesh->hasDabs);
    const std::int64_t serial = mesh->serial;
    // In-betweens take their key's mesh, another key the same content's.
    for (const int frame : {0, 3, 9, 10, 14})
        EXPECT_EQ(figureMesh(frame)->serial, serial) << "frame " << frame;
    EXPECT_EQ(frames().inkMeshSerial, serial) << "nothing was built again";
    EXPECT_EQ(frames().figureStampMeshes.size(), 1u) << "reused meshes are not copied";

    // The dabs follow the samples the rebuild baked for the stamp brush.
    const SegmentShape& shape = limbs().segments.front().shape;
    ASSERT_TRUE(shape.bakedSamplesValid);
    EXPECT_NEAR(mesh->dabs.front().x, shape.bakedSamples.front().x, 1e-3);
    EXPECT_NEAR(mesh->dabs.front().y, shape.bakedSamples.front().y, 1e-3);

    // No stamp brush: no mesh, nothing kept.
    tellSceneFramesChanged();
    limbs().brush = StrokeBrushSettings(1);
    EXPECT_EQ(figureMesh(0), nullptr);
    EXPECT_TRUE(frames().figureStampMeshes.empty());
}

TEST_F(InkStrokeMeshesTest, AChangeOfContentOrGenerationBuildsAgain) {
    const std::int64_t first = figureMesh(0)->serial;
    struct Change {
        const char* what;
        std::function<void()> apply;
        QColor colour;
    };
    const std::vector<Change> changes{
        {"colour", [] {}, Qt::red},
        {"limb angle",
         [this] {
             limbs().segments[1].dx = 0;
             limbs().segments[1].dy = 10;
             hub->buildFigure(key(), 0, 1);
         },
         Qt::red},
        {"position",
         [this] {
             limbs().location = QPointF(5, 5);
             hub->buildFigure(key(), 0, 1);
         },
         Qt::red},
        {"brush spacing", [this] { limbs().brush.edit().setOverride(BrushSetting::Spacing, 3.0); },
         Qt::red},
        {"cache generation", [this] { tellSceneFramesChanged(); }, Qt::red},
    };
    std::int64_t last = first;
    for (const Change& change : changes) {
        change.apply();
        const InkStrokeMesh* mesh = figureMesh(0, change.colour);
        EXPECT_GT(mesh->serial, last) << change.what;
        EXPECT_EQ(frames().figureStampMeshes.size(), 1u) << change.what << " replaced the entry";
        last = mesh->serial;
    }
    // Erasing a figure's meshes leaves other figures' alone.
    frames().figureStampMeshes[{0, 0, 0, 9}] = InkStrokeMesh();
    frames().invalidateMeshCache(0, 1);
    EXPECT_EQ(frames().figureStampMeshes.size(), 1u);
    EXPECT_GT(figureMesh(0, Qt::red)->serial, last);
}

// Dropping a figure's baked strokes clears the segments that hold them, in
// this key only, and leaves the shape records of the others as they were:
// shared with a copy, or not made at all.
TEST_F(InkStrokeMeshesTest, DroppedStrokesTouchOnlyTheBakedShapes) {
    limbs().segments[1].shape = SegmentShape();
    Segment bare;
    bare.id = 3;
    bare.parent = 2;
    limbs().segments.push_back(bare);
    ASSERT_TRUE(limbs().segments[0].shape->bakedSamplesValid);
    ASSERT_FALSE(limbs().segments[0].shape->bakedSamples.empty());
    hub->playback().currentKey = 0;
    const Frame before = key();

    frames().invalidateCachedStrokes(0, 1);
    const std::vector<Segment>& after = limbs().segments;
    EXPECT_FALSE(after[0].shape->bakedSamplesValid);
    EXPECT_TRUE(after[0].shape->bakedSamples.empty());
    EXPECT_TRUE(before.figures[0].segments[0].shape->bakedSamplesValid) << "the copy keeps its own";
    EXPECT_EQ(&after[1].shape.get(), &before.figures[0].segments[1].shape.get()) << "still shared";
    EXPECT_EQ(&after[2].shape.get(), &lazyRecordDefault<SegmentShape>()) << "still absent";
}

TEST_F(InkStrokeMeshesTest, LimbsOfTheirOwnColourKeepOneMeshEach) {
    limbs().segments[1].useSegmentColor = true;
    limbs().segments[1].setColor(Qt::green);
    ASSERT_TRUE(frames().stampLimbsUseSegmentColour(limbs()));
    const std::uint64_t hash = geometryRenderHash(limbs(), &Utilities::instance());
    const auto limbMesh = [&](int frame, int index, const QColor& colour) {
        const Segment& segment = limbs().segments[std::size_t(index)];
        return frames().limbStampMesh(frame, 0, 1, segment.id, limbs(), segment, colour, hash);
    };
    const InkStrokeMesh* black = limbMesh(0, 0, Qt::black);
    const InkStrokeMesh* green = limbMesh(0, 1, Qt::green);
    ASSERT_TRUE(black->hasDabs && green->hasDabs);
    EXPECT_NE(black, green);
    EXPECT_EQ(black->colorRgba, QColor(Qt::black).rgba());
    EXPECT_EQ(limbMesh(5, 1, Qt::green)->serial, green->serial) << "an in-between reuses it";
    EXPECT_EQ(frames().strokeStampMeshes.count({0, 0, 0, 1, 2, -1}), 1u);
}

TEST_F(InkStrokeMeshesTest, StrokeMeshesAreKeptByFrameAndShared) {
    const Figure& figure = drawing();
    const InkStrokeMesh* mesh = strokeMesh(0, figure);
    ASSERT_TRUE(mesh && mesh->hasDabs);
    EXPECT_EQ(strokeMesh(4, figure)->serial, mesh->serial) << "found through its content";
    // Missing segments and strokes have none.
    EXPECT_EQ(strokeMesh(0, figure, 1), nullptr);
    EXPECT_EQ(strokeMesh(0, figure, -1), nullptr);
    EXPECT_EQ(strokeMesh(0, figure, 0, 77), nullptr);

    // A drawing moved without a change of its strokes lays its dabs anew.
    const std::int64_t serial = mesh->serial;
    Figure& moved = key().figures.back();
    moved.location += QPointF(0, 30);
    hub->buildFigure(key(), 0, moved.id);
    EXPECT_NE(strokeMesh(0, moved)->serial, serial);
}

TEST_F(InkStrokeMeshesTest, TheLiveMeshFollowsPointsPressureAndBrush) {
    InkStrokeMesh mesh;
    const StrokeBrushSettings brush(stampBrush);
    const std::vector<QPointF> points{{0, 0}, {40, 0}, {80, 0}};
    EXPECT_FALSE(buildLiveStrokeDabMesh(mesh, {{0, 0}}, {}, 6, 1, brush, Qt::black, 1, 0));
    EXPECT_FALSE(
        buildLiveStrokeDabMesh(mesh, points, {}, 6, 1, StrokeBrushSettings(1), Qt::black, 1, 0));
    EXPECT_FALSE(mesh.hasDabs);

    ASSERT_TRUE(buildLiveStrokeDabMesh(mesh, points, {}, 6, 1, brush, Qt::black, 1, 0));
    const float full = mesh.dabs.front().tipDiameter;
    EXPECT_NEAR(mesh.dabs.front().x, 0, 1e-3);
    EXPECT_LE(mesh.dabs.back().x, 80.001);
    // The width scale and a light pressure make the dabs smaller.
    ASSERT_TRUE(buildLiveStrokeDabMesh(mesh, points, {}, 6, 0.5, brush, Qt::black, 1, 0));
    EXPECT_LT(mesh.dabs.front().tipDiameter, full);
    ASSERT_TRUE(
        buildLiveStrokeDabMesh(mesh, points, {0.2, 0.2, 0.2}, 6, 1, brush, Qt::black, 1, 0));
    EXPECT_LT(mesh.dabs.front().tipDiameter, full);
    // A stroke pressed to nothing still lays dabs, at the floor width.
    EXPECT_TRUE(buildLiveStrokeDabMesh(mesh, points, {0, 0, 0}, 6, 1, brush, Qt::black, 1, 0));
}

TEST_F(InkStrokeMeshesTest, ACommittedStrokeTakesThePreviewsMesh) {
    hub->tools().setActiveTool(ToolId::Draw);
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(0);
    const ToolColorSlot saved = slot;
    const auto restore = qScopeGuard([&] { slot = saved; });
    slot.brush = StrokeBrushSettings(stampBrush);
    slot.thickness = 5;
    const std::vector<QPointF> points{{-100, -40}, {-60, -20}, {-20, -40}};
    hub->canvasInput().commitPolylineStroke(points, {}, {}, -1, 0, false);

    ASSERT_EQ(key().figures.size(), 2u);
    const Figure& figure = key().figures.back();
    const Segment* segment = figure.drawingTargetSegment(-1);
    ASSERT_TRUE(segment);
    const auto seeded = frames().strokeStampMeshes.find({0, -1, 0, figure.id, segment->id, 0});
    ASSERT_NE(seeded, frames().strokeStampMeshes.end());
    const std::int64_t serial = seeded->second.serial;
    // The next repaint draws it instead of building the fitted stroke's.
    const InkStrokeMesh* drawn =
        frames().strokeStampMesh(0, 0, figure.id, segment->id, 0, figure, figure.effectiveColor(),
                                 drawingRenderHash(figure, segment->drawingStrokes));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->serial, serial);
    InkStrokeMesh live;
    buildLiveStrokeDabMesh(live, points, {}, 5, hub->canvasInput().strokeTargetScale().first,
                           slot.brush, figure.effectiveColor(), figure.id, 0);
    ASSERT_EQ(drawn->dabs.size(), live.dabs.size());
    EXPECT_EQ(drawn->dabs.back().x, live.dabs.back().x);

    // Another stroke than the one committed last never takes its dabs.
    const std::size_t kept = frames().strokeStampMeshes.size();
    frames().seedCommittedStrokeMesh(points, {}, 5, 1, -1, 0, false, QStringLiteral("other"));
    EXPECT_EQ(frames().strokeStampMeshes.size(), kept);
}

// Once the seeded mesh is gone (a reopened project, a dropped cache) the
// stroke's dabs are laid again from its drawing space, and must land where
// it was drawn, not at that space's origin.
TEST_F(InkStrokeMeshesTest, ARebuiltStrokeMeshLaysItsDabsWhereTheStrokeWasDrawn) {
    hub->tools().setActiveTool(ToolId::Draw);
    ToolColorSlot& slot = hub->toolSettings().toolColorSlot(0);
    const ToolColorSlot saved = slot;
    const auto restore = qScopeGuard([&] { slot = saved; });
    slot.brush = StrokeBrushSettings(stampBrush);
    slot.thickness = 5;
    const std::vector<QPointF> points{{-300, -40}, {-200, -40}, {-100, -40}};
    hub->canvasInput().commitPolylineStroke(points, {}, {}, -1, 0, false);
    ASSERT_EQ(key().figures.size(), 2u);
    tellSceneFramesChanged();

    const Figure& figure = key().figures.back();
    const InkStrokeMesh* mesh = strokeMesh(0, figure);
    ASSERT_TRUE(mesh && mesh->hasDabs);
    for (const auto& dab : mesh->dabs) {
        EXPECT_NEAR(dab.y, -40, 3);
        EXPECT_GE(dab.x, -303);
        EXPECT_LE(dab.x, -97);
    }
    EXPECT_NEAR(mesh->dabs.front().x, -300, 3);
    EXPECT_NEAR(mesh->dabs.back().x, -100, 3);
}

TEST_F(InkStrokeMeshesTest, OnlyMeshesOfTheNotedFigureFollowAMoveBeyondTheThreshold) {
    struct Case {
        const char* what;
        bool cached;
        bool noted;
        QPointF noteMoves; // how far the figure moves after the note
        QPointF offset;    // what the shift is told
        bool shifts;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"a move", true, true, {7, -3}, {7, -3}, true},
        {"both components below 1e-4", true, true, {5e-5, -5e-5}, {5e-5, -5e-5}, false},
        {"one component at 1e-4", true, true, {1e-4, 0}, {1e-4, 0}, true},
        {"nothing cached", false, true, {7, -3}, {7, -3}, false},
        {"no note before the move", true, false, {7, -3}, {7, -3}, false},
        {"an offset the figure did not move by", true, true, {7, -3}, {6, -3}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        tellSceneFramesChanged();
        limbs().location = QPointF();
        hub->buildFigure(key(), 0, 1);
        std::vector<Dab> before;
        if (c.cached)
            before = figureMesh(0)->dabs;
        if (c.noted)
            frames().noteStampLayoutSources(0, {1});
        limbs().location += c.noteMoves;
        EXPECT_EQ(frames().shiftStampLayouts(0, 1, c.offset), c.shifts) << c.what;
        if (!c.cached)
            continue;
        const InkStrokeMesh& kept = frames().figureStampMeshes.at({0, 0, 0, 1});
        ASSERT_EQ(kept.dabs.size(), before.size()) << c.what;
        const QPointF moved = c.shifts ? c.offset : QPointF();
        EXPECT_NEAR(kept.dabs.front().x, before.front().x + moved.x(), 1e-4) << c.what;
        EXPECT_NEAR(kept.dabs.back().y, before.back().y + moved.y(), 1e-4) << c.what;
        // A shifted mesh serves the moved figure; one left alone is laid again.
        const std::int64_t serial = kept.serial;
        EXPECT_EQ(figureMesh(0)->serial == serial, c.shifts) << c.what;
        // A shift takes its note: a second one has nothing to go by.
        EXPECT_FALSE(frames().shiftStampLayouts(0, 1, c.offset)) << c.what;
    }
}

TEST_F(InkStrokeMeshesTest, StaleMeshesAndOtherFiguresStayWhereTheyWere) {
    const Figure& figure = drawing();
    const InkStrokeMesh* stroke = strokeMesh(0, figure);
    const InkStrokeMesh* limbMesh = figureMesh(0);
    ASSERT_TRUE(stroke && stroke->hasDabs && limbMesh && limbMesh->hasDabs);
    const float strokeX = stroke->dabs.front().x;
    const std::int64_t strokeSerial = stroke->serial;
    const float limbX = limbMesh->dabs.front().x;
    // The drawing's stroke changed after its mesh was laid: that mesh is
    // stale and must not be stamped as the moved stroke's.
    Figure& drawn = key().figures.back();
    ASSERT_EQ(drawn.id, 2);
    Segment* segment = drawn.drawingTargetSegment(-1);
    segment->drawingStrokes.front().cubics.front().p0 += QPointF(0, 4);
    frames().noteStampLayoutSources(0, {1, 2});
    offsetUnanchoredDrawings(drawn, {10, 0});
    drawn.location += QPointF(10, 0);
    EXPECT_FALSE(frames().shiftStampLayouts(0, 2, {10, 0}));
    EXPECT_EQ(stroke->dabs.front().x, strokeX);
    EXPECT_GT(strokeMesh(0, drawn)->serial, strokeSerial) << "laid again";
    // Figure 1 did not move: its dabs stay.
    EXPECT_EQ(frames().figureStampMeshes.at({0, 0, 0, 1}).dabs.front().x, limbX);
}

} // namespace

TEST_F(InkStrokeMeshesTest, StampDabsOfADrawingPlacedByItsAnchorsGrowWithTheLimb) {
    // A 100 tall drawing space on a limb of 100, then of 200: the drawing is
    // drawn twice as large, its dabs too, as its solid strokes are.
    auto tipDiameter = [&](double limbLength) {
        Figure posted = fixtures::figureAt(
            {100, 100}, {fixtures::drawingLimb(1, 0, limbLength, {40, 100},
                                               {fixtures::strokeThrough({{20, 0}, {20, 100}}, 4)})});
        posted.id = 3;
        posted.thickness = 6;
        posted.brush = StrokeBrushSettings(stampBrush);
        key().figures = {posted};
        hub->buildFigure(key(), 0, 3);
        tellSceneFramesChanged();
        const Figure& figure = key().figures.front();
        const InkStrokeMesh* mesh = frames().strokeStampMesh(
            0, 0, 3, 1, 0, figure, Qt::black,
            drawingRenderHash(figure, figure.segments.front().drawingStrokes));
        return mesh && mesh->hasDabs ? double(mesh->dabs[mesh->dabs.size() / 2].tipDiameter)
                                     : 0.0;
    };
    const double atRest = tipDiameter(100);
    ASSERT_GT(atRest, 0);
    EXPECT_NEAR(tipDiameter(200) / atRest, 2.0, 0.1);
}
