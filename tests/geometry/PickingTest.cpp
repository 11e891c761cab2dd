/*
 * Probes points near handles, bodies, text boxes and polyfills and checks which figure and segment
 * each pick reports. The fake host supplies the frame, zoom, tool and selection that the shared
 * Utilities works with, so a test sets the host's fields and then picks. Handles are measured by
 * Manhattan distance within a reach that shrinks as the zoom grows, bodies by squared distance in
 * scene units. An id of -1 means nothing was found, but a segment id of -1 beside a real figure
 * stands for that figure's origin.
 */
#include "FakeUtilitiesHost.h"
#include "geometry/FigureFixtures.h"
#include "geometry/TextFigureFont.h"
#include "model/Polyfill.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using fixtures::figureAt;
using fixtures::limb;

namespace {

// One straight limb from (0, 0) to (100, 0).
Figure rod(int id, QPointF at = {0, 0}) {
    Figure figure = figureAt(at, {limb(1, -1, 100, 0)});
    figure.id = id;
    return figure;
}

// Polyfill 1 gets the segment id -1 - 1 = -2, which keeps it apart from real segments and from the
// -1 that means no segment. The limb has no length, so it sits on the figure's origin.
Segment placeholder(int polyfillId) {
    Segment segment = limb(-1 - polyfillId, -1, 0, 0);
    segment.polyfillPlaceholder = true;
    segment.polyfillId = polyfillId;
    return segment;
}

TEST(HandlePicks, KeepOneSizeOnScreenAtEveryZoom) {
    struct Case {
        double zoom;
        double reach; // scene units
    };
    for (const Case c : {Case{0.5, 24}, Case{1, 12}, Case{2, 6}}) {
        FakeUtilitiesHost host;
        host.zoom = c.zoom;
        host.frame.figures = {rod(3)};
        Utilities& u = Utilities::instance();
        // Manhattan distance: 0.6 and 0.3 of the reach across and along.
        const PickResult hit = u.pickAt({100 + c.reach * 0.3, c.reach * 0.6});
        EXPECT_EQ(hit.figureId, 3) << c.zoom;
        EXPECT_EQ(hit.segmentId, 1) << c.zoom;
        // The reach is 12 / zoom. At zoom 1 the offsets are 3.6 and 7.2, together 10.8.
        EXPECT_NEAR(hit.distance, c.reach * 0.9, 1e-9) << c.zoom;
        // 0.5 + 0.6 = 1.1 of the reach is a miss, although the straight-line distance of about
        // 0.78 would be within it.
        EXPECT_EQ(u.pickAt({100 + c.reach * 0.5, c.reach * 0.6}).figureId, -1) << c.zoom;
        EXPECT_EQ(u.pickInFigure({100 + c.reach * 0.5, c.reach * 0.6}, rod(3)).segmentId, -1);
        // Body tolerances are scene units whatever the zoom.
        EXPECT_EQ(u.pickNearestFigure({50, 11}).figureId, 3) << c.zoom;
        // 12.5 squared is 156.25, above the limit of 144 that 11 squared = 121 stays below.
        EXPECT_EQ(u.pickNearestFigure({50, 12.5}).figureId, -1) << c.zoom;
    }
}

TEST(HandlePicks, TiesAndStrictlyNearerOrigins) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    // A second rod whose origin lies just beyond the end of the first.
    host.frame.figures = {rod(1), rod(2, {104, 0})};
    host.selectedSegment = 9;
    // 2 + 2 = 4 from the end at (100, 0) and also 4 from the origin at (104, 0). The pick clears
    // the selected segment too.
    PickResult pick = u.pickAt({102, 2});
    EXPECT_EQ(host.selectedSegment, -1);
    EXPECT_EQ(pick.figureId, 1) << "a segment end beats an origin at the same distance";
    EXPECT_EQ(pick.segmentId, 1);
    // Now 3 from the end and 1 from the origin.
    pick = u.pickAt({103, 0});
    EXPECT_EQ(pick.figureId, 2) << "the origin is strictly nearer";
    EXPECT_EQ(pick.segmentId, -1);

