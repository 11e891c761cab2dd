// Which segment clips a segment, and where late segments and fill-only hosts
// go in a figure's order.
#include "model/Figure.h"
#include "model/FigureClipOrder.h"

#include <gtest/gtest.h>

namespace {

Segment segment(int id, int parent) {
    Segment s;
    s.id = id;
    s.parent = parent;
    return s;
}

// 1 ─ 2 ─ 3 ─ 4, with 5 a second child of 1.
Figure chain() {
    Figure figure;
    figure.segments = {segment(1, -1), segment(2, 1), segment(3, 2), segment(4, 3),
                       segment(5, 1)};
    return figure;
}

TEST(FigureClipOrder, ClipParentIndex) {
    struct Case {
        const char* name;
        int segmentId;
        int clipTarget;
        std::vector<int> clipsChildren;
        int expectedIndex;
    };
    const Case cases[] = {
        {"direct parent", 4, -1, {}, 2},
        {"nearest clips-children ancestor", 4, -1, {1, 2}, 1},
        {"clip target", 4, 5, {2}, 4},
        {"clip target missing falls back", 4, 42, {}, 2},
        {"own id as target falls back", 4, 4, {1}, 0},
        {"root without target", 1, -1, {}, -1},
        {"root targeting itself", 1, 1, {}, -1},
    };
    for (const Case& c : cases) {
        Figure figure = chain();
        for (int id : c.clipsChildren)
            figure.segments[std::size_t(figure.segmentIndex(id))].clipsChildren = true;
        Segment& s = figure.segments[std::size_t(figure.segmentIndex(c.segmentId))];
        s.clipTargetId = c.clipTarget;
        EXPECT_EQ(clipParentIndex(figure, s), c.expectedIndex) << c.name;
    }
}

TEST(FigureClipOrder, AncestorWalksEndOnCycles) {
    Figure figure;
    figure.segments = {segment(1, 2), segment(2, 1), segment(3, 2)};
    EXPECT_TRUE(isAncestorOrSelf(figure, 3, 1));
    EXPECT_FALSE(isAncestorOrSelf(figure, 3, 7));
    // No clips-children ancestor anywhere on the loop: the direct parent.
    EXPECT_EQ(clipParentIndex(figure, figure.segments[2]), 1);
    figure.segments[2].clipToParent = true;
    EXPECT_FALSE(clipsThrough(figure, figure.segments[2], 7));
}

TEST(FigureClipOrder, ClipsThroughEnclosingHosts) {
    Figure figure = chain();
    figure.segments[0].clipsChildren = true; // 1
    figure.segments[1].clipsChildren = true; // 2
    Segment& clipped = figure.segments[3];   // 4, clipped by 2, which sits in 1
    clipped.clipToParent = true;
    EXPECT_TRUE(clipsThrough(figure, clipped, 2));
    EXPECT_TRUE(clipsThrough(figure, clipped, 1));
    EXPECT_FALSE(clipsThrough(figure, clipped, 3));
    EXPECT_FALSE(clipsThrough(figure, clipped, -1));
    EXPECT_FALSE(clipsThrough(figure, clipped, 4));
    clipped.drawOver = true;
    EXPECT_FALSE(clipsThrough(figure, clipped, 2));
}

TEST(FigureClipOrder, LastMembersOfARegionsGroup) {
    Figure figure = chain();
    figure.segments[1].clipsChildren = true; // 2
    EXPECT_EQ(lastSubtreeMemberIndex(figure, 2), 1) << "the region alone";
    EXPECT_EQ(lastClippedMemberIndex(figure, 2), -1);
    figure.segments[2].drawOver = true; // 3 draws over, in the subtree
    EXPECT_EQ(lastSubtreeMemberIndex(figure, 2), 2);
    EXPECT_EQ(lastClippedMemberIndex(figure, 2), -1) << "draw-over segments are not clipped";
    // 5 sits outside the subtree and is clipped by 2 through its target.
    figure.segments[4].clipToParent = true;
    figure.segments[4].clipTargetId = 2;
    EXPECT_EQ(lastSubtreeMemberIndex(figure, 2), 2);
    EXPECT_EQ(lastClippedMemberIndex(figure, 2), 4);
    EXPECT_EQ(lastSubtreeMemberIndex(figure, 99), -1);
}

TEST(FigureClipOrder, FillOnlyHostsDrawAfterTheirLastClippedSegment) {
    Figure figure = chain();
    Segment& host = figure.segments[1]; // 2
    host.clipsChildren = true;
    host.clipMaskMode = 1;
    EXPECT_TRUE(isFillOnlyClipHost(host));
    // Only the host itself qualifies in its subtree so far.
    EXPECT_EQ(fillOnlyDrawPosition(figure, 2), 1);
    figure.segments[3].clipToParent = true; // 4 is clipped through 2
    EXPECT_EQ(fillOnlyDrawPosition(figure, 2), 3);
    // A segment that ignores fill-only masks does not move the host.
    figure.segments[3].ignoreFillOnly = true;
    EXPECT_EQ(fillOnlyDrawPosition(figure, 2), 1);
    EXPECT_EQ(fillOnlyDrawPosition(figure, 99), -1);

    // Segment 5 is not related to the host, which draws at position 1;
    // segment 3 is the host's child.
    EXPECT_TRUE(hasLateClipBefore(figure, 4, 5));
    EXPECT_FALSE(hasLateClipBefore(figure, 4, 3));
    EXPECT_FALSE(hasLateClipBefore(figure, 1, 5));
    // The host's own subtree never waits for it.
    EXPECT_FALSE(hasLateClipBefore(figure, 4, 2));
    // A clipped draw-over segment before the position counts as well.
    Figure plain = chain();
    plain.segments[1].drawOver = true;
    plain.segments[1].clipToParent = true;
    EXPECT_TRUE(hasLateClipBefore(plain, 2, 5));
    EXPECT_FALSE(hasLateClipBefore(plain, 1, 5));
}

} // namespace
