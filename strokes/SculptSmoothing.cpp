/*
 * Smooths a chain of cubic pieces under a round brush and thins out anchors that add little shape.
 * Joint k is the start of piece k, and an open chain has one more joint, n, at the end of its last
 * piece. sculptSmoothChain moves the anchors first, then either rebuilds the handles from the
 * anchors (fill-only chains) or relaxes the handles themselves, and removes nearly straight
 * anchors last. Removal shifts joint numbers, so numbers collected earlier hold only until then.
 * Brush distances are measured in world space, while the chain is stored in drawing space, and
 * StrokeEditSpace converts between the two.
 */
#include "strokes/SculptSmoothing.h"

#include "geometry/PointMath.h"
#include "geometry/StrokeEditGuard.h"
#include "model/Figure.h"
#include "strokes/SculptBrush.h"
#include "strokes/StrokeEditSpace.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace PointMath;

namespace {

// Previous and next anchors of a joint; false when it lacks either.
bool jointNeighbours(const ThickCubicChain& chain, int joint, bool closed, QPointF& previous,
                     QPointF& here, QPointF& next) {
    // In an open chain of 3 pieces only joints 1 and 2 pass. For joint 2 there is no following
    // piece, so the next anchor is the p3 of the last piece.
    const int n = int(chain.size());
    if (n == 0)
        return false;
    if (closed ? n < 2 : (joint < 1 || joint > n - 1))
        return false;
    const int k = closed ? wrapIndex(joint, n) : joint;
    const int after = nextPiece(k, n, closed);
    previous = chain[std::size_t(previousPiece(k, n, closed))].p0;
    here = chain[std::size_t(k)].p0;
    next = after >= 0 ? chain[std::size_t(after)].p0 : chain.back().p3;
    return true;
}

// Unlike jointNeighbours this also accepts joint n of an open chain, which has no piece of its
// own. The chain must not be empty.
QPointF jointPoint(const ThickCubicChain& chain, int joint) {
    return std::size_t(joint) < chain.size() ? chain[std::size_t(joint)].p0 : chain.back().p3;
}

// Anchor removal is refused while the stroke edit guard is active. sculptSmoothChain does not make
// this test itself, so under the guard it still moves points but keeps the anchor count.
bool preconditionsHold(const ThickCubicChain& chain, double radius, double strength) {
    return !chain.empty() && radius > 1e-6 && strength > 1e-6 && !strokeEditGuardActive();
}

// Removes candidates in descending order under the open-range and closed-minimum rules.
bool removeCandidates(ThickCubicChain& chain, bool closed, std::vector<int> candidates, int limit,
                      bool spaced) {
    // Highest joint first: taking out a joint shifts only the numbers above it, so the candidates
    // still to come stay valid.
    std::sort(candidates.rbegin(), candidates.rend());
    int removed = 0;
    // Starts at -2 so that no real joint counts as the neighbour of a removal before the first one
    // happens.
    int lastRemoved = -2;
    for (int joint : candidates) {
        if (removed >= limit)
            break;
        // With spacing, candidates 5, 4 and 3 lose 5 and 3. Joint 4 stays because it was judged
        // against a neighbour that is now gone.
        if (spaced && joint == lastRemoved - 1)
            continue;
        const int n = int(chain.size());
        // The size is read again for each candidate because it falls with each removal. A closed
        // chain stops shrinking at 3 pieces.
        if (closed ? n < 4 : (joint < 1 || joint > n - 1))
            continue;
        // Only a removal that succeeds counts toward the limit and blocks the joint below it.
        if (removeChainAnchor(chain, joint, closed)) {
            ++removed;
            lastRemoved = joint;
        }
    }
    return removed > 0;
}

} // namespace

// Closes gaps between neighbouring pieces by moving both ends to their midpoint: ends at x 10 and
// 12 meet at 11. Where the ends already agree nothing changes. Handles are not shifted along with
// the anchor.
void rejoinChain(ThickCubicChain& chain, bool closed) {
    const std::size_t n = chain.size();
    for (std::size_t k = 1; k < n; ++k) {
        const QPointF mean = (chain[k - 1].p3 + chain[k].p0) / 2.0;
        chain[k - 1].p3 = mean;
        chain[k].p0 = mean;
    }
    // The seam of a closed chain joins the last piece to the first. A lone closed piece is left as
    // it is.
    if (closed && n > 1) {
        const QPointF mean = (chain.back().p3 + chain.front().p0) / 2.0;
        chain.back().p3 = mean;
        chain.front().p0 = mean;
    }
}