    // Two ends in one place: the topmost figure for pickAt, the first for the dots.
    host.frame.figures = {rod(1), rod(2)};
    EXPECT_EQ(u.pickAt({100, 2}).figureId, 2);
    EXPECT_EQ(u.pickMiddleDot({50, 2}).figureId, 1);
    EXPECT_TRUE(u.pickMiddleDot({50, 2}).middleDot);
    host.middleDots = false;
    EXPECT_EQ(u.pickMiddleDot({50, 2}).figureId, -1);
    for (Figure& figure : host.frame.figures) {
        figure.segments[0].type = Segment::Ellipse;
        figure.segments[0].ratio = 0.5;
    }
    // The ratio handles of a 100-long circle of ratio 0.5 lie 25 off its middle.
    const PickResult handle = u.pickRatioHandle({50, 24});
    // The handle at (50, 25) is 1 away. Both figures have it there and the first is taken;
    // switching off the middle dots does not affect these handles.
    EXPECT_EQ(handle.figureId, 1);
    EXPECT_GT(handle.ratioHandle, 0);
}

TEST(HandlePicks, StaticSegmentsNeedAHandleTool) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    host.frame.figures = {rod(4, {0, 0})};
    host.frame.figures[0].segments[0].isStatic = true;
    host.frame.figures[0].attachedFigure = 99; // keeps its origin out of reach
    for (const int tool : {ToolId::Move, ToolId::Draw, ToolId::Pan}) {
        // With these tools a static limb gives neither its end nor its body.
        host.tool = tool;
        EXPECT_EQ(u.pickAt({100, 0}).figureId, -1) << tool;
        EXPECT_EQ(u.pickNearestFigure({50, 0}).figureId, -1) << tool;
    }
    for (const int tool :
         {ToolId::Edit, ToolId::Line, ToolId::Circle, ToolId::Fill, ToolId::Pencil}) {
        host.tool = tool;
        EXPECT_EQ(u.pickAt({100, 0}).segmentId, 1) << tool;
    }
    host.tool = ToolId::Line;
    EXPECT_EQ(u.pickNearestFigure({50, 0}).figureId, -1) << "bodies only with the edit tool";
    host.tool = ToolId::Edit;
    EXPECT_EQ(u.pickNearestFigure({50, 0}).figureId, 4);
}

TEST(HandlePicks, NearlyFullBendsAreNotHandles) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    for (const double curve : {355.0, -355.0, 356.0, -356.0}) {
        Figure figure = rod(5);
        figure.segments[0].bendy = true;
        figure.segments[0].curve = curve;
        // A limb of 100 bent through 355 degrees ends about 1.4 units from its start. Without the
        // attachment the figure's origin could be picked there and hide that the end was passed
        // over.
        figure.attachedFigure = 99;
        host.frame.figures = {figure};
        const QPointF end = u.segmentPosition(figure, figure.segments[0]);
        // The limit is inclusive and holds for both directions of bend.
        const bool examined = std::abs(curve) <= 355.0;
        EXPECT_EQ(u.pickAt(end).figureId == 5, examined) << curve;
        EXPECT_EQ(u.pickInFigure(end, figure).segmentId == 1, examined) << curve;
        EXPECT_EQ(u.pickAttachTarget(end, -1).first == 5, examined) << curve;
    }
}

TEST(HandlePicks, NoKeyGivesNothingButStillClearsTheSegment) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    host.frame.figures = {rod(1)};
    // The rod stays in the frame, so the empty results come from the missing key alone.
    host.hasKey = false;
    host.selectedSegment = 3;
    EXPECT_EQ(u.pickAt({100, 0}).figureId, -1);
    EXPECT_EQ(host.selectedSegment, -1);
    // Set again because the pick above has just cleared it.
    host.selectedSegment = 3;
    EXPECT_EQ(u.pickFigureOrigin({0, 0}).figureId, -1);
    EXPECT_EQ(host.selectedSegment, -1);
    EXPECT_EQ(u.pickNearestFigure({50, 0}).figureId, -1);
    EXPECT_EQ(u.pickAttachTarget({100, 0}, -1), std::pair(-1, -1));
}

