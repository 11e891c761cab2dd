// Hit tests on clip segments: a point is on the clip where the clip's content
// is drawn, placed rigidly or bent along the segment, and repeated tests
// reuse the last outlines until the clip's placement or frame changes, or an
// edit of the frames drops them.
#include "CanvasTestSupport.h"

#include "core/clips/ClipService.h"
#include "core/frames/MarkerService.h"
#include "geometry/Utilities.h"
#include "model/Group.h"
#include "model/Layer.h"
#include "render/ClipOutlines.h"

#include <gtest/gtest.h>

namespace {

constexpr int kClipId = 5;

// A 100 x 100 clip whose frame 0 shows a disc of radius 20 on its origin and
// whose frame 1 shows it 30 units further down its axis.
Group discClip() {
    Group clip;
    clip.id = kClipId;
    clip.width = 100;
    clip.length = 100;
    Layer layer;
    for (int frame : {0, 1}) {
        Frame key;
        key.figures = {discFigure(1, QPointF(0, frame * 30), 20, Qt::black)};
        layer.frames[frame] = key;
    }
    clip.clipLayers = {layer};
    return clip;
}

// A figure at (0, 0) whose limbs run straight down by 200 and show the clip.
Figure clipFigure(int id, int segments) {
    Figure figure;
    figure.id = id;
    for (int i = 1; i <= segments; ++i) {
        Segment segment;
        segment.id = i;
        segment.dy = 200;
        segment.updateAngleAndLength();
        segment.segGroupId = kClipId;
        segment.segGroupFrame = 0;
        figure.segments.push_back(segment);
    }
    for (Segment& segment : figure.segments)
        segment.shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

class ClipHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = Director::instance();
        setUpLayers(*hub, {{{0, {figure}}}});
        hub->groups = {discClip()};
        viewer.clearFigurePathCache();
    }
    void TearDown() override { hub->groups.clear(); }

    // The canvas's hit test, at the frame it shows.
    bool hits(const Figure& shown, Segment& segment, QPointF point) {
        return outlines().clipSegmentContainsPoint(shown, segment, point, viewer.shownFrame());
    }
    ClipOutlines& outlines() { return viewer.frameRenderer.clipOutlines; }

    Director* hub = nullptr;
    Viewer viewer;
    Figure figure = clipFigure(30, 9);
};

} // namespace

TEST_F(ClipHitTest, rigidClipsAnswerOnTheirPlacedContentOnly) {
    // The clip's axis (0, -50) to (0, 50) lands on the limb from (0, 0) to
    // (0, 200): twice the size, the disc's centre at (0, 100), radius 40.
    Segment& segment = figure.segments.front();
    struct Case {
        QPointF point;
        bool hit;
    };
    for (const Case& c : {Case{{0, 100}, true}, Case{{35, 100}, true}, Case{{0, 145}, false},
                          Case{{0, 10}, false}, Case{{900, 900}, false}}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.point.x()).arg(c.point.y()).toStdString());
        EXPECT_EQ(hits(figure, segment, c.point), c.hit);
    }
    // The query leaves the segment's frame and the warp as they were.
    EXPECT_EQ(segment.segGroupFrame, 0);
    EXPECT_FALSE(viewer.renderer.groupWarp.active);

    Segment none = segment;
    none.segGroupId = -1;
    EXPECT_FALSE(hits(figure, none, QPointF(0, 100)));
}

TEST_F(ClipHitTest, roughBoxRejectsFarPointsAndEmptyClips) {
    const Group clip = discClip();
    const Segment& segment = figure.segments.front();
    EXPECT_TRUE(clipSegmentRoughlyContains(figure, segment, clip, QPointF(0, 100)));
    EXPECT_FALSE(clipSegmentRoughlyContains(figure, segment, clip, QPointF(600, 100)));
    Group empty = clip;
    empty.width = 0;
    empty.length = 0;
    // No placement can be made: nothing is rejected here, the outline decides.
    EXPECT_TRUE(clipSegmentRoughlyContains(figure, segment, empty, QPointF(600, 100)));
    empty.width = 1e-7;
    EXPECT_FALSE(clipSegmentRoughlyContains(figure, segment, empty, QPointF(0, 100)));
}

