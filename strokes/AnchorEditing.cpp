/*
 * Edits the anchors and handles of thick cubic chains: smooths, sharpens, moves, inserts and
 * deletes joints, and bends a piece dragged by its middle. Joint k is where piece k starts and
 * piece k - 1 ends, so an inner joint's position and corner flag are stored on two pieces that
 * have to change together. The chain functions work on a bare chain and its closed flag; the
 * figure functions resolve an edit target to a chain, change it and then invalidate the figure's
 * render cache.
 */
#include "strokes/AnchorEditing.h"

#include "geometry/PointMath.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokeEditGuard.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/StrokeEditSpace.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace PointMath;

namespace {

// A closed chain of 4 pieces has joints 0 to 3, so joint 4 becomes 0. An open one keeps joint 4,
// its last anchor.
int reducedJoint(int k, int n, bool closed) {
    return closed && n > 0 ? wrapIndex(k, n) : k;
}

// The tolerance grows with the larger value: near 1000 it is 1e-9. Near zero that would shrink to
// nothing, so two values within 1e-12 of zero count as equal first.
bool fuzzyEqual(double a, double b) {
    if (std::abs(a) <= 1e-12 && std::abs(b) <= 1e-12)
        return true;
    return std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

bool fuzzyPoint(const QPointF& a, const QPointF& b) {
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

// Points are compared with the tolerance, pressures and corner flags exactly, so a command that
// changes nothing but a flag still counts as a change.
bool sameChain(const ThickCubicChain& a, const ThickCubicChain& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ThickCubic& x = a[i];
        const ThickCubic& y = b[i];
        if (!fuzzyPoint(x.p0, y.p0) || !fuzzyPoint(x.cp1, y.cp1) || !fuzzyPoint(x.cp2, y.cp2) ||
            !fuzzyPoint(x.p3, y.p3) || x.pressure0 != y.pressure0 ||
            x.pressureCp1 != y.pressureCp1 || x.pressureCp2 != y.pressureCp2 ||
            x.pressure1 != y.pressure1 || x.cornerP0 != y.cornerP0 || x.cornerP3 != y.cornerP3)
            return false;
    }
    return true;
}

// The target's chain with its closed flag; null for a stale target.
ThickCubicChain* chainFor(Figure& figure, const DrawingStrokeEditTarget& target, bool& closed) {
    ThickCubicChain* chain = editTargetChain(figure, target);
    if (!chain)
        return nullptr;
    // The stroke is dereferenced unchecked because a chain was just found for the same target. On
    // the null return above, closed keeps the caller's value.
    closed = isClosedChain(*segmentDrawingStroke(figure, target.segmentId, target.strokeIndex),
                           target.contourIndex);
    return chain;
}

// The two pieces meeting at an inner joint (any joint of a closed chain):
// the one ending there and the one starting there.
struct JointPieces {
    int k = 0; // the joint reduced onto the chain
    ThickCubic* prev = nullptr;
    ThickCubic* next = nullptr;
};

// Empty for a chain without pieces and for the two ends of an open chain. The pointers lead into
// the chain's own storage, so they must not be used after pieces are added or removed. In a closed
// chain of one piece both point to that piece.
std::optional<JointPieces> innerJoint(ThickCubicChain& chain, int joint, bool closed);

} // namespace

// Returns -1 when no piece ends at the joint, as at joint 0 of an open chain. In a closed chain of
// 4, joint 0 gives piece 3.
int pieceBeforeJoint(int joint, int n, bool closed) {
    if (closed)
        return n > 0 ? wrapIndex(joint - 1, n) : -1;
    return joint - 1 >= 0 && joint - 1 < n ? joint - 1 : -1;
}

// A flag on either side is enough. At the last joint of an open chain no piece starts, so only the
// last piece's cornerP3 counts.
bool isCornerJoint(const ThickCubicChain& chain, int joint, bool closed) {
    const int n = int(chain.size());
    if (n == 0)
        return false;
    const int k = reducedJoint(joint, n, closed);
    const int prev = pieceBeforeJoint(k, n, closed);
    return (k >= 0 && k < n && chain[std::size_t(k)].cornerP0) ||
           (prev >= 0 && chain[std::size_t(prev)].cornerP3);
}

// True when the handle arriving at the joint must not be turned to match the other one: at an open
// end, at a corner, or when it is collapsed to 0.5 or less from its anchor.
bool jointInHandleFixed(const ThickCubicChain& chain, int joint, bool closed) {
    const int n = int(chain.size());
    if (n == 0 || (!closed && (joint <= 0 || joint >= n)))
        return true;
    const int k = reducedJoint(joint, n, closed);
    const int prev = pieceBeforeJoint(k, n, closed);
    if (isCornerJoint(chain, k, closed) || (k < n && chain[std::size_t(k)].cornerP0) || prev < 0)
        return true;
    const ThickCubic& p = chain[std::size_t(prev)];
    return lengthOf(p.cp2 - p.p3) <= 0.5;
}

// The counterpart for the handle leaving the joint. The two can differ at one joint, since each
// measures its own handle's length.
bool jointOutHandleFixed(const ThickCubicChain& chain, int joint, bool closed) {
    const int n = int(chain.size());
    if (n == 0 || (!closed && (joint < 1 || joint >= n)))
        return true;
    const int k = reducedJoint(joint, n, closed);
    const int prev = pieceBeforeJoint(k, n, closed);
    if (isCornerJoint(chain, k, closed) || (prev >= 0 && chain[std::size_t(prev)].cornerP3) ||
        k >= n)
        return true;
    const ThickCubic& q = chain[std::size_t(k)];
    return lengthOf(q.cp1 - q.p0) <= 0.5;
}

// Turns other to point straight away from handle while keeping its own distance, which is
// returned. With the anchor at (0,0), handle (3,4) and other (0,-10), other becomes (-6,-8).
double mirrorHandleDirection(const QPointF& anchor, const QPointF& handle, QPointF& other) {
    const double d = lengthOf(handle - anchor);
    const double r = lengthOf(other - anchor);
    // Below this length a handle has no usable direction, and dividing by d could divide by zero;
    // other then stays as it is.
    if (d >= 1e-4 && r >= 1e-4)
        other = anchor - (handle - anchor) / d * r;
    return r;
}

// Sets the flags on both sides of the joint and moves no point. At an open end only the one
// existing piece is marked, and a joint outside the chain changes nothing.
void markCornerJoint(ThickCubicChain& chain, int joint, bool closed) {
    const int n = int(chain.size());
    if (n == 0)
        return;
    if (closed) {
        const int k = wrapIndex(joint, n);
        chain[std::size_t(k)].cornerP0 = true;
        chain[std::size_t(wrapIndex(k - 1, n))].cornerP3 = true;
        return;
    }
    if (joint >= 0 && joint < n)
        chain[std::size_t(joint)].cornerP0 = true;
    if (joint - 1 >= 0 && joint - 1 < n)
        chain[std::size_t(joint - 1)].cornerP3 = true;
}

// A third of the shorter length, raised to 1.25 for short pieces but capped at 0.42 of it so that
// the handles of one piece cannot meet. 30 gives 10, 3 gives 1.25 and 2 gives 0.84.
double smoothHandleLength(double a, double b) {
    const double m = std::min(a, b);
    if (m <= 1e-6)
        return 0.001;
    return std::min(0.42 * m, std::max(m / 3.0, 1.25));
}

namespace {

std::optional<JointPieces> innerJoint(ThickCubicChain& chain, int joint, bool closed) {
    const int n = int(chain.size());
    if (n == 0 || (!closed && (joint < 1 || joint > n - 1)))
        return std::nullopt;
    const int k = reducedJoint(joint, n, closed);
    return JointPieces{k, &chain[std::size_t(pieceBeforeJoint(k, n, closed))],
                       &chain[std::size_t(k)]};
}

} // namespace

// Makes the tangent the mean direction of the two chords at the joint and lays both handles along
// it. False means refused, but the joint's two end points may already have been merged, so a
// caller that needs the old state must keep a copy.
bool smoothJoint(ThickCubicChain& chain, int joint, bool closed, bool adaptiveLengths) {
    const std::optional<JointPieces> pieces = innerJoint(chain, joint, closed);
    if (!pieces)
        return false;
    ThickCubic& prev = *pieces->prev;
    ThickCubic& next = *pieces->next;
    // The two stored copies of the anchor may lie apart; both move to their midpoint before any
    // chord is measured.
    const QPointF j = (prev.p3 + next.p0) / 2.0;
    prev.p3 = j;
    next.p0 = j;
    const QPointF p = prev.p0;
    const QPointF nx = next.p3;
    const double r = lengthOf(j - p);
    const double u = lengthOf(nx - j);
    // A zero-length chord has no direction. This also refuses a closed chain of one piece, whose
    // start is the joint itself.
    if (r <= 1e-6 || u <= 1e-6)
        return false;
    QPointF t = (j - p) / r + (nx - j) / u;
    // The unit chords cancel when the path doubles straight back; the line between the
    // neighbouring anchors then gives the direction. If these coincide too, there is none.
    if (lengthOf(t) <= 1e-6) {
        t = nx - p;
        if (lengthOf(t) <= 1e-6)
            return false;
    }
    // Chords of 9 and 30 give both handles length 3 without adaptive lengths, and 3 and 10 with
    // them.
    const double lin =
        adaptiveLengths ? smoothHandleLength(r, r) : std::max(std::min(r, u) / 3.0, 0.001);
    const double lout = adaptiveLengths ? smoothHandleLength(u, u) : lin;
    t /= lengthOf(t);
    prev.cornerP3 = false;
    next.cornerP0 = false;
    prev.cp2 = j - t * lin;
    next.cp1 = j + t * lout;
    return true;
}

// Clears the corner and draws out the handles lying within 0.5 of the anchor, each to a quarter of
// the chord between the neighbouring anchors. A chord from (0,0) to (8,0) puts them 2 to either
// side along x. Longer handles stay, so the result may still need alignJointHandles.
void restoreCollapsedHandles(ThickCubicChain& chain, int joint, bool closed) {
    const std::optional<JointPieces> pieces = innerJoint(chain, joint, closed);
    if (!pieces)
        return;
    ThickCubic& prev = *pieces->prev;
    ThickCubic& next = *pieces->next;
    const QPointF j = prev.p3;
    // Every joint, the first of a closed chain included, takes the chord from
    // the previous anchor.
    const QPointF v = next.p0 - prev.p0;
    QPointF direction(1.0, 0.0);
    double handleLength = 0.25;
    if (lengthOf(v) >= 1e-4) {
        direction = v / lengthOf(v);
        handleLength = std::max(lengthOf(v) / 4.0, 0.001);
    }
    prev.cornerP3 = false;
    next.cornerP0 = false;
    if (lengthOf(prev.cp2 - j) <= 0.5)
        prev.cp2 = j - direction * handleLength;
    if (lengthOf(next.cp1 - j) <= 0.5)
        next.cp1 = j + direction * handleLength;
}

// The leaving handle leads: the arriving one is turned against it first, after which the second
// step changes nothing. The second step matters when the arriving handle is fixed and the leaving
// one is free.
void alignJointHandles(ThickCubicChain& chain, int joint, bool closed) {
    const std::optional<JointPieces> pieces = innerJoint(chain, joint, closed);
    if (!pieces)
        return;
    ThickCubic& prev = *pieces->prev;
    ThickCubic& next = *pieces->next;
    const QPointF j = prev.p3;
    if (!jointInHandleFixed(chain, pieces->k, closed))
        mirrorHandleDirection(j, next.cp1, prev.cp2);
    if (!jointOutHandleFixed(chain, pieces->k, closed))
        mirrorHandleDirection(j, prev.cp2, next.cp1);
}

// Unlike smoothJoint it leaves corners and collapsed handles as they are and does not move the
// anchor. Both handles get a third of the shorter chord.
void autoSmoothJoint(ThickCubicChain& chain, int joint, bool closed) {
    const std::optional<JointPieces> pieces = innerJoint(chain, joint, closed);
    if (!pieces || isCornerJoint(chain, joint, closed))
        return;
    const int n = int(chain.size());
    const int k = pieces->k;
    ThickCubic& prev = *pieces->prev;
    ThickCubic& next = *pieces->next;
    const QPointF p = prev.p0;
    const QPointF j = next.p0;
    const QPointF nx = closed ? chain[std::size_t(wrapIndex(k + 1, n))].p0
                              : (k + 1 < n ? chain[std::size_t(k + 1)].p0 : next.p3);
    const double o = lengthOf(j - p);
    const double t = lengthOf(nx - j);
    if (o <= 1e-6 || t <= 1e-6)
        return;
    QPointF dir = (nx - j) / t + (j - p) / o;
    if (lengthOf(dir) <= 1e-6) {
        dir = nx - p;
        if (lengthOf(dir) <= 1e-6)
            return;
    }
    dir /= lengthOf(dir);
    const double l = std::max(std::min(o, t) / 3.0, 0.001);
    // Both answers are taken before either handle is written, so setting one cannot affect the
    // test of the other.
    const bool inFixed = jointInHandleFixed(chain, k, closed);
    const bool outFixed = jointOutHandleFixed(chain, k, closed);
    if (!inFixed) {
        prev.cornerP3 = false;
        prev.cp2 = j - dir * l;
    }
    if (!outFixed) {
        next.cornerP0 = false;
        next.cp1 = j + dir * l;
    }
}

// Removing an end anchor of an open chain drops its piece; removing an inner one merges the two
// pieces that met there. The chain may come out empty, and the caller then has to remove the
// stroke or contour that held it.
bool removeChainAnchor(ThickCubicChain& chain, int joint, bool closed) {
    const int n = int(chain.size());
    if (n == 0 || joint < 0)
        return false;
    if (n == 1) {
        chain.clear();
        return true;
    }
    // The merged piece keeps its start and leaving handle and takes the end, arriving handle and
    // end pressure of the other. These are copied before the erase, which makes both references
    // invalid.
    const auto absorb = [&chain](int into, int from) {
        ThickCubic& keep = chain[std::size_t(into)];
        const ThickCubic& gone = chain[std::size_t(from)];
        keep.p3 = gone.p3;
        keep.cp2 = gone.cp2;
        keep.pressure1 = gone.pressure1;
        chain.erase(chain.begin() + from);
    };
    if (closed) {
        // Removing one of a loop's two anchors would leave a single piece starting and ending at
        // the same point, so the whole loop goes.
        if (n == 2) {
            chain.clear();
            return true;
        }
        // In a loop of 4, removing joint 0 (or 4) lets piece 3 absorb piece 0, and the old piece 1
        // becomes piece 0.
        const int c = joint >= n ? 0 : joint;
        absorb(wrapIndex(c - 1, n), c);
        return true;
    }
    if (joint > n)
        return false;
    if (joint == 0)
        chain.erase(chain.begin());
    else if (joint >= n)
        chain.pop_back();
    else
        absorb(joint - 1, joint);
    return true;
}

// Takes p in the figure's drawing space, not in world space. breakHandles matters only when a
// handle is moved: it leaves the opposite handle where it is.
void moveEditTargetTo(Figure& figure, const DrawingStrokeEditTarget& target, const QPointF& p,
                      bool breakHandles) {
    bool closed = false;
    ThickCubicChain* chainPtr = chainFor(figure, target, closed);
    if (!chainPtr || target.part == Piece)
        return;
    ThickCubicChain& chain = *chainPtr;
    const int n = int(chain.size());
    const int d = target.anchorIndex;
    ThickCubic& q = chain[std::size_t(d)];
    const auto previous = [&]() -> ThickCubic* {
        const int k = previousPiece(d, n, closed);
        return k >= 0 ? &chain[std::size_t(k)] : nullptr;
    };
    const auto following = [&]() -> ThickCubic* {
        const int k = nextPiece(d, n, closed);
        return k >= 0 ? &chain[std::size_t(k)] : nullptr;
    };
    switch (target.part) {
    case Anchor: {
        // Both handles shift by the same amount as the anchor, which keeps their lengths and
        // angles; the mirroring then straightens a smooth joint that was not quite aligned.
        const QPointF delta = p - q.p0;
        q.p0 = p;
        q.cp1 += delta;
        if (ThickCubic* prev = previous()) {
            prev->p3 = p;
            prev->cp2 += delta;
            if (!jointInHandleFixed(chain, d, closed))
                mirrorHandleDirection(p, q.cp1, prev->cp2);
        }
        break;
    }
    case OutHandle:
        q.cp1 = p;
        if (!breakHandles)
            if (ThickCubic* prev = previous(); prev && !jointInHandleFixed(chain, d, closed))
                mirrorHandleDirection(q.p0, q.cp1, prev->cp2);
        break;
    case InHandle:
        q.cp2 = p;
        // The arriving handle of piece d belongs to joint d + 1, so that joint decides whether the
        // next piece's handle turns with it.
        if (!breakHandles)
            if (ThickCubic* next = following(); next && !jointOutHandleFixed(chain, d + 1, closed))
                mirrorHandleDirection(q.p3, q.cp2, next->cp1);
        break;
    case EndAnchor: {
        const QPointF delta = p - q.p3;
        q.p3 = p;
        q.cp2 += delta;
        if (ThickCubic* next = following()) {
            next->p0 = p;
            next->cp1 += delta;
            if (!jointOutHandleFixed(chain, d + 1, closed))
                mirrorHandleDirection(p, q.cp2, next->cp1);
        }
        break;
    }
    default:
        return;
    }
    figure.invalidateRenderCache();
}

void dragEditTarget(Figure& figure, const DrawingStrokeEditTarget& target, const QPointF& world,
                    bool breakHandles) {
    moveEditTargetTo(figure, target, worldPointToDrawing(figure, target.segmentId, world),
                     breakHandles);
}

void breakEditTargetHandles(Figure& figure, const DrawingStrokeEditTarget& target) {
    if (target.part != OutHandle && target.part != InHandle)
        return;
    bool closed = false;
    ThickCubicChain* chain = chainFor(figure, target, closed);
    if (!chain || chain->empty())
        return;
    // The leaving handle sits at the piece's start, joint anchorIndex, the arriving one at its
    // end, joint anchorIndex + 1.
    markCornerJoint(*chain, target.part == OutHandle ? target.anchorIndex : target.anchorIndex + 1,
                    closed);
    figure.invalidateRenderCache();
}

// Returns true only when the chain really differs afterwards; sharpening a joint that is already
// sharp gives false and leaves the render cache alone.
bool applyAnchorCommand(Figure& figure, const DrawingStrokeEditTarget& target, int command) {
    const DrawingStrokeEditTarget anchor = target.anchorTarget();
    if (anchor.part != Anchor && anchor.part != EndAnchor)
        return false;
    bool closed = false;
    ThickCubicChain* chainPtr = chainFor(figure, anchor, closed);
    if (!chainPtr)
        return false;
    ThickCubicChain& chain = *chainPtr;
    const int n = int(chain.size());
    const int j = anchor.joint();
    const ThickCubicChain before = chain;
    switch (command) {
    case MakeSharp:
        // Sharpening pulls the handles onto the anchor and marks the corner. A closed chain has
        // two handles at each joint, while the ends of an open one have a single handle, hence the
        // separate cases.
        if (closed) {
            const int k = wrapIndex(j, n);
            ThickCubic& next = chain[std::size_t(k)];
            ThickCubic& prev = chain[std::size_t(pieceBeforeJoint(k, n, closed))];
            const QPointF a = next.p0;
            prev.p3 = a;
            prev.cp2 = a;
            next.cp1 = a;
            markCornerJoint(chain, k, closed);
        } else if (j <= 0) {
            chain[0].cp1 = chain[0].p0;
            chain[0].cornerP0 = true;
        } else if (j < n) {
            const QPointF a = chain[std::size_t(j - 1)].p3;
            chain[std::size_t(j - 1)].cp2 = a;
            chain[std::size_t(j)].cp1 = a;
            markCornerJoint(chain, j, closed);
        } else {
            chain.back().cp2 = chain.back().p3;
            chain.back().cornerP3 = true;
        }
        break;
    case MakeSmooth:
        if (!smoothJoint(chain, j, closed, false)) {
            // A refused smoothing may have re-joined the joint: keep nothing.
            chain = before;
            return false;
        }
        break;
    case BreakHandles:
        // Only the flags change: the handles stay in place but no longer follow each other.
        markCornerJoint(chain, j, closed);
        break;
    default:
        return false;
    }
    if (sameChain(before, chain))
        return false;
    figure.invalidateRenderCache();
    return true;
}

// Switches between corner and smooth. A joint with either handle fixed is made smooth, otherwise
// it becomes a corner, so a second call undoes the flags though not necessarily the handle angles.
void toggleEditTargetCorner(Figure& figure, const DrawingStrokeEditTarget& hit) {
    const DrawingStrokeEditTarget anchor = hit.anchorTarget();
    if (anchor.part != Anchor && anchor.part != EndAnchor)
        return;
    bool closed = false;
    ThickCubicChain* chain = chainFor(figure, anchor, closed);
    if (!chain)
        return;
    const int n = int(chain->size());
    const int j = anchor.joint();
    // The end anchors of an open chain have nothing to align with.
    if (!closed && (j <= 0 || j >= n))
        return;
    if (jointInHandleFixed(*chain, j, closed) || jointOutHandleFixed(*chain, j, closed)) {
        restoreCollapsedHandles(*chain, j, closed);
        // Restoring keeps the direction of long handles, so they must still be turned into one
        // line.
        alignJointHandles(*chain, j, closed);
    } else {
        markCornerJoint(*chain, j, closed);
    }
    figure.invalidateRenderCache();
}

// Deletes the anchor and, when its chain runs empty, the contour or the whole stroke with it.
// result.next names the anchor to go on with and is set only when pieces remain.
AnchorDeleteResult deleteEditTargetAnchor(Figure& figure, const DrawingStrokeEditTarget& target) {
    AnchorDeleteResult result;
    if (target.segmentId < 0 || target.strokeIndex < 0 || target.anchorIndex < 0 ||
        (target.part != Anchor && target.part != EndAnchor))
        return result;
    std::vector<DrawingStroke>* strokes = segmentDrawingStrokes(figure, target.segmentId);
    if (!strokes || std::size_t(target.strokeIndex) >= strokes->size())
        return result;
    DrawingStroke& stroke = (*strokes)[std::size_t(target.strokeIndex)];
    if (target.contourIndex >= 0 && std::size_t(target.contourIndex) >= stroke.holes.size())
        return result;
    ThickCubicChain& chain =
        target.contourIndex < 0 ? stroke.cubics : stroke.holes[std::size_t(target.contourIndex)];
    const bool closed = isClosedChain(stroke, target.contourIndex);
    int j = target.joint();
    // The end of a loop's last piece is its joint 0; reducing it here gives the hook and the
    // removal the same number.
    if (closed && j >= int(chain.size()))
        j = 0;
    // A morphed stroke's stops lose the joint with it, or it tears at full weight.
    if (strokeEditGuardActive() &&
        !callAnchorRemoveHook(figure.id, target.segmentId, target.strokeIndex, target.contourIndex,
                              j))
        return result;
    if (!removeChainAnchor(chain, j, closed))
        return result;
    result.changed = true;
    if (!chain.empty()) {
        // The old joint number may now be past the last piece: deleting joint 3 of an open chain
        // of 3 pieces leaves 2, and the target becomes the start of piece 1.
        result.next = {target.segmentId, target.strokeIndex, target.contourIndex,
                       std::clamp(j, 0, int(chain.size()) - 1), Anchor};
    } else if (target.contourIndex < 0) {
        // Erasing ends the life of the stroke that chain and stroke refer to, so neither may be
        // used from here on.
        strokes->erase(strokes->begin() + target.strokeIndex);
        result.strokeRemoved = true;
    } else {
        stroke.holes.erase(stroke.holes.begin() + target.contourIndex);
        result.contourRemoved = true;
    }
    figure.invalidateRenderCache();
    return result;
}

// Splits the piece at the point nearest to world; out, which may be null, receives the new anchor
// and is written only on success.
bool insertAnchorAtPoint(Figure& figure, const DrawingStrokeEditTarget& target,
                         const QPointF& world, DrawingStrokeEditTarget* out) {
    if (target.part != Piece)
        return false;
    ThickCubicChain* chain = editTargetChain(figure, target);
    if (!chain)
        return false;
    const int d = target.anchorIndex;
    double t = nearestPointOnPiece(figure, target.segmentId, (*chain)[std::size_t(d)], world).t;
    // Too close to an existing anchor the split would leave a sliver of a piece, so the outer 5%
    // of the parameter range at each end is refused.
    if (t < 0.05 || t > 0.95)
        return false;
    // A morphed stroke's stops split with it, or it tears at full weight.
    if (strokeEditGuardActive() &&
        !callAnchorInsertHook(figure.id, target.segmentId, target.strokeIndex, target.contourIndex,
                              d, t))
        return false;
    insertAnchorInChain(*chain, d, t);
    // Piece d now ends at the new anchor, and piece d + 1 starts there.
    if (out)
        *out = {target.segmentId, target.strokeIndex, target.contourIndex, d + 1, Anchor};
    figure.invalidateRenderCache();
    return true;
}

namespace {

// Bends piece b by spreading the drag over its ends and handles, then lets the neighbours follow.
// End points move on from where chain has them, while handle offsets are taken from base, which
// must have the same number of pieces.
bool reshapePiece(Figure& figure, const DrawingStrokeEditTarget& target, ThickCubicChain& chain,
                  const ThickCubicChain& base, bool closed, const QPointF& worldDelta) {
    const int n = int(chain.size());
    const int b = target.anchorIndex;
    if (b < 0 || b >= n || int(base.size()) != n)
        return false;
    const int prevIndex = previousPiece(b, n, closed);
    const int nextIndex = nextPiece(b, n, closed);
    ThickCubic& q = chain[std::size_t(b)];
    const ThickCubic& baseQ = base[std::size_t(b)];
    const QPointF s0 = q.p0;
    const QPointF e0 = q.p3;
    // arcFraction splits the drag between the two ends, while t finds the grabbed point at which
    // the world delta is converted.
    const double u = std::clamp(target.arcFraction, 0.0, 1.0);
    const QPointF p = baseQ.pointAt(std::clamp(target.t, 0.0, 1.0));
    const QPointF d = drawingDeltaForWorldDelta(figure, target.segmentId, p, worldDelta);
    // Read before any point moves: a and bFixed are the leaving and arriving handles at the
    // piece's start, c and e the arriving and leaving ones at its end.
    const bool a = jointOutHandleFixed(chain, b, closed);
    const bool bFixed = jointInHandleFixed(chain, b, closed);
    const bool c = jointInHandleFixed(chain, b + 1, closed);
    const bool e = jointOutHandleFixed(chain, b + 1, closed);
    // When both handles at an end are free, that end moves too and the far handle takes just its
    // share; otherwise it takes the full drag. With all free, u = 0.25, chain equal to base and a
    // drag of (8,0), p0 moves by 6, p3 by 2, cp1 by 12 and cp2 by 4.
    const double s1 = !c && !e ? 1.0 - u : 1.0;
    const double s2 = !a && !bFixed ? u : 1.0;
    // A fixed start stays put and its handle is first laid 30% along the chord, so even a straight
    // piece between corners can bend: from (0,0) to (10,0) cp1 starts at (3,0).
    if (a) {
        q.cp1 = q.p0 + (q.p3 - q.p0) * 0.3;
    } else if (!bFixed) {
        q.p0 += d * (1.0 - u);
        if (prevIndex >= 0)
            chain[std::size_t(prevIndex)].p3 = q.p0;
    }
    if (c) {
        q.cp2 = q.p3 - (q.p3 - q.p0) * 0.3;
    } else if (!e) {
        q.p3 += d * u;
        if (nextIndex >= 0)
            chain[std::size_t(nextIndex)].p0 = q.p3;
    }
    // Rebuilds the free handles from the base offsets around the ends as they now stand, before
    // their share of the drag is added.
    if (!a)
        q.cp1 = baseQ.cp1 - baseQ.p0 + q.p0;
    if (!c)
        q.cp2 = q.p3 - (baseQ.p3 - baseQ.cp2);
    q.cp1 += d * s1;
    if (prevIndex >= 0 && !bFixed)
        mirrorHandleDirection(q.p0, q.cp1, chain[std::size_t(prevIndex)].cp2);
    q.cp2 += d * s2;
    if (nextIndex >= 0 && !e)
        mirrorHandleDirection(q.p3, q.cp2, chain[std::size_t(nextIndex)].cp1);

    // Neighbouring handles take 35% of the shift of the shared end, which softens the bend there:
    // an end moved by 6 pulls them by 2.1.
    const QPointF ds = (q.p0 - s0) * 0.35;
    // The other piece of a two-piece loop follows only across the joint that
    // does not wrap.
    const int followPrev = b >= 1 || n > 2 ? prevIndex : -1;
    if (followPrev >= 0) {
        chain[std::size_t(followPrev)].cp1 += ds;
        chain[std::size_t(followPrev)].cp2 += ds;
    }
    const QPointF de = (q.p3 - e0) * 0.35;
    const int followNext = b + 1 < n || n > 2 ? nextIndex : -1;
    if (followNext >= 0)
        chain[std::size_t(followNext)].cp1 += de;

    // A corner's handles are independent: the follow-through never re-aligns them.
    if (prevIndex >= 0 && !isCornerJoint(chain, b, closed))
        mirrorHandleDirection(q.p0, q.cp1, chain[std::size_t(prevIndex)].cp2);
    if (nextIndex >= 0 && !isCornerJoint(chain, b + 1, closed))
        mirrorHandleDirection(q.p3, q.cp2, chain[std::size_t(nextIndex)].cp1);

    // The neighbours' handles moved at their far ends as well, so the joints beyond are lined up
    // again. In a loop of two these would wrap onto the dragged piece's own joints, which are
    // already done; in an open chain only inner joints qualify.
    for (int joint : {b - 1, b + 2}) {
        if (closed && n >= 3)
            alignJointHandles(chain, wrapIndex(joint, n), closed);
        else if (!closed && joint >= 1 && joint <= n - 1)
            alignJointHandles(chain, joint, closed);
    }
    return true;
}

} // namespace

// The snapshot supplies the stroke that handle offsets are measured from. Nothing happens without
// one, or when it lacks the target's contour or differs in piece count.
void dragEditTargetPiece(Figure& figure, const DrawingStrokeEditTarget& target,
                         const QPointF& worldDelta, const DrawingStroke* snapshot) {
    if (target.part != Piece || !snapshot)
        return;
    bool closed = false;
    ThickCubicChain* chain = chainFor(figure, target, closed);
    if (!chain)
        return;
    ThickCubicChain base;
    if (target.contourIndex < 0)
        base = snapshot->cubics;
    else if (std::size_t(target.contourIndex) < snapshot->holes.size())
        base = snapshot->holes[std::size_t(target.contourIndex)];
    else
        return;
    if (reshapePiece(figure, target, *chain, base, closed, worldDelta))
        figure.invalidateRenderCache();
}