void realignTouchedJoints(ThickCubicChain& chain, bool closed, const std::set<int>& touched,
                          int neighbourCount, bool autoSmooth) {
    const int n = int(chain.size());
    if (n == 0)
        return;
    // Being a set, it handles each joint once even when the surroundings of several touched joints
    // overlap.
    std::set<int> widened;
    for (int g : touched) {
        if (closed) {
            // On a closed chain neighbours wrap round the seam: with 5 pieces, touched joint 0 and
            // 2 neighbours a side, all five joints are picked.
            const int base = wrapIndex(g, n);
            widened.insert(base);
            for (int i = 1; i <= neighbourCount; ++i) {
                widened.insert(wrapIndex(base - i, n));
                widened.insert(wrapIndex(base + i, n));
            }
        } else {
            widened.insert(g);
            for (int i = 1; i <= neighbourCount; ++i) {
                if (g - i >= 0)
                    widened.insert(g - i);
                if (g + i <= n)
                    widened.insert(g + i);
            }
        }
    }
    for (int f : widened) {
        // Open ends are filtered here, so callers may pass joint 0 or n in the touched set.
        if ((!closed && (f <= 0 || f >= n)) || isCornerJoint(chain, f, closed))
            continue;
        if (autoSmooth)
            autoSmoothJoint(chain, f, closed);
        else
            alignJointHandles(chain, f, closed);
    }
}

void clampHandleLengths(ThickCubicChain& chain, const std::set<int>& touched) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // Piece i lies between joints i and i + 1, and either one being touched is enough to clamp
        // both of its handles.
        if (!touched.count(int(i)) && !touched.count(int(i) + 1))
            continue;
        ThickCubic& piece = chain[i];
        const double chord = lengthOf(piece.p3 - piece.p0);
        // Without a usable chord there is no length to measure against, so the handles collapse
        // onto their anchors.
        if (chord <= 1e-6) {
            piece.cp1 = piece.p0;
            piece.cp2 = piece.p3;
            continue;
        }
        // A chord of 100 allows handles up to 66. One of length 90 is scaled by 66 / 90 and keeps
        // its direction.
        const double limit = std::max(0.66 * chord, 0.001);
        const auto clampHandle = [limit](const QPointF& anchor, QPointF& handle) {
            const double d = lengthOf(handle - anchor);
            if (d > limit && d > 1e-6)
                handle = anchor + (handle - anchor) * (limit / d);
        };
        clampHandle(piece.p0, piece.cp1);
        clampHandle(piece.p3, piece.cp2);
    }
}

// 1 means straight on, 0 a right angle and -1 a full reversal, judged from the anchors alone and
// not from the handles. Joints without two neighbours, or lying on top of one, also give 1 and so
// pass as straight in the removal tests.
double jointTurnCosine(const ThickCubicChain& chain, int joint, bool closed) {
    QPointF previous, here, next;
    if (!jointNeighbours(chain, joint, closed, previous, here, next))
        return 1.0;
    const QPointF in = here - previous;
    const QPointF out = next - here;
    const double a = lengthOf(in);
    const double b = lengthOf(out);
    if (a <= 1e-6 || b <= 1e-6)
        return 1.0;
    return (in.x() * out.x() + in.y() * out.y()) / (a * b);
}

double jointDeviation(const StrokeEditSpace& space, const ThickCubicChain& chain, int joint,
                      bool closed) {
    QPointF previous, here, next;
    if (!jointNeighbours(chain, joint, closed, previous, here, next))
        return 0.0;
    const QPointF a = space.drawingToWorld(previous);
    const QPointF j = space.drawingToWorld(here);
    const QPointF b = space.drawingToWorld(next);
    const QPointF ab = b - a;
    const double l = lengthOf(ab);
    // When both neighbours coincide there is no line to measure from, and the deviation counts as
    // 0.
    if (l <= 1e-6)
        return 0.0;
    // The cross product divided by the base length is the height over the base. With a at (0, 0),
    // b at (10, 0) and the joint at (4, 3) it is 30 / 10 = 3.
    return std::abs(ab.x() * (j - a).y() - ab.y() * (j - a).x()) / l;
}

double jointDeviation(const Figure& figure, int segmentId, const ThickCubicChain& chain, int joint,
                      bool closed) {
    return jointDeviation(strokeEditSpace(figure, segmentId), chain, joint, closed);
}

