/*
 * Checks that the difference between two drawings can be recorded as a set of morph changes and
 * added back to give the edited drawing. Capture compares a base with an edited frame; apply adds
 * the changes to a figure, segment, cubic or gradient, directly or through a channel's stop. The
 * helpers build the same small drawing each time, so a test edits a copy and keeps the base
 * untouched. Further tests take the cases where plain addition isn't enough: angles that wrap,
 * values that must stay in range, lists of different lengths and changes of order.
 */
#include "model/MorphApply.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/MorphCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr double Pi = std::numbers::pi;

ThickCubic cubic(QPointF p0, QPointF cp1, QPointF cp2, QPointF p3) {
    ThickCubic c;
    c.p0 = p0;
    c.cp1 = cp1;
    c.cp2 = cp2;
    c.p3 = p3;
    return c;
}

// Cubic i runs from x = 30i to 30i + 30, so each one starts where the one before it ends; both
// handles are lifted by 5 while the joints stay at y = 0.
std::vector<ThickCubic> line(int spans) {
    std::vector<ThickCubic> chain;
    for (int i = 0; i < spans; ++i)
        chain.push_back(
            cubic({i * 30.0, 0}, {i * 30.0 + 10, 5}, {i * 30.0 + 20, 5}, {i * 30.0 + 30, 0}));
    return chain;
}

DrawingStroke stroke(const char* id, int spans) {
    DrawingStroke s;
    s.strokeId = QString::fromLatin1(id);
    s.cubics = line(spans);
    s.color = QColor(230, 10, 10);
    s.fillGradient = GradientData::fromColors(Qt::red, Qt::blue, 0);
    return s;
}

// One figure with two segments; the second holds two strokes, one with a hole.
Frame drawing() {
    Frame frame;
    Figure figure;
    figure.id = 1;
    figure.color = QColor(10, 20, 30);
    figure.gradient = GradientData::fromColor(figure.color);
    for (int id : {1, 2}) {
        Segment segment;
        segment.id = id;
        segment.length = 40;
        segment.angle = 3.0;
        segment.updateVector();
        segment.color = QColor(100, 100, 100);
        segment.segGroupId = 7;
        segment.segGroupFrame = 0;
        figure.segments.push_back(segment);
    }
    DrawingStroke holed = stroke("a", 3);
    holed.holes.push_back(line(2));
    figure.segments[1].drawingStrokes = {holed, stroke("b", 2)};
    frame.figures.push_back(figure);
    Figure other;
    other.id = 2;
    frame.figures.push_back(other);
    return frame;
}

// The empty capture covers what the change records hold; the strokes are then compared place by
// place, so their order counts too. Figure 1 is looked up by id because it need not come first in
// the frame. A failed ASSERT leaves only this helper, not the test calling it.
void expectSameShape(const Frame& a, const Frame& b) {
    EXPECT_TRUE(captureMorphChanges(a, b).isEmpty());
    ASSERT_TRUE(a.findFigure(1) && b.findFigure(1));
    const auto& sa = a.findFigure(1)->segments[1].drawingStrokes;
    const auto& sb = b.findFigure(1)->segments[1].drawingStrokes;
    ASSERT_EQ(sa.size(), sb.size());
    for (std::size_t i = 0; i < sa.size(); ++i) {
        EXPECT_EQ(sa[i].strokeId, sb[i].strokeId);
        ASSERT_EQ(sa[i].cubics.size(), sb[i].cubics.size());
        for (std::size_t k = 0; k < sa[i].cubics.size(); ++k)
            EXPECT_TRUE(sa[i].cubics[k].nearlyEqual(sb[i].cubics[k], 1e-6)) << i << "/" << k;
    }
}

} // namespace

TEST(MorphCaptureTest, CaptureThenApplyGivesTheEditedDrawing) {
    const Frame base = drawing();
    Frame edited = base;
    Figure& figure = edited.figures[0];
    figure.setColor(QColor(50, 0, 200));
    figure.setLocation(QPointF(12, -4));
    figure.segments[0].angle = -3.0; // across the wrap: a short turn
    figure.segments[0].updateVector();
    figure.segments[1].segGroupFrame = 3;
    DrawingStroke& a = figure.segments[1].drawingStrokes[0];
    a.cubics[1].p3 += QPointF(4, 9);
    a.cubics[2].p0 += QPointF(4, 9);
    a.cubics[0].cp1 = a.cubics[0].p0; // a handle pulled in
    a.holes[0][1].cp2 += QPointF(-3, 2);
    a.fillGradient.edit().stops[1].color = QColor(0, 200, 0);
    a.filled = true;
    // The swaps come after the edits because a and figure refer to places in the lists, not to the
    // things in them: from here on, a names the stroke with id "b".
    std::swap(figure.segments[1].drawingStrokes[0], figure.segments[1].drawingStrokes[1]);
    std::swap(edited.figures[0], edited.figures[1]);

    const MorphChangeSet changes = captureMorphChanges(base, edited);
    ASSERT_EQ(changes.figures.size(), 1u) << "the untouched figure has no change";
    EXPECT_EQ(changes.z.value, (std::vector<int>{2, 1}));
    const MorphSegmentState& turned = changes.figures[0].segments.at(0);
    // 3.0 to -3.0 is -6.0 as a plain difference; adding a full turn gives about 0.283.
    EXPECT_NEAR(turned.ang, 2 * Pi - 6.0, 1e-9) << "the short way round";

    Frame blended = base;
    blended.morphChannels.push_back(MorphChannel{});
    blended.morphChannels[0].name = QStringLiteral("c");
    blended.morphChannels[0].stopAt(1.0).changes = changes;
    ASSERT_TRUE(blended.applyMorphBlend({{QStringLiteral("c"), 1.0}}));
    blended.morphChannels.clear();
    expectSameShape(blended, edited);
    // The captured order 2, 1 has been applied, so figure 1 is now at index 1.
    EXPECT_EQ(blended.figures[1].color, QColor(50, 0, 200));
    EXPECT_EQ(blended.figures[1].segments[1].segGroupFrame, 3);
}