TEST_F(ClipHitTest, cacheHoldsEightOutlinesAndRebuildsOnAFrameChange) {
    for (int i = 0; i < 8; ++i)
        hits(figure, figure.segments[std::size_t(i)], QPointF(0, 100));
    EXPECT_EQ(outlines().cache.size(), 8);
    hits(figure, figure.segments[8], QPointF(0, 100));
    EXPECT_EQ(outlines().cache.size(), 1);

    // Frame 1 moves the disc 60 down the limb: the cached outline of frame 0
    // must not answer.
    Segment& segment = figure.segments[8];
    EXPECT_FALSE(hits(figure, segment, QPointF(0, 165)));
    hub->layers[0].frames[0].figures[0].segments[8].segGroupFrame = 1;
    segment.segGroupFrame = 1;
    EXPECT_TRUE(hits(figure, segment, QPointF(0, 165)));
    EXPECT_FALSE(hits(figure, segment, QPointF(0, 100)));
}

TEST_F(ClipHitTest, bentClipsAreTestedAgainstTheirWarpedOutline) {
    Segment& segment = figure.segments.front();
    segment.bendy = true;
    segment.curve = 60;
    segment.shape = Utilities::instance().segmentPath(figure, segment);
    hub->layers[0].frames[0].figures[0].segments[0] = segment;
    QPainterPath rigid;
    EXPECT_FALSE(outlines().clipSegmentOutline(figure, segment, 1.0, 0, rigid, true));
    QPainterPath bent;
    ASSERT_TRUE(outlines().warpedClipSegmentOutline(figure, segment, 0, bent, true));
    // The disc sits at the middle of the bent spine.
    const SpineCacheEntry* spine = Utilities::instance().segmentSpine(figure, segment);
    ASSERT_NE(spine, nullptr);
    const QPointF middle = spine->samples.smoothPath.pointAtPercent(0.5);
    EXPECT_TRUE(bent.contains(middle));
    EXPECT_TRUE(hits(figure, segment, middle));
    EXPECT_FALSE(viewer.renderer.groupWarp.active);
}

TEST_F(ClipHitTest, coincidentAnchorsStandTheClipAcrossTheSegment) {
    // Anchors on one spot: the axis is taken at 90 degrees, the segment's own
    // angle (also 90) turns it, and the scale is the segment's length over the
    // clip's size, 2; the start anchor (0, -50) lands on the limb's start.
    Segment& segment = figure.segments.front();
    segment.setImageStart(QPointF(0.5, 0.0));
    segment.setImageEnd(QPointF(0.5, 0.0));
    QPainterPath outline;
    ASSERT_TRUE(outlines().clipSegmentOutline(figure, segment, 1.0, 0, outline, true));
    EXPECT_TRUE(outline.contains(QPointF(0, 100)));
    EXPECT_NEAR(outline.boundingRect().width(), 80, 1);
}

TEST_F(ClipHitTest, anEditOfTheFramesDropsTheOutlinesAndAMarkerKeepsThem) {
    const bool modified = hub->modified;
    Segment& segment = figure.segments.front();
    hits(figure, segment, QPointF(0, 100));
    ASSERT_EQ(outlines().cache.size(), 1);
    hub->markerCommands().toggleMarker(false);
    hub->markerCommands().toggleMarker(false);
    EXPECT_EQ(outlines().cache.size(), 1) << "a marker shows in no frame";
    // The clip's box places its content elsewhere on every limb showing it.
    hub->clips().setGroupBox(kClipId, 100, 100, QPointF(0, 50));
    EXPECT_TRUE(outlines().cache.isEmpty());
    hub->modified = modified;
}