TEST(HandlePicks, OriginsOfAttachedFiguresComeFirst) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    host.frame.figures = {rod(1, {0, 0}), rod(2, {3, 0})};
    EXPECT_EQ(u.pickFigureOrigin({1, 0}).figureId, 1);
    // Origin 1 is 1 away and origin 2 is 2 away, yet the attached figure now wins over the nearer
    // one.
    host.frame.figures[1].attachedFigure = 1;
    EXPECT_EQ(u.pickFigureOrigin({1, 0}).figureId, 2);
    // Attach targets: other figures only, origins only of unattached ones.
    EXPECT_EQ(u.pickAttachTarget({100, 0}, 2), std::pair(1, 1));
    EXPECT_EQ(u.pickAttachTarget({0, 1}, 2), std::pair(1, -1));
    // Figure 2's origin is just 1 away, but that figure is attached, and to figure 1 itself.
    EXPECT_EQ(u.pickAttachTarget({3, 1}, 1), std::pair(-1, -1));
}

// A figure hanging from the one being attached, directly or through another,
// is no target: attaching to it would close a cycle.
TEST(HandlePicks, AttachTargetsSkipFiguresHangingFromTheAttachedOne) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    host.frame.figures = {rod(1, {0, 0}), rod(2, {0, 50}), rod(3, {0, 100})};
    // The chain is 3 on 2 on 1. Figure 1 therefore has no target left, while figure 3 may take the
    // end of 2 or of 1 but not its own.
    host.frame.figures[1].attachedFigure = 1;
    host.frame.figures[2].attachedFigure = 2;
    // the point picked (a segment end, an origin) -> target for figure 1, for figure 3
    const struct {
        QPointF point;
        std::pair<int, int> forOne;
        std::pair<int, int> forThree;
    } cases[] = {
        {{100, 50}, {-1, -1}, {2, 1}},
        {{100, 100}, {-1, -1}, {-1, -1}},
        {{100, 0}, {-1, -1}, {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u.pickAttachTarget(c.point, 1), c.forOne) << c.point.x() << ',' << c.point.y();
        EXPECT_EQ(u.pickAttachTarget(c.point, 3), c.forThree) << c.point.x() << ',' << c.point.y();
    }
}

TEST(BodyPicks, LimitsOfTheNearestFigureAndTheSegmentPick) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    host.frame.figures = {rod(1)};
    const Figure& figure = host.frame.figures[0];
    // 121 is below 144 but not below 80.
    EXPECT_EQ(u.pickNearestFigure({50, 11}).segmentId, 1);
    EXPECT_EQ(u.pickSegmentAt({50, 11}, figure), -1);
    // 8 squared is 64, below the segment pick's limit of 80.
    EXPECT_EQ(u.pickSegmentAt({50, 8}, figure), 1);
    // On the limb's line but 20 past its end: distance is measured to the limb, not to the line
    // extended.
    EXPECT_EQ(u.pickSegmentAt({120, 0}, figure), -1);

    // A circle holding the point is taken even with its centre far away.
    Figure ball = figureAt({0, 0}, {limb(2, -1, 0, 100)});
    ball.id = 2;
    ball.segments[0].type = Segment::Ellipse;
    host.frame.figures = {ball};
    // The circle is centred on (0, 50) with radius 50. The point is 40 from the centre, far over
    // either limit as a distance, but inside the circle.
    EXPECT_EQ(u.pickNearestFigure({0, 10}).segmentId, 2);
    EXPECT_EQ(u.pickSegmentAt({0, 10}, ball), 2);
    // 60 beyond the lowest point of the circle at (0, 100).
    EXPECT_EQ(u.pickNearestFigure({0, 160}).figureId, -1);
}

