/*
 * Builds a closed fill path by walking the listed members once, carrying a little state from one
 * member to the next. A curved segment may come before or after its parent in the list, so its
 * curve is drawn at once when the parent was just visited, or held as pending when the parent
 * comes next. A curve that joins the two ends of the list is set aside and drawn last. OutlineWalk
 * owns the path and turns ids into positions and curves, while the loop chooses the kind of edge.
 */
#include "geometry/FigureOutline.h"

#include "geometry/LimbPath.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <optional>

namespace {

// The bent or bowed line of a curved segment between its parent's end and its own.
struct LimbCurve {
    bool arc = false;
    BendyArc bend;
    QPointF control;
};

class OutlineWalk {
public:
    OutlineWalk(const Figure& figure, const Utilities& utilities)
        : m_figure(figure)
        , m_utilities(utilities) {
        // Winding fill keeps areas covered twice in the same direction filled; Qt's default
        // odd-even rule would turn them into holes.
        path.setFillRule(Qt::WindingFill);
    }

    bool names(int id) const { return id == -1 || m_figure.segmentIndex(id) >= 0; }
    // The id must name a segment, because a negative index would wrap to a huge vector index.
    // Callers check with names() or test the index first.
    const Segment& segment(int id) const {
        return m_figure.segments[std::size_t(m_figure.segmentIndex(id))];
    }
    QPointF position(int id) const {
        return id == -1 || m_figure.segmentIndex(id) < 0
                   ? m_figure.location
                   : m_utilities.segmentPosition(m_figure, segment(id));
    }
    LimbCurve curveOf(const Segment& r) const {
        LimbCurve curve;
        curve.arc = r.bendy;
        if (r.bendy)
            curve.bend = m_utilities.bendyArc(m_figure, r);
        else
            curve.control = limbBowControl(m_figure, r, position(r.parent), position(r.id));
        return curve;
    }
    void arc(const LimbCurve& curve) {
        path.arcTo(QRectF(curve.bend.x, curve.bend.y, curve.bend.width, curve.bend.height),
                   curve.bend.startAngle, curve.bend.sweep);
    }
    // A pending curve of the child `from`, drawn up to `to`, its parent.
    void drawPending(const LimbCurve& curve, int from, int to) {
        if (curve.arc) {
            path.lineTo(position(from));
            arc(curve);
            path.lineTo(position(to));
        } else {
            path.quadTo(curve.control, position(to));
        }
    }

    // The edge from one member to the next: along the chain spine between a
    // rubber limb part and its parent, else straight.
    void edge(int from, int to) {
        if (!appendRubberLinkPath(m_figure, path, from, to))
            path.lineTo(position(to));
    }

    QPainterPath path;

private:
    const Figure& m_figure;
    const Utilities& m_utilities;
};

} // namespace

QPainterPath figureOutlinePath(const Figure& figure, const std::vector<int>& memberIds,
                               const Utilities& utilities) {
    OutlineWalk walk(figure, utilities);
    if (memberIds.empty())
        return walk.path;
    bool first = true;
    int firstId = -2;
    int previous = -2;
    int previousParent = -2;
    // The member drawn last, the origin included (-2 before any).
    int lastMember = -2;
    QPointF closingTarget;
    std::optional<LimbCurve> pending;
    std::optional<LimbCurve> closing;
    const std::size_t count = memberIds.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int id = memberIds[i];
        if (!walk.names(id))
            continue;
        if (id == -1) {
            if (first) {
                walk.path.moveTo(figure.location);
                first = false;
                firstId = -1;
            } else if (pending && previousParent == -1) {
                walk.drawPending(*pending, previous, -1);
            } else {
                walk.edge(lastMember, -1);
            }
            pending.reset();
            // The origin has no curve of its own, so the curve state goes back to -2, while
            // lastMember keeps -1 as the start of the next edge.
            previous = previousParent = -2;
            lastMember = -1;
            continue;
        }
        const Segment& r = walk.segment(id);
        const int parent = r.parent;
        const std::optional<int> next =
            i + 1 < count ? std::optional(memberIds[i + 1]) : std::nullopt;
        const bool curved = r.curve != 0.0;
        // In the list 4, 2, 7 with curved segment 4 hanging on 2, next equals the parent at 4, so
        // the curve waits until 2 is reached. In 2, 4, 7 previous equals the parent at 4 and the
        // curve is drawn right away.
        const bool linked = curved && (parent == previous || next == parent);
        const bool closes = curved && ((i + 1 == count && parent == memberIds.front()) ||
                                       (i == 0 && parent == memberIds.back()));
        if (closes)
            closing = walk.curveOf(r);
        if (first) {
            walk.path.moveTo(walk.position(id));
            first = false;
            firstId = id;
            // A bendy first member whose parent is last in the list closes with an arc begun at
            // that parent; otherwise the target is the first member's own end.
            closingTarget = walk.position(closes && r.bendy ? parent : id);
            if (linked)
                pending = walk.curveOf(r);
        } else if (pending) {
            walk.drawPending(*pending, previous, id);
            pending.reset();
        } else if (linked && parent == previous) {
            const LimbCurve curve = walk.curveOf(r);
            if (curve.arc)
                walk.arc(curve);
            else
                walk.path.quadTo(curve.control, walk.position(id));
        } else {
            walk.edge(lastMember, id);
            if (linked && next == parent) {
                walk.path.lineTo(walk.position(id));
                pending = walk.curveOf(r);
            }
        }
        previous = lastMember = id;
        previousParent = parent;
    }
    if (first)
        return walk.path;
    // Two members share a single link, so the curve set aside is used only from three listed ids
    // on; a shorter list closes with a plain edge.
    if (closing && count >= 3) {
        if (closing->arc) {
            walk.path.moveTo(closingTarget);
            walk.arc(*closing);
        } else {
            walk.path.quadTo(closing->control, closingTarget);
        }
    } else if (firstId != -2) {
        walk.edge(lastMember, firstId);
    }
    walk.path.closeSubpath();
    return walk.path;
}
