/*
 * Checks how building a figure refreshes its segment shapes, resets its caches and carries on to
 * the figures attached to it. The tests put together small frames by hand, run buildFigure or
 * buildEveryFigure, and look at two traces. One is the calls collected by the Recorder, which
 * stands in for the Director's services; the other is the outline flag that each refreshed figure
 * loses. Cycles among attachments or parents get special attention, because following them blindly
 * would never end.
 */
#include "core/FigureBuild.h"
#include "geometry/Utilities.h"
#include "model/Frame.h"

#include <gtest/gtest.h>

namespace {

// dx and dy are the offset from the segment's start to its end, and a parent of -1 makes it a
// root.
Segment limb(int id, int parent, double dx, double dy) {
    Segment s;
    s.id = id;
    s.parent = parent;
    s.dx = dx;
    s.dy = dy;
    return s;
}

// With the defaults the figure is attached to nothing.
Figure figure(int id, std::vector<Segment> segments, int attachedTo = -1,
              int attachedSegment = -1) {
    Figure f;
    f.id = id;
    f.segments = std::move(segments);
    f.attachedFigure = attachedTo;
    f.attachedSegment = attachedSegment;
    // Starts out valid on purpose: a rebuild clears the flag, which is how refreshedFigures tells
    // the touched figures from the others.
    f.cachedOutlineValid = true;
    return f;
}

// Records what the rebuild asked of the Director.
struct Recorder {
    // Keyed by layer and figure id. It lives here and not in the services, so the hashes last from
    // one build to the next.
    std::map<std::pair<int, int>, std::uint64_t> hashes;
    std::vector<int> rebuilt;    // figures whose segments were refreshed, in order
    std::vector<int> unionPaths; // figures whose union path was rebuilt
    std::vector<std::pair<int, int>> meshInvalidations;
    int selectedSegment = -1;