// Works joint by joint on the live chain and skips both ends of an open one. Handles are aligned
// only where smoothJoint reports success.
void sculptSmoothAnchorsInRadius(const Figure& figure, const DrawingStrokeEditTarget& target,
                                 ThickCubicChain& chain, bool closed, const QPointF& centre,
                                 double radius) {
    const int n = int(chain.size());
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    for (int joint = closed ? 0 : 1; joint <= n - 1; ++joint) {
        if (lengthOf(space.drawingToWorld(chain[std::size_t(joint)].p0) - centre) >= radius)
            continue;
        if (smoothJoint(chain, joint, closed, true))
            alignJointHandles(chain, joint, closed);
    }
}

namespace {

// The joints of the chain that `candidate` picks, removed under the limits;
// nothing for a chain too short to lose an anchor.
template <typename Candidate>
bool removeAnchorsWhere(const Figure& figure, const DrawingStrokeEditTarget& target,
                        ThickCubicChain& chain, bool closed, double radius, double strength,
                        int limit, bool spaced, Candidate&& candidate) {
    if (!preconditionsHold(chain, radius, strength))
        return false;
    const int n = int(chain.size());
    if (closed && n <= 3)
        return false;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    std::vector<int> candidates;
    // All candidates are judged on the chain before any removal. The predicates read that same
    // chain by reference, so removing inside this loop would change the later answers.
    for (int joint = closed ? 0 : 1; joint <= n - 1; ++joint)
        if (candidate(space, joint))
            candidates.push_back(joint);
    return removeCandidates(chain, closed, candidates, limit, spaced);
}

} // namespace

bool sculptRemoveRedundantAnchors(const Figure& figure, const DrawingStrokeEditTarget& target,
                                  ThickCubicChain& chain, bool closed, const QPointF& centre,
                                  double radius, double strength) {
    const auto redundant = [&](const StrokeEditSpace& space, int joint) {
        QPointF previous, here, next;
        if (!jointNeighbours(chain, joint, closed, previous, here, next))
            return false;
        const QPointF wp = space.drawingToWorld(previous);
        const QPointF wj = space.drawingToWorld(here);
        const QPointF wn = space.drawingToWorld(next);
        // The joint and both neighbours must lie under the brush, so removal never merges a span
        // that reaches an anchor outside it.
        if (lengthOf(wj - centre) >= radius || lengthOf(wp - centre) >= radius ||
            lengthOf(wn - centre) >= radius)
            return false;
        if (jointDeviation(space, chain, joint, closed) > std::max(strength * 0.5, 2.0))
            return false;
        const double nearest = std::min(lengthOf(wj - wp), lengthOf(wn - wj));
        // Crowded or nearly straight anchors qualify. A radius of 50 makes a gap below 11 crowded,
        // while a radius of 20 falls back to the minimum of 8. A cosine of 0.97 is a turn of about
        // 14 degrees.
        return nearest < std::max(radius * 0.22, 8.0) ||
               jointTurnCosine(chain, joint, closed) >= 0.97;
    };
    return removeAnchorsWhere(figure, target, chain, closed, radius, strength, 6, true, redundant);
}

bool sculptRemoveCollinearAnchors(const Figure& figure, const DrawingStrokeEditTarget& target,
                                  ThickCubicChain& chain, bool closed, const QPointF& centre,
                                  double radius, double strength) {
    const auto collinear = [&](const StrokeEditSpace& space, int joint) {
        // Stricter than the redundancy test: corners are refused and the turn may be at most about
        // 7 degrees. Only the joint itself has to be under the brush.
        return !isCornerJoint(chain, joint, closed) &&
               lengthOf(space.drawingToWorld(chain[std::size_t(joint)].p0) - centre) < radius &&
               jointTurnCosine(chain, joint, closed) >= 0.993 &&
               jointDeviation(space, chain, joint, closed) <= std::max(strength * 0.35, 1.5);
    };
    return removeAnchorsWhere(figure, target, chain, closed, radius, strength, 2, false, collinear);
}

