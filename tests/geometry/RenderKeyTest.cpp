/*
 * Checks which edits change the 64-bit keys that stand for a figure's drawn shape. A figure's key
 * must change with its outline or position, and stay put when just colour, paint or a stroke id
 * changes. The key tests take a key, edit the figure and compare, so the hash has to come before
 * the edit. A table runs this pattern for one stroke; the rest covers plain limbs, drawings stored
 * in local space, the empty stroke list and the choice of brush.
 */
#include "brushes/BrushIdKinds.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/GeometryRenderKey.h"
#include "geometry/Utilities.h"
#include "model/BrushId.h"
#include "model/Figure.h"

#include "FigureFixtures.h"

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

Figure drawnFigure() {
    Segment s = limb(1, -1, 100, 0);
    DrawingStroke stroke;
    stroke.cubics = {fixtures::straightPiece({0, 0}, {50, 0}), fixtures::straightPiece({50, 0}, {60, 40})};
    s.drawingStrokes.push_back(stroke);
    return figureAt({0, 0}, {s});
}

TEST(GeometryRenderHash, FigureWithoutSegmentsFollowsLocationNotColour) {
    Figure f;
    const std::uint64_t key = geometryRenderHash(f);
    f.setColor(QColor(200, 10, 10));
    EXPECT_EQ(geometryRenderHash(f), key);
    f.setLocation(QPointF(1, 0));
    EXPECT_NE(geometryRenderHash(f), key);
}

// Each edit either changes the drawn figure's key or must leave it alone.
struct KeyEdit {
    // Becomes part of the test's name through the lambda after the table, so it must be unique and
    // made of letters, digits and underscores.
    const char* name;
    std::function<void(Figure&)> edit;
    bool changesKey;
};

class DrawnFigureKey : public ::testing::TestWithParam<KeyEdit> {};

TEST_P(DrawnFigureKey, ChangesWithGeometryNotWithColour) {
    Figure f = drawnFigure();
    const std::uint64_t geometry = geometryRenderHash(f);
    // This key takes the figure as well as the strokes because a stroke without its own brush
    // follows the figure's: the figure_brush row must change this key too.
    const std::uint64_t strokes = drawingRenderHash(f, f.segments[0].drawingStrokes);
    GetParam().edit(f);
    EXPECT_EQ(geometryRenderHash(f) != geometry, GetParam().changesKey);
    EXPECT_EQ(drawingRenderHash(f, f.segments[0].drawingStrokes) != strokes, GetParam().changesKey);
}