    FigureBuildServices services() {
        FigureBuildServices s;
        s.strokeRenderHashes = &hashes;
        // Copied when services() is called, so a test has to set selectedSegment before that.
        s.selectedSegmentId = selectedSegment;
        s.invalidateMeshCache = [this](int layer, int id) {
            meshInvalidations.push_back({layer, id});
        };
        // Nothing is really baked: the stub gives the segment a fresh shape and marks it, which is
        // enough to see that baking was asked for.
        s.bakeSegmentOutline = [](Figure&, Segment& segment) {
            segment.shape = SegmentShape();
            segment.shape.edit().bakedOutlineValid = true;
        };
        s.buildFigureUnionPath = [this](Frame&, int, int id) { unionPaths.push_back(id); };
        return s;
    }
};

// The ids come in the frame's order, not in the order of the rebuilds; unionPaths is what shows
// that order.
std::vector<int> refreshedFigures(const Frame& frame) {
    std::vector<int> ids;
    for (const Figure& f : frame.figures)
        if (!f.cachedOutlineValid)
            ids.push_back(f.id);
    return ids;
}

TEST(BuildFigure, RefreshesShapesAndResetsCaches) {
    Frame frame;
    frame.figures.push_back(figure(1, {limb(1, -1, 30, 40)}));
    frame.figures[0].location = QPointF(5, 5);
    // Marked as baked beforehand, so that the check below proves the rebuild cleared it.
    frame.figures[0].segments[0].shape.edit().bakedOutlineValid = true;
    Recorder r;
    buildFigure(frame, 0, 1, false, r.services());
    const Figure& f = frame.figures[0];
    // The figure's place plus the segment's offset: (5, 5) + (30, 40) = (35, 45).
    EXPECT_EQ(f.segments[0].shape->end, QPointF(35, 45));
    EXPECT_FALSE(f.segments[0].shape->bakedOutlineValid);
    EXPECT_FALSE(f.cachedOutlineValid);
    EXPECT_TRUE(r.unionPaths.empty());
    // Neither -1 nor 99 is a figure of this frame; the calls simply have to return.
    buildFigure(frame, 0, -1, false, r.services());
    buildFigure(frame, 0, 99, false, r.services());
}

TEST(BuildFigure, AttachmentCyclesEndWithEachFigureOnce) {
    Frame frame;
    // Figures 1 and 2 are attached to each other, and 3 hangs on 2. From 1 the build goes to 2,
    // skips 1 as already visited, finishes 3, then 2, then 1.
    frame.figures.push_back(figure(1, {limb(1, -1, 10, 0)}, 2, 1));
    frame.figures.push_back(figure(2, {limb(1, -1, 10, 0)}, 1, 1));
    frame.figures.push_back(figure(3, {limb(1, -1, 10, 0)}, 2, 1));
    for (Figure& f : frame.figures)
        f.filled = true; // each rebuild ends with its union path
    Recorder r;
    buildFigure(frame, 0, 1, false, r.services());
    EXPECT_EQ(r.unionPaths, (std::vector<int>{3, 2, 1})); // depth first, the root last
    EXPECT_EQ(refreshedFigures(frame), (std::vector<int>{1, 2, 3}));
}

// A whole frame builds as figure by figure does, but each figure once,
// however the attachments (a cycle among them) run.
TEST(BuildFigure, EveryFigureOfAFrameOnceWithTheShapesOfOneByOne) {
    Frame frame;
    frame.figures.push_back(figure(1, {limb(1, -1, 10, 0), limb(2, 1, 0, 5)}, 2, 1));
    frame.figures.push_back(figure(2, {limb(1, -1, 3, 4)}, 1, 2));
    frame.figures.push_back(figure(3, {limb(1, -1, 7, 0)}, 2, 1));
    frame.figures.push_back(figure(4, {limb(1, -1, 0, 9)}));
    frame.figures[1].location = QPointF(20, 0);
    for (Figure& f : frame.figures)
        f.filled = true;
    // Copied before anything is built, so both ways start from the same data.
    Frame oneByOne = frame;
    Recorder single;
    // Here figures are rebuilt several times, since each call also takes the attached ones along.
    // The last state is what the single pass must match.
    for (const int id : oneByOne.figureIds())
        buildFigure(oneByOne, 0, id, false, single.services());

    Recorder whole;
    buildEveryFigure(frame, 0, whole.services());
    // Union paths come in the frame's order here, unlike the depth-first order that starting from
    // one figure gives.
    EXPECT_EQ(whole.unionPaths, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(refreshedFigures(frame), (std::vector<int>{1, 2, 3, 4}));
    for (std::size_t f = 0; f < frame.figures.size(); ++f)
        for (std::size_t s = 0; s < frame.figures[f].segments.size(); ++s) {
            SCOPED_TRACE(testing::Message() << "figure " << f << " segment " << s);
            const auto& built = frame.figures[f].segments[s].shape;
            const auto& expected = oneByOne.figures[f].segments[s].shape;
            EXPECT_EQ(built->start, expected->start);
            EXPECT_EQ(built->end, expected->end);
            EXPECT_EQ(built->midPoint, expected->midPoint);
        }
}

TEST(BuildFigure, PlaceholdersOnlyAndFilledWithoutSegments) {
    Segment placeholder = limb(~5, -1, 10, 0);
    placeholder.polyfillPlaceholder = true;
    // A midpoint no build would arrive at, so finding it unchanged shows that the placeholder was
    // left alone.
    placeholder.shape.edit().midPoint = QPointF(7, 7);
    Frame frame;
    frame.figures.push_back(figure(1, {placeholder}));
    // Has no segments and names no segment of figure 1, but is still refreshed along with it.
    frame.figures.push_back(figure(2, {}, 1, -1));
    frame.figures.push_back(figure(3, {}));
    frame.figures[2].filled = true;
    Recorder r;
    buildFigure(frame, 0, 1, false, r.services());
    EXPECT_EQ(frame.figures[0].segments[0].shape->midPoint, QPointF(7, 7));
    EXPECT_EQ(refreshedFigures(frame), (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.unionPaths.empty());
    buildFigure(frame, 0, 3, false, r.services());
    // Being filled is enough for a union path, even without a single segment.
    EXPECT_EQ(r.unionPaths, (std::vector<int>{3}));
}

TEST(BuildFigure, StampMeshesAreInvalidatedOnlyWhenTheGeometryChanges) {
    Frame frame;
    frame.figures.push_back(figure(1, {limb(1, -1, 10, 0)}));
    Figure& f = frame.figures[0];
    f.brush = StrokeBrushSettings(104); // a stamp brush: the figure is baked
    Recorder r;
    buildFigure(frame, 2, 1, false, r.services());
    EXPECT_TRUE(frame.figures[0].segments[0].shape->bakedOutlineValid);
    // The first build finds no stored hash, which counts as a change: one invalidation for layer
    // 2, figure 1.
    EXPECT_EQ(r.meshInvalidations, (std::vector<std::pair<int, int>>{{2, 1}}));
    ASSERT_EQ(r.hashes.count({2, 1}), 1u);
    // Same geometry, same hash, so the count stays at 1 until dx changes below.
    buildFigure(frame, 2, 1, false, r.services());
    EXPECT_EQ(r.meshInvalidations.size(), 1u);
    frame.figures[0].segments[0].dx = 20;
    buildFigure(frame, 2, 1, false, r.services());
    EXPECT_EQ(r.meshInvalidations.size(), 2u);

    // A texture brush keeps no entry; back on a stamp, one new entry and one invalidation.
    frame.figures[0].brush = StrokeBrushSettings(5);
    buildFigure(frame, 2, 1, false, r.services());
    EXPECT_EQ(r.hashes.count({2, 1}), 0u);
    frame.figures[0].brush = StrokeBrushSettings(104);
    buildFigure(frame, 2, 1, false, r.services());
    EXPECT_EQ(r.hashes.count({2, 1}), 1u);
    // The geometry is the same as before the switch of brushes, but the entry was dropped in
    // between, so the figure counts as new.
    EXPECT_EQ(r.meshInvalidations.size(), 3u);
}

TEST(BuildFigure, HandleDragFollowsOnlyFiguresBelowTheSelectedSegment) {
    // Segments: 1 root, 2 and 3 children of 1, 4 child of 2.
    Frame frame;
    frame.figures.push_back(
        figure(1, {limb(1, -1, 10, 0), limb(2, 1, 10, 0), limb(3, 1, 0, 10), limb(4, 2, 10, 0)}));
    frame.figures.push_back(figure(10, {limb(1, -1, 5, 0)}, 1, 4));  // below segment 2
    frame.figures.push_back(figure(11, {limb(1, -1, 5, 0)}, 1, 3));  // on a sibling limb
    frame.figures.push_back(figure(12, {limb(1, -1, 5, 0)}, 1, 2));  // on the segment itself
    frame.figures.push_back(figure(13, {limb(1, -1, 5, 0)}, 1, 77)); // on a segment now gone
    Recorder r;
    r.selectedSegment = 2;
    // Segment 2 is being dragged. Figure 12 sits on it and 10 on its child 4, so both move; 11 on
    // the sibling 3 stays, and so does 13, whose segment 77 doesn't exist.
    buildFigure(frame, 0, 1, true, r.services());
    EXPECT_EQ(refreshedFigures(frame), (std::vector<int>{1, 10, 12}));

    // Without the flag, or with nothing selected, every attached figure follows.
    for (Figure& f : frame.figures)
        f.cachedOutlineValid = true;
    // The flags had to be set again first, since a build only clears them and the earlier result
    // would show through.
    buildFigure(frame, 0, 1, false, r.services());
    EXPECT_EQ(refreshedFigures(frame), (std::vector<int>{1, 10, 11, 12, 13}));
}

TEST(BuildFigure, CyclicParentChainDuringADragEnds) {
    Frame frame;
    // Segments 1 and 2 name each other as parent, so going up from segment 1 meets neither a root
    // nor the selected segment 3. The search has to stop by itself.
    frame.figures.push_back(figure(1, {limb(1, 2, 10, 0), limb(2, 1, 10, 0), limb(3, -1, 0, 5)}));
    frame.figures.push_back(figure(10, {limb(1, -1, 5, 0)}, 1, 1));
    Recorder r;
    r.selectedSegment = 3;
    buildFigure(frame, 0, 1, true, r.services());
    // Figure 10 isn't below segment 3 and stays as it was, while figure 1 is rebuilt in spite of
    // its broken chain.
    EXPECT_EQ(refreshedFigures(frame), (std::vector<int>{1}));
}

} // namespace