bool sculptSmoothChain(const Figure& figure, const DrawingStrokeEditTarget& target,
                       ThickCubicChain& chain, bool closed, const QPointF& centre, double radius,
                       double strength) {
    if (chain.empty() || radius <= 1e-6 || strength <= 1e-6)
        return false;
    const int n = int(chain.size());
    const int jointCount = closed ? n : n + 1;
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    const auto world = [&space](const QPointF& p) { return space.drawingToWorld(p); };

    // The cheap anchor distances come first. The nearest point on each piece is searched only when
    // no anchor is in reach, which catches a brush over the middle of a long piece.
    bool near = false;
    for (int k = 0; k < jointCount && !near; ++k)
        near = lengthOf(world(jointPoint(chain, k)) - centre) < radius;
    for (int i = 0; i < n && !near; ++i)
        near =
            nearestPointOnPiece(space, chain[std::size_t(i)], centre).distanceSq <= radius * radius;
    if (!near)
        return false;

    // Anchor relaxation, all from the unchanged chain.
    std::set<int> touched;
    // New positions are gathered here and written back afterwards, so each anchor is averaged with
    // its neighbours' old positions and the result does not depend on the joint order.
    std::vector<QPointF> moved(static_cast<std::size_t>(jointCount));
    std::vector<bool> marked(std::size_t(jointCount), false);
    for (int e = closed ? 0 : 1; e <= n - 1; ++e) {
        QPointF previous, here, next;
        if (!jointNeighbours(chain, e, closed, previous, here, next))
            continue;
        const QPointF w = world(here);
        const double h = lengthOf(w - centre);
        if (h >= radius)
            continue;
        const QPointF mid = (world(previous) + world(next)) / 2.0;
        // At the brush centre, where the falloff is 1, strength 2 gives a weight of 0.52, moving
        // the anchor 52% of the way to its neighbours' midpoint. The cap of 0.88 keeps it from
        // reaching or passing that midpoint.
        const double weight = std::clamp(sculptFalloff(h, radius) * strength * 0.26, 0.0, 0.88);
        moved[std::size_t(e)] = here + drawingDeltaForWorldDelta(space, here, (mid - w) * weight);
        marked[std::size_t(e)] = true;
        touched.insert(e);
    }
    for (int e = 0; e < n; ++e) {
        if (!marked[std::size_t(e)])
            continue;
        // Both copies of the anchor are written, the start of this piece and the end of the one
        // before, or the pieces would come apart.
        chain[std::size_t(e)].p0 = moved[std::size_t(e)];
        const int previous = pieceBeforeJoint(e, n, closed);
        if (previous >= 0)
            chain[std::size_t(previous)].p3 = moved[std::size_t(e)];
    }

    bool changed = false;
    const bool fillOnly = isFillOnlyChain(figure, target);
    if (fillOnly) {
        if (sculptRemoveRedundantAnchors(figure, target, chain, closed, centre, radius, strength)) {
            rejoinChain(chain, closed);
            changed = true;
        }
        sculptSmoothAnchorsInRadius(figure, target, chain, closed, centre, radius);
        // The removal above may have shortened the chain, so n can be too large here.
        const int m = int(chain.size());
        for (int joint = closed ? 0 : 1; joint <= m - 1; ++joint) {
            if (lengthOf(world(chain[std::size_t(joint)].p0) - centre) < radius) {
                touched.insert(joint);
                changed = true;
            }
        }
        rejoinChain(chain, closed);
    } else {
        for (int i = 0; i < n; ++i) {
            ThickCubic& piece = chain[std::size_t(i)];
            if (nearestPointOnPiece(space, piece, centre).distanceSq > radius * radius)
                continue;
            const auto relax = [&](QPointF& handle, const QPointF& a, const QPointF& b) {
                const QPointF w = world(handle);
                const double g = lengthOf(w - centre);
                if (g >= radius)
                    return;
                const double weight =
                    std::clamp(strength * sculptFalloff(g, radius) * 0.26, 0.0, 0.82);
                const QPointF mid = (world(a) + world(b)) / 2.0;
                handle += drawingDeltaForWorldDelta(space, handle, (mid - w) * weight);
            };
            // The second call already sees the cp1 moved by the first, so the order of the two
            // affects the result.
            relax(piece.cp1, piece.p0, piece.cp2);
            relax(piece.cp2, piece.p3, piece.cp1);
            touched.insert(i);
            touched.insert(i + 1);
            changed = true;
        }
        rejoinChain(chain, closed);
        // The second pass works on the result of the first over a narrower range. With touched
        // joints 3 and 4 in the middle of a long open chain, the first covers 1 to 6 and the
        // second 2 to 5.
        realignTouchedJoints(chain, closed, touched, 2, true);
        realignTouchedJoints(chain, closed, touched, 1, true);
    }
    const bool collinear =
        sculptRemoveCollinearAnchors(figure, target, chain, closed, centre, radius, strength);
    if (!changed && !collinear)
        return false;
    rejoinChain(chain, closed);
    // Removal gave some joints new neighbours, so fill-only chains have their handles derived
    // again from the final anchors.
    if (fillOnly)
        sculptSmoothAnchorsInRadius(figure, target, chain, closed, centre, radius);
    return true;
}
