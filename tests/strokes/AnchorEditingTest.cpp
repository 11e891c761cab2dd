/*
 * Checks the edits a user can make to stroke outlines: dragging anchors, handles and pieces,
 * changing corners, and inserting or deleting anchors. A test builds a chain of cubic pieces,
 * wraps it in a stroke and a figure, applies one edit through a target and reads the chain back
 * from the figure. In a target the second number is the stroke, the third is -1 for the outer
 * contour or a hole's index, and the fourth counts anchors or pieces. Many tests also check that
 * neighbouring pieces still share their joints, or that a refused edit leaves the chain equal to a
 * copy taken before.
 */
#include "strokes/AnchorEditing.h"

#include "EditTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double len(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

// Joints keep touching: every piece starts where the one before it ends.
void expectContinuous(const ThickCubicChain& chain, bool closed) {
    for (std::size_t i = 1; i < chain.size(); ++i)
        EXPECT_EQ(chain[i - 1].p3, chain[i].p0) << "joint " << i;
    // A closed chain must also meet at its seam. The size test keeps front() and back() from being
    // read on an empty chain.
    if (closed && chain.size() > 1) {
        EXPECT_EQ(chain.back().p3, chain.front().p0);
    }
}

// Four sides of 30, with the start point repeated at the end, so anchors 0 and 4 are the same
// place. The chain itself doesn't know whether it is closed; callers pass that separately.
ThickCubicChain square() {
    return straightChain({{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}});
}

TEST(AnchorEditing, HandleDragTurnsASmoothOppositeHandleOnly) {
    struct Case {
        bool breakHandles;
        bool corner;
        bool collapsed;
        bool turns;
    };
    // The first case turns the opposite handle. Each of the others sets just one flag, showing
    // that any one of them is enough to leave that handle alone.
    for (const Case c : {Case{false, false, false, true}, Case{true, false, false, false},
                         Case{false, true, false, false}, Case{false, false, true, false}}) {
        ThickCubicChain chain = straightChain({{0, 0}, {30, 0}, {60, 0}});
        if (c.corner)
            markCornerJoint(chain, 1, false);
        // This leaves the handle 0.3 from its joint at (30, 0). It counts as collapsed although it
        // isn't exactly on the joint.
        if (c.collapsed)
            chain[0].cp2 = {29.7, 0};
        Figure figure = figureWithStrokes({strokeOf(chain)});
        const QPointF before = chain[0].cp2;
        dragEditTarget(figure, {1, 0, -1, 1, OutHandle}, {30, 10}, c.breakHandles);
        const ThickCubicChain& after = figure.segments[0].drawingStrokes[0].cubics;
        EXPECT_EQ(after[1].cp1, QPointF(30, 10));
        if (c.turns) {
            // The dragged handle lies (0, 10) from the joint at (30, 0), so its partner has to
            // point the opposite way, (0, -10), which puts it at (30, -10).
            EXPECT_NEAR(after[0].cp2.x(), 30.0, 1e-9);
            EXPECT_NEAR(after[0].cp2.y(), -10.0, 1e-9);
        } else {
            EXPECT_EQ(after[0].cp2, before);
        }
        expectContinuous(after, false);
    }
}