TEST(MorphCaptureTest, LinkedPaintsAreNeitherCapturedNorChanged) {
    Frame base = drawing();
    base.figures[0].colorLink.edit().link(QStringLiteral("swatch"));
    Frame edited = base;
    // Set on the field directly while the link stays on, so the colours really differ and the link
    // alone keeps the capture empty.
    edited.figures[0].color = QColor(200, 200, 200);
    EXPECT_TRUE(captureMorphChanges(base, edited).isEmpty());

    MorphFigureState change;
    change.id = 1;
    change.col = {40, 0, 0, 0};
    Figure figure = base.figures[0];
    figure.applyMorphChange(change);
    EXPECT_EQ(figure.color, QColor(10, 20, 30));
    EXPECT_TRUE(figure.colorLink->linked);
}

TEST(MorphCaptureTest, StrokesOfAnotherSpanCountKeepOnlyTheirOtherChanges) {
    DrawingStroke base = stroke("s", 3);
    DrawingStroke edited = stroke("s", 4);
    edited.setThickness(5);
    // With 3 spans against 4 no cubic changes are recorded, while the thickness still is; n holds
    // the base's count, not the edited one's.
    const MorphStrokeState change = diffMorphStroke(base, edited);
    EXPECT_TRUE(change.cubics.empty());
    EXPECT_DOUBLE_EQ(change.thick, 5.0);
    EXPECT_EQ(change.n, 3);
}

TEST(MorphCaptureTest, HandleTurnsGoTheShortWayRound) {
    // The first handle turns from one direction to another; the change lies
    // in [-pi, pi), a half turn counting as -pi.
    struct Case {
        QPointF from;
        QPointF to;
        double change;
    };
    // The handles lie atan(0.1) either side of the negative x axis, where the angle jumps between
    // pi and -pi. The plain difference is nearly a full turn, the short one about 0.199.
    const double across = 2 * std::atan(0.1);
    for (const Case& c : {Case{{1, 0}, {0, 1}, Pi / 2}, Case{{0, 1}, {1, 0}, -Pi / 2},
                          Case{{-1, 0.1}, {-1, -0.1}, across}, Case{{-1, -0.1}, {-1, 0.1}, -across},
                          Case{{1, 0}, {-1, 0}, -Pi}, Case{{0, -1}, {0, 1}, -Pi},
                          Case{{1, -1}, {-1, -1}, -Pi / 2}}) {
        // p0 is the origin, so cp1 is itself the handle's direction. The second handle is the same
        // in both pieces, which is why its angle change can be compared with exact zero.
        const auto piece = [](QPointF handle) { return cubic({0, 0}, handle, {20, 0}, {30, 0}); };
        const MorphCubicChange change = diffCubic(piece(c.from), piece(c.to));
        EXPECT_NEAR(change.v[MorphCubicChange::Angle1], c.change, 1e-12)
            << c.from.x() << "," << c.from.y() << " to " << c.to.x() << "," << c.to.y();
        EXPECT_EQ(change.v[MorphCubicChange::Angle2], 0.0);
    }
}

TEST(MorphApplyTest, ValuesAreClampedWhereTheyMustStayPositive) {
    Figure figure;
    figure.id = 1;
    Segment segment;
    segment.id = 4;
    segment.length = 40;
    segment.updateVector();
    figure.segments.push_back(segment);
    MorphFigureState change;
    change.id = 1;
    change.scale = -5;
    MorphSegmentState shrink;
    shrink.id = 4;
    shrink.len = -100;
    change.segments.push_back(shrink);
    figure.applyMorphChange(change);
    // Scale stops at 0.001 rather than 0, while length may reach 0: 40 - 100 would be -60. The
    // vector follows the length, so dx is 0 as well.
    EXPECT_DOUBLE_EQ(figure.scale, 0.001);
    EXPECT_DOUBLE_EQ(figure.segments[0].length, 0.0);
    EXPECT_NEAR(figure.segments[0].dx, 0.0, 1e-12);

    Segment rigid = segment;
    rigid.dontRotateChildren = true;
    MorphSegmentState moved;
    moved.loc = QPointF(0, 30);
    // With dontRotateChildren set, loc is added to the segment's vector: 40 along x plus 30 along
    // y has length 50. Adding len to the length would give 139.
    moved.len = 99;
    rigid.applyMorphChange(moved);
    EXPECT_NEAR(rigid.length, 50.0, 1e-9) << "the vector decides, not len";

    EXPECT_EQ(addColorChange(QColor(230, 10, 10, 255), {40, 0, 0, 0}), QColor(255, 10, 10, 255));
}