TEST(BodyPicks, CurvedLimbsAreHitAlongTheirCurve) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure bowed = rod(1);
    bowed.segments[0].curve = 40; // bows 20 up at the middle
    host.frame.figures = {bowed};
    // 20 off the straight chord, 400 when squared, so the hit has to come from the curve.
    EXPECT_EQ(u.pickNearestFigure({50, -20}).segmentId, 1);
    EXPECT_EQ(u.pickSegmentAt({50, -20}, bowed), 1);
    // Only 10 from the chord, which would be a hit on a straight limb, but 30 from the bowed one.
    EXPECT_EQ(u.pickNearestFigure({50, 10}).figureId, -1);
    Figure bent = rod(2);
    bent.segments[0].bendy = true;
    bent.segments[0].curve = 90;
    host.frame.figures = {bent};
    // The second vector runs from the limb's start to the middle of the bend, so the figure's
    // location is added to reach the scene.
    const QPointF middle = bent.location + u.bendySegmentVector(bent, bent.segments[0]).second;
    EXPECT_EQ(u.pickNearestFigure(middle).segmentId, 1);
}

TEST(BodyPicks, PolyfillPlaceholdersAreNeverPicked) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    // The placeholder sits on the origin; the static limb is out of play.
    Figure figure = figureAt({0, 0}, {placeholder(1), limb(1, -1, 0, 200)});
    figure.segments[1].isStatic = true;
    figure.id = 1;
    figure.attachedFigure = 5;
    host.frame.figures = {figure, rod(2, {500, 500})};
    // 1 + 16 = 17 squared from the placeholder, well within both body limits, so the miss is due
    // to the placeholder being skipped.
    EXPECT_EQ(u.pickNearestFigure({1, -4}).figureId, -1);
    EXPECT_EQ(u.pickSegmentAt({1, -4}, figure), -1);
    EXPECT_EQ(u.pickAttachTarget({0, 0}, 2), std::pair(-1, -1));
}

TEST(TextPicks, FollowTheTurnedBoxAndSkipTheSelection) {
    substituteMissingTextFonts();
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure text;
    text.id = 6;
    text.setText(QStringLiteral("Hello there"));
    text.location = {100, 100};
    host.frame.figures = {text};
    // Font metrics measure from the text's origin on the baseline, so the box is moved to the
    // figure's location.
    const QRect box =
        QFontMetrics(textFigureFont(text)).boundingRect(text.text()).translated(100, 100);
    const QPointF insideFlat(box.center());
    EXPECT_EQ(u.pickTextFigureAt(insideFlat, false).figureId, 6);
    host.frame.figures[0].rotation = 90;
    // Turned about the bottom-left corner: the box now hangs below and left of it.
    const QPointF turnedCentre = turnedTextBox(QRectF(box), 90).boundingRect().center();
    EXPECT_EQ(u.pickTextFigureAt(turnedCentre, false).figureId, 6);
    // Near the right end of the unturned box, which the turned one no longer covers.
    EXPECT_EQ(u.pickTextFigureAt(QPointF(box.right() - 2, box.center().y()), false).figureId, -1);
    host.selectedFigures = {6};
    // The flag leaves out selected figures; without it the same point still hits.
    EXPECT_EQ(u.pickTextFigureAt(turnedCentre, true).figureId, -1);
    EXPECT_EQ(u.pickTextFigureAt(turnedCentre, false).figureId, 6);
}

TEST(PolyfillPicks, TheLastPolyfillOfTheFirstFigureWins) {
    FakeUtilitiesHost host;
    Utilities& u = Utilities::instance();
    Figure figure = figureAt({0, 0}, {limb(1, -1, 100, 0), limb(2, 1, 0, 100)});
    figure.id = 8;
    for (const int id : {1, 2}) {
        Polyfill fill;
        fill.id = id;
        // The -1 stands for the figure's origin, so the corners are (0, 0), (100, 0) and (100,
        // 100). (80, 20) lies inside this triangle and (20, 80) on the other side of its diagonal.
        fill.segmentIds = {-1, 1, 2};
        figure.polyfills.push_back(fill);
    }
    host.frame.figures = {figure};
    const PickResult pick = u.pickPolyfill({80, 20});
    EXPECT_EQ(pick.figureId, 8);
    // Both fills cover the same triangle, so list order alone decides.
    EXPECT_EQ(pick.polyfillId, 2);
    EXPECT_EQ(u.pickPolyfill({20, 80}).figureId, -1);
}

} // namespace