TEST(AnchorEditing, BreakingHandlesMakesTheHandlesJointACorner) {
    struct Case {
        DrawingStrokeEditTarget target;
        int corner; // the joint that becomes a corner, -1 for no change
    };
    // A handle's index names its piece, not its joint: the out handle sits at the start of the
    // piece, the in handle at its end. So out handle 1 and in handle 0 both belong to joint 1, and
    // in handle 1 to joint 2. Anchors, pieces and the missing stroke 3 change nothing.
    for (const Case c : {Case{{1, 0, -1, 1, OutHandle}, 1}, Case{{1, 0, -1, 0, InHandle}, 1},
                         Case{{1, 0, -1, 1, InHandle}, 2}, Case{{1, 0, -1, 1, Anchor}, -1},
                         Case{{1, 0, -1, 1, Piece}, -1}, Case{{1, 3, -1, 1, OutHandle}, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << "part " << c.target.part << " anchor " << c.target.anchorIndex << " stroke "
                     << c.target.strokeIndex);
        const ThickCubicChain chain = straightChain({{0, 0}, {30, 0}, {60, 0}, {90, 0}});
        Figure figure = figureWithStrokes({strokeOf(chain)});
        breakEditTargetHandles(figure, c.target);
        // This refers to the chain inside the figure, so it also shows the later drag. That is why
        // a copy is taken before dragging.
        const ThickCubicChain& after = figure.segments[0].drawingStrokes[0].cubics;
        // Three pieces have joints 0 to 3, both open ends included, so a corner set on the wrong
        // joint shows up too.
        for (int joint = 0; joint <= 3; ++joint)
            EXPECT_EQ(isCornerJoint(after, joint, false), joint == c.corner) << "joint " << joint;
        if (c.corner < 0)
            continue;
        // Dragging the broken handle now leaves its partner where it was.
        const ThickCubicChain broken = after;
        dragEditTarget(figure, {1, 0, -1, c.corner, OutHandle}, {40, 10}, false);
        // The partner is the in handle of the piece that ends at the broken joint, hence corner -
        // 1.
        EXPECT_EQ(after[std::size_t(c.corner - 1)].cp2, broken[std::size_t(c.corner - 1)].cp2);
    }
}

TEST(AnchorEditing, FirstAnchorOfAClosedChainMovesTheLastPieceToo) {
    Figure figure = figureWithStrokes({strokeOf(square(), true)});
    // Anchor 0 is also the end of the last piece. That piece comes down from (0, 30), so a handle
    // that was only moved would still point up that side. Opposite the outgoing handle, which runs
    // along +x, it lies at (-10, 0) from the new anchor, which is (-15, -5).
    dragEditTarget(figure, {1, 0, -1, 0, Anchor}, {-5, -5}, false);
    const ThickCubicChain& chain = figure.segments[0].drawingStrokes[0].cubics;
    EXPECT_EQ(chain.back().p3, QPointF(-5, -5));
    // Its handle travels along and turns to mirror the outgoing one.
    EXPECT_NEAR(chain.back().cp2.x(), -15.0, 1e-9);
    EXPECT_NEAR(chain.back().cp2.y(), -5.0, 1e-9);
    expectContinuous(chain, true);
}

TEST(AnchorEditing, MakeSharpAtTheEndThenAgainReportsNoChange) {
    Figure figure = figureWithStrokes({strokeOf(straightChain({{0, 0}, {30, 0}, {60, 0}}))});
    // An end anchor is named by the piece it ends, so index 1 means the end of the second and last
    // piece.
    const DrawingStrokeEditTarget end{1, 0, -1, 1, EndAnchor};
    EXPECT_TRUE(applyAnchorCommand(figure, end, MakeSharp));
    const ThickCubic& last = figure.segments[0].drawingStrokes[0].cubics.back();
    // Making a corner sharp both pulls the handle onto the anchor and sets the corner flag. The
    // second call finds both done and returns false, so a caller can tell that nothing changed.
    EXPECT_EQ(last.cp2, last.p3);
    EXPECT_TRUE(last.cornerP3);
    EXPECT_FALSE(applyAnchorCommand(figure, end, MakeSharp));
}

TEST(AnchorEditing, RefusedCommandsChangeNothing) {
    ThickCubicChain chain = straightChain({{0, 0}, {30, 0}, {60, 0}});
    // A point piece just off the joint: smoothing would re-join, then fail.
    chain[1].p0 = {30, 2e-7};
    // With all four points in one place the piece has no direction to smooth towards, while the
    // piece before it still ends at (30, 0), a gap of 2e-7.
    chain[1].p3 = chain[1].p0;
    chain[1].cp1 = chain[1].p0;
    chain[1].cp2 = chain[1].p0;
    Figure figure = figureWithStrokes({strokeOf(chain)});
    // This is a copy, so a command that edits first and then returns false is caught as well.
    const ThickCubicChain before = figure.segments[0].drawingStrokes[0].cubics;
    // Smoothing an open end, a degenerate joint, a stale target, an unknown command.
    EXPECT_FALSE(applyAnchorCommand(figure, {1, 0, -1, 0, Anchor}, MakeSmooth));
    EXPECT_FALSE(applyAnchorCommand(figure, {1, 0, -1, 1, Anchor}, MakeSmooth));
    EXPECT_FALSE(applyAnchorCommand(figure, {1, 0, -1, 5, Anchor}, MakeSharp));
    EXPECT_FALSE(applyAnchorCommand(figure, {1, 0, -1, 1, Anchor}, 9));
    EXPECT_EQ(figure.segments[0].drawingStrokes[0].cubics, before);
    // Both points are only 0.9 from an end of the 30 long piece, too close to an existing anchor
    // for a new one.
    EXPECT_FALSE(insertAnchorAtPoint(figure, {1, 0, -1, 0, Piece}, {0.9, 0}));
    EXPECT_FALSE(insertAnchorAtPoint(figure, {1, 0, -1, 0, Piece}, {29.1, 0}));
    // Inserting needs a piece as its target and deleting needs an anchor; the wrong part is
    // refused, as is the missing stroke 3.
    EXPECT_FALSE(insertAnchorAtPoint(figure, {1, 0, -1, 0, Anchor}, {15, 0}));
    EXPECT_FALSE(deleteEditTargetAnchor(figure, {1, 3, -1, 0, Anchor}).changed);
    EXPECT_FALSE(deleteEditTargetAnchor(figure, {1, 0, -1, 0, Piece}).changed);
    EXPECT_EQ(figure.segments[0].drawingStrokes[0].cubics, before);
}

TEST(AnchorEditing, DeletingTheLastAnchorsRemovesStrokeOrHole) {
    DrawingStroke stroke = strokeOf(straightChain({{0, 0}, {30, 0}}));
    DrawingStroke holed = strokeOf(square(), true);
    // The hole runs out to (20, 10) and straight back, so without its middle anchor no contour is
    // left.
    holed.holes.push_back(straightChain({{10, 10}, {20, 10}, {10, 10}}));
    Figure figure = figureWithStrokes({stroke, holed});

    const AnchorDeleteResult hole = deleteEditTargetAnchor(figure, {1, 1, 0, 1, Anchor});
    EXPECT_TRUE(hole.changed);
    EXPECT_TRUE(hole.contourRemoved);
    EXPECT_TRUE(figure.segments[0].drawingStrokes[1].holes.empty());

    // A single piece can't outlive the loss of an end, so its stroke goes and there is no next
    // target. The square then moves from index 1 to index 0, which the next call relies on.
    const AnchorDeleteResult one = deleteEditTargetAnchor(figure, {1, 0, -1, 0, EndAnchor});
    EXPECT_TRUE(one.strokeRemoved);
    EXPECT_FALSE(one.next.isComplete());
    ASSERT_EQ(figure.segments[0].drawingStrokes.size(), 1u);

    // A middle anchor of the closed square: its neighbours join up.
    const AnchorDeleteResult mid = deleteEditTargetAnchor(figure, {1, 0, -1, 2, Anchor});
    EXPECT_TRUE(mid.changed);
    // Removing (30, 30) leaves one piece from (30, 0) to (0, 30). Index 2 now names the anchor at
    // (0, 30), the one that followed the deleted anchor.
    EXPECT_EQ(mid.next.anchorIndex, 2);
    const ThickCubicChain& chain = figure.segments[0].drawingStrokes[0].cubics;
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[1].p3, QPointF(0, 30));
    expectContinuous(chain, true);
}