TEST(MorphApplyTest, ChangeListsOfAnotherCountAreResampledOrLeftOut) {
    MorphCubicChanges changes(4);
    // The p0 lift equals the index, so the lift found on a cubic tells which change reached it.
    for (int i = 0; i < 4; ++i)
        changes[std::size_t(i)].v[MorphCubicChange::P0Y] = i;
    struct Case {
        int spans, recorded;
        std::vector<double> lifts; // p0 y of each cubic after the change
    };
    // For 6 spans, cubic i reads the recorded list at i * 3 / 5, which maps the first to the first
    // and the last to the last: cubic 1 falls between changes 0 and 1 and gets 0.6.
    const Case cases[] = {
        {6, 4, {0, 0.6, 1.2, 1.8, 2.4, 3.0}},
        {9, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0}}, // more than twice as many: unchanged
        {3, 0, {0, 1, 2}},                   // unknown count: index by index
    };
    for (const Case& c : cases) {
        std::vector<ThickCubic> chain = line(c.spans);
        applyCubicChanges(chain, changes, c.recorded);
        for (std::size_t i = 0; i < chain.size(); ++i)
            EXPECT_NEAR(chain[i].p0.y(), c.lifts[i], 1e-9) << c.spans << " spans, cubic " << i;
    }

    ThickCubic flat = cubic({0, 0}, {0, 0}, {10, 0}, {10, 0});
    MorphCubicChange grow;
    grow.v[MorphCubicChange::Length1] = 5;
    applyCubicChange(flat, grow);
    EXPECT_NEAR(flat.cp1.x(), 5.0, 1e-9) << "a zero handle grows along the chord";
}

TEST(MorphApplyTest, GradientsAndOrdersFollowTheirRules) {
    const GradientData two = GradientData::fromColors(Qt::red, Qt::blue, 0);
    MorphGradientChange three;
    three.angle = 10;
    three.stops.resize(3);
    // Would show as green in the first stop if stops were matched in spite of the count; the angle
    // is still added.
    three.stops[0].color.g = 50;
    const GradientData turned = applyGradientChange(two, three);
    EXPECT_EQ(turned.stops[0].color, two.stops[0].color) << "another stop count keeps stops";
    EXPECT_NEAR(turned.angle, GradientData::wrapAngle(two.angle + 10), 1e-9);

    std::vector<Segment> segments(3);
    for (int i = 0; i < 3; ++i)
        segments[std::size_t(i)].id = i + 1;
    // Id 9 matches no segment and is passed over; 2 isn't named and goes after the named ones.
    reorderSegmentsByIds(segments, std::vector<int>{3, 9, 1});
    EXPECT_EQ(segments[0].id, 3);
    EXPECT_EQ(segments[1].id, 1);
    EXPECT_EQ(segments[2].id, 2);
}

// An order is captured only where things both drawings hold swap places: a
// figure added, removed or put in another's place is no change of order, so
// the rest shape keeps it where the edit put it.
TEST(MorphCaptureTest, OnlyThingsBothHoldChangeOrder) {
    // The order, when there is one, is the whole edited list, added ids included: 1, 2 against 2,
    // 3, 1 gives 2, 3, 1.
    const struct {
        const char* what;
        std::vector<int> base;
        std::vector<int> edited;
        std::optional<std::vector<int>> order;
    } cases[] = {
        {"added on top", {1, 2}, {1, 2, 3}, std::nullopt},
        {"added between", {1, 2}, {1, 3, 2}, std::nullopt},
        {"removed", {1, 2, 3}, {1, 3}, std::nullopt},
        {"put in another's place", {1, 2, 3}, {1, 4, 3}, std::nullopt},
        {"swapped", {1, 2}, {2, 1}, std::vector<int>{2, 1}},
        {"swapped and added", {1, 2}, {2, 3, 1}, std::vector<int>{2, 3, 1}},
    };
    const auto figures = [](const std::vector<int>& ids) {
        std::vector<Figure> list;
        for (const int id : ids) {
            Figure figure;
            figure.id = id;
            list.push_back(figure);
        }
        return list;
    };
    for (const auto& each : cases)
        EXPECT_EQ(figureOrderChange(figures(each.base), figures(each.edited)), each.order)
            << each.what;
    std::vector<DrawingStroke> strokes{stroke("a", 1), stroke("b", 1)};
    std::vector<DrawingStroke> added = strokes;
    added.insert(added.begin() + 1, stroke("c", 1));
    EXPECT_EQ(strokeOrderChange(strokes, added), std::nullopt) << "strokes as figures";
    std::swap(added[0], added[2]);
    EXPECT_EQ(strokeOrderChange(strokes, added),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
}