// Returns a reference so that edits reach the figure itself; needs a first segment with at least
// one stroke.
DrawingStroke& firstStroke(Figure& f) {
    return f.segments[0].drawingStrokes[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawnFigureKey,
    ::testing::Values(
        KeyEdit{"control_point", [](Figure& f) { firstStroke(f).cubics[1].cp2.rx() += 0.5; }, true},
        KeyEdit{"pressure", [](Figure& f) { firstStroke(f).cubics[0].pressure1 = 0.5; }, true},
        KeyEdit{"thickness", [](Figure& f) { firstStroke(f).setThickness(3); }, true},
        KeyEdit{"colour", [](Figure& f) { firstStroke(f).setColor(Qt::red); }, false},
        KeyEdit{"fill_paint",
                [](Figure& f) { firstStroke(f).setFillGradient(GradientData::fromColor(Qt::red)); },
                false},
        KeyEdit{"stroke_id", [](Figure& f) { firstStroke(f).ensureStrokeId(); }, false},
        // Attributes that change the drawn outline or fill reach the caches too.
        KeyEdit{"join_style", [](Figure& f) { firstStroke(f).setJoinStyle(1); }, true},
        KeyEdit{"filled", [](Figure& f) { firstStroke(f).setFilled(true); }, true},
        KeyEdit{"figure_brush",
                [](Figure& f) { f.brush = StrokeBrushSettings(BrushId::LivelyInk); }, true},
        KeyEdit{"brush_override",
                [](Figure& f) {
                    StrokeBrushSettings brush(BrushId::LivelyInk);
                    brush.hasWidthJitterAmount = true;
                    brush.widthJitterAmount = 0.4;
                    f.brush = StrokeBrushSettings(BrushId::LivelyInk);
                    firstStroke(f).setBrushSettings(brush);
                },
                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeometryRenderHash, PlainLimbsContributeInOrder) {
    Figure f = figureAt({0, 0}, {limb(1, -1, 10, 0), limb(2, 1, 0, 10)});
    const Figure alone = figureAt({0, 0}, {limb(1, -1, 10, 0)});
    const std::uint64_t key = geometryRenderHash(f);
    // A limb in an image group adds nothing to the key, so the figure hashes like the one-limb
    // figure. Setting -1 puts it back.
    f.segments[1].imageGroupId = 3;
    EXPECT_EQ(geometryRenderHash(f), geometryRenderHash(alone));
    f.segments[1].imageGroupId = -1;
    EXPECT_EQ(geometryRenderHash(f), key);
    std::swap(f.segments[0], f.segments[1]);
    EXPECT_NE(geometryRenderHash(f), key);
}

TEST(GeometryRenderHash, DrawingSpaceFollowsThePosedAnchors) {
    Figure f = drawnFigure();
    Segment& s = f.segments[0];
    s.inkLocalSpace = true;
    // The rest bounds give the local anchors: the middle of the top edge, (10, 0), and of the
    // bottom edge, (10, 50). The segment spans 100 units in the world against 50 locally, so the
    // scale is 2.
    s.setInkRestBounds(QRectF(0, 0, 20, 50));
    const DrawingAnchorMapping m = computeDrawingAnchorMapping(f, s, &Utilities::instance());
    ASSERT_TRUE(m.valid);
    EXPECT_EQ(m.localStart, QPointF(10, 0));
    EXPECT_EQ(m.localEnd, QPointF(10, 50));
    EXPECT_EQ(m.worldEnd, QPointF(100, 0));
    EXPECT_DOUBLE_EQ(m.scale, 2.0);
    EXPECT_FALSE(computeDrawingAnchorMapping(f, s, nullptr).valid);

    // Posing the segment moves the drawing: the key follows the world anchors.
    const std::uint64_t key = geometryRenderHash(f);
    // The stroke's own points are untouched; the moved end anchor is what must show in the key.
    s.dx = 80;
    EXPECT_NE(geometryRenderHash(f), key);
}

TEST(IsPlainLimbSegment, ExcludesPlaceholdersGroupsShapesAndFollowers) {
    Segment rubber = limb(1, -1, 0, 100);
    rubber.rubber = true;
    Figure f = figureAt({0, 0}, {rubber, limb(2, 1, 0, 100)});
    EXPECT_FALSE(isPlainLimbSegment(f, f.segments[0], nullptr));
    EXPECT_TRUE(isPlainLimbSegment(f, f.segments[1], nullptr));
    // This segment is never added to the figure. A field is put back before the next one changes,
    // so one cause at a time decides the answer.
    Segment s = limb(3, -1, 1, 1);
    s.type = Segment::Ellipse;
    EXPECT_TRUE(isPlainLimbSegment(f, s, nullptr));
    s.type = 2;
    EXPECT_FALSE(isPlainLimbSegment(f, s, nullptr));
    s.type = 0;
    s.segGroupId = 4;
    EXPECT_FALSE(isPlainLimbSegment(f, s, nullptr));
    s.segGroupId = -1;
    s.polyfillPlaceholder = true;
    EXPECT_FALSE(isPlainLimbSegment(f, s, nullptr));
}

TEST(DrawingRenderHash, EmptyListDependsOnThicknessAndSmoothingOnly) {
    Figure a = drawnFigure();
    // A default figure without segments matches a drawn one here, since there is no stroke to
    // hash.
    Figure b;
    EXPECT_EQ(drawingRenderHash(a, {}), drawingRenderHash(b, {}));
    b.location = QPointF(40, 40);
    b.setColor(Qt::blue);
    EXPECT_EQ(drawingRenderHash(a, {}), drawingRenderHash(b, {}));
    b.drawingStrokeSmoothing = 80;
    EXPECT_NE(drawingRenderHash(a, {}), drawingRenderHash(b, {}));
    DrawingStroke withHole = a.segments[0].drawingStrokes[0];
    const std::uint64_t key = drawingRenderHash(a, {withHole});
    withHole.holes.push_back({fixtures::straightPiece({1, 1}, {2, 2})});
    EXPECT_NE(drawingRenderHash(a, {withHole}), key);
}

TEST(UsesStampBrushes, EffectiveBrushOfAnyStroke) {
    Figure f = drawnFigure();
    EXPECT_FALSE(usesStampBrushes(f));
    f.brush = StrokeBrushSettings(104);
    EXPECT_TRUE(usesStampBrushes(f));
    // The stroke's own brush wins over the figure's: 104 counts as a stamp brush, 51 does not, and
    // this is the sole stroke.
    firstStroke(f).setBrushSettings(StrokeBrushSettings(51));
    EXPECT_FALSE(usesStampBrushes(f));
}

} // namespace