TEST(AnchorEditing, InsertSplitsAtTheNearestPoint) {
    Figure figure = figureWithStrokes({strokeOf(straightChain({{0, 0}, {64, 0}, {64, 64}}))});
    figure.segments[0].drawingStrokes[0].cubics[0].pressure1 = 0.5;
    DrawingStrokeEditTarget out;
    // The click lies 3 off the line, and its nearest point on the first piece is (16, 0).
    ASSERT_TRUE(insertAnchorAtPoint(figure, {1, 0, -1, 0, Piece}, {16, 3}, &out));
    EXPECT_EQ(out.anchorIndex, 1);
    EXPECT_EQ(out.part, Anchor);
    const ThickCubicChain& chain = figure.segments[0].drawingStrokes[0].cubics;
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_NEAR(chain[1].p0.x(), 16.0, 0.5);
    // The pressure at the new joint must lie strictly between 0.5 and 1.0, so the 0.5 at the
    // piece's end can't simply be copied to the split.
    EXPECT_GT(chain[1].pressure0, 0.5);
    EXPECT_LT(chain[1].pressure0, 1.0);
    expectContinuous(chain, false);
}

TEST(AnchorEditing, TogglingACollapsedCornerRestoresQuarterChordHandles) {
    for (const bool closed : {false, true}) {
        Figure figure = figureWithStrokes({strokeOf(square(), closed)});
        // Joint 0 of the closed square lies between pieces 3 and 0, joint 1 of the open one
        // between pieces 0 and 1.
        const int joint = closed ? 0 : 1;
        // Sharpening first collapses both handles, so the toggle has no old direction to go by and
        // must build new ones.
        ASSERT_TRUE(applyAnchorCommand(figure, {1, 0, -1, joint, Anchor}, MakeSharp));
        toggleEditTargetCorner(figure, {1, 0, -1, joint, Anchor});
        const ThickCubicChain& chain = figure.segments[0].drawingStrokes[0].cubics;
        const ThickCubic& prev = chain[std::size_t(closed ? 3 : 0)];
        const ThickCubic& next = chain[std::size_t(joint)];
        EXPECT_FALSE(isCornerJoint(chain, joint, closed));
        // Chord from the previous anchor, a quarter long, at the closed start too.
        EXPECT_NEAR(len(prev.cp2 - prev.p3), 7.5, 1e-9);
        EXPECT_NEAR(len(next.cp1 - next.p0), 7.5, 1e-9);
        // Dividing by the side length makes this a unit vector. At open joint 1 it is (1, 0),
        // which puts the out handle at (37.5, 0); at the closed start it is (0, -1), which puts it
        // at (0, -7.5).
        const QPointF chord = (next.p0 - prev.p0) / 30.0;
        EXPECT_NEAR((next.cp1 - next.p0).x() / 7.5, chord.x(), 1e-9);
        EXPECT_NEAR((next.cp1 - next.p0).y() / 7.5, chord.y(), 1e-9);
        // Toggling again makes it a corner.
        toggleEditTargetCorner(figure, {1, 0, -1, joint, Anchor});
        EXPECT_TRUE(isCornerJoint(figure.segments[0].drawingStrokes[0].cubics, joint, closed));
    }
}

TEST(AnchorEditing, PieceDragFollowsTheGrabAndKeepsTheChainJoined) {
    const DrawingStroke snapshot = strokeOf(straightChain({{0, 0}, {30, 0}, {60, 0}, {90, 0}}));
    Figure figure = figureWithStrokes({snapshot});
    DrawingStrokeEditTarget target{1, 0, -1, 1, Piece, 0.5, 0.5};
    // A zero offset must give back the snapshot's pieces.
    dragEditTargetPiece(figure, target, {0, 0}, &snapshot);
    EXPECT_EQ(figure.segments[0].drawingStrokes[0].cubics, snapshot.cubics);
    dragEditTargetPiece(figure, target, {0, 12}, &snapshot);
    const ThickCubicChain& chain = figure.segments[0].drawingStrokes[0].cubics;
    expectContinuous(chain, false);
    EXPECT_GT(chain[1].pointAt(0.5).y(), 5.0);
    // The drag may bend the neighbouring pieces but must not move the outer ends of the chain.
    EXPECT_EQ(chain[0].p0, QPointF(0, 0));
    EXPECT_EQ(chain[2].p3, QPointF(90, 0));
    // Without a snapshot nothing happens.
    const ThickCubicChain moved = chain;
    dragEditTargetPiece(figure, target, {0, 50}, nullptr);
    EXPECT_EQ(figure.segments[0].drawingStrokes[0].cubics, moved);
}

TEST(AnchorEditing, PieceDragBesideACornerKeepsItsHandles) {
    struct Case {
        int joint; // the joint of piece 1 that is a corner, 0 for none
        bool closed;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(testing::Message() << "corner " << c.joint << " closed " << c.closed);
        ThickCubicChain chain =
            c.closed ? square() : straightChain({{0, 0}, {30, 0}, {60, 0}, {90, 0}});
        // Bent outer handles on both joints of piece 1.
        chain[0].cp2 = chain[0].p3 + QPointF(-5, 8);
        chain[2].cp1 = chain[2].p0 + QPointF(5, 8);
        if (c.joint)
            markCornerJoint(chain, c.joint, c.closed);
        const DrawingStroke snapshot = strokeOf(chain, c.closed);
        Figure figure = figureWithStrokes({snapshot});
        dragEditTargetPiece(figure, {1, 0, -1, 1, Piece, 0.5, 0.5}, {7, 12}, &snapshot);
        const ThickCubicChain& after = figure.segments[0].drawingStrokes[0].cubics;
        expectContinuous(after, c.closed);
        const ThickCubic& piece = after[1];
        // The cross product is compared with the product of the lengths, so scale doesn't matter.
        // Opposite directions pass too, but a handle of zero length fails because the comparison
        // is strict.
        const auto collinear = [](QPointF a, QPointF b) {
            return std::abs(a.x() * b.y() - a.y() * b.x()) < 1e-6 * len(a) * len(b);
        };
        // At a marked corner the neighbour's handle stays as it was; at a smooth joint it has to
        // line up with the dragged piece's handle. In the closed square joint 2 is a right angle,
        // yet it counts as smooth because nothing marked it.
        if (c.joint == 1)
            EXPECT_EQ(after[0].cp2, chain[0].cp2);
        else
            EXPECT_TRUE(collinear(after[0].cp2 - piece.p0, piece.cp1 - piece.p0));
        if (c.joint == 2)
            EXPECT_EQ(after[2].cp1, chain[2].cp1);
        else
            EXPECT_TRUE(collinear(after[2].cp1 - piece.p3, piece.cp2 - piece.p3));
    }
}

TEST(AnchorEditing, RemoveChainAnchorRanges) {
    ThickCubicChain open = straightChain({{0, 0}, {10, 0}, {20, 0}});
    // Two open pieces have anchors 0 to 2, so 3 and -1 are out of range. Removing anchor 2 drops
    // the last piece.
    EXPECT_FALSE(removeChainAnchor(open, 3, false));
    EXPECT_FALSE(removeChainAnchor(open, -1, false));
    EXPECT_TRUE(removeChainAnchor(open, 2, false));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].p3, QPointF(10, 0));
    ThickCubicChain loop = square();
    // In a closed chain the index one past the last piece is accepted. It names the repeated start
    // point, and the loop must still close after it is gone.
    EXPECT_TRUE(removeChainAnchor(loop, 4, true));
    ASSERT_EQ(loop.size(), 3u);
    expectContinuous(loop, true);
}

} // namespace
