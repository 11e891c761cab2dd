// What lies under a scene point: handles, limb bodies, text and polyfills.
#include "geometry/Utilities.h"

#include "geometry/FigureOutline.h"
#include "geometry/LimbPath.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/TextFigureFont.h"
#include "geometry/UtilitiesHost.h"
#include "model/Frame.h"
#include "model/ToolId.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// Reach of a segment end in view units. Its users pass it through scaledByView before comparing,
// so the reach on the canvas follows the view's conversion.
constexpr double handleRadius = 12.0;
constexpr double originRadius = 10.0;

// Sum of the two offsets rather than the straight-line distance, so a reach is a diamond: with
// reach 12, an offset of (8, 8) measures 16 and misses, while (11, 0) hits. The body tests below
// use squared distances, so the two measures must not be compared with each other.
double handleDistance(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

// With these tools the ends of static segments can be picked by pickAt and pickInFigure. Body,
// middle dot and ratio handle picks let static segments through for Edit alone.
bool isHandleTool(int tool) {
    return tool == ToolId::Edit || tool == ToolId::Line || tool == ToolId::Circle ||
           tool == ToolId::Fill || tool == ToolId::Pencil;
}

// A bend this close to a full turn puts the end on top of the start.
bool nearlyFullTurn(const Segment& segment) {
    // The comparison is strict, so a curve of exactly 355 still offers its end. A curve without
    // bendy does not count, however large.
    return segment.bendy && (segment.curve < -355.0 || segment.curve > 355.0);
}

// How a segment's body meets a point: not at all, or by the measure its kind
// of test gives (squared distances; 0 for a curved limb).
struct BodyHit {
    // Circle measures to the ellipse's centre, Straight to the nearest point of the limb's centre
    // line. Both are squared canvas distances that do not pass through scaledByView, so a limit of
    // 144 means 12 canvas units at whatever zoom.
    enum Kind { Miss, Circle, Curved, Straight } kind = Miss;
    double measure = 0.0;
};

BodyHit bodyHit(const Utilities& utilities, const Figure& figure, const Segment& segment,
                QPointF p) {
    // The end here is the unbent one, base plus scaled vector. The curved branch works out its own
    // geometry instead.
    const QPointF s = segmentBasePoint(figure, segment, &utilities);
    const QPointF e = s + QPointF(segment.dx, segment.dy) * figure.scale;
    const double length = Utilities::distance(s, e);
    if (segment.type == Segment::Ellipse) {
        const QPointF c = (s + e) / 2;
        // Half the stroke is added so the outline counts as body: length 100 and thickness 10,
        // with both figure factors at 1, give a radius of 55.
        const double r = length / 2 + segment.thickness * figure.thickness * figure.scale / 2;
        QPointF q = p;
        // Turns the point about the centre into the ellipse's own axes, where the line from start
        // to end is vertical and the ratio acts on the width. If that line lies along x, a point
        // offset by (5, 0) from the centre becomes (0, 5). At ratio 1 the shape is a circle and
        // needs no turn.
        if (segment.ratio != 1.0) {
            const double t = std::atan2(s.y() - e.y(), s.x() - e.x()) - 1.57079633;
            const QPointF d = p - c;
            q = c + QPointF(d.x() * std::cos(t) + d.y() * std::sin(t),
                            d.y() * std::cos(t) - d.x() * std::sin(t));
        }
        const double rx = r * segment.ratio;
        // Written as negated comparisons so that NaN is turned away along with zero. The divisions
        // below need both radii to be non-zero.
        if (!(std::abs(rx) > 0.0) || !(r > 0.0))
            return {};
        const double u = (q.x() - c.x()) / rx, v = (q.y() - c.y()) / r;
        if (u * u + v * v > 1.0)
            return {};
        // Measuring from the centre lets the caller choose between overlapping ellipses: the one
        // whose centre is nearer wins.
        const QPointF d = p - c;
        return {BodyHit::Circle, d.x() * d.x() + d.y() * d.y()};
    }
    if (segment.curve != 0.0) {
        QPainterPath path(s);
        if (segment.bendy) {
            const BendyArc arc = utilities.bendyArc(figure, segment);
            path.arcTo(QRectF(arc.x, arc.y, arc.width, arc.height), arc.startAngle, arc.sweep);
        } else {
            const QPointF end = utilities.segmentPosition(figure, segment);
            path.quadTo(limbBowControl(figure, segment, s, end), end);
        }
        // Tests a 10 by 10 canvas square around the point. QPainterPath treats an open path as an
        // area here, so a point between the bow and its chord hits as well.
        if (!path.intersects(QRectF(p - QPointF(5, 5), QSizeF(10, 10))))
            return {};
        return {BodyHit::Curved, 0.0};
    }
    // A limb of zero length has no direction to project on and would divide by zero, so its end
    // serves as the nearest point.
    QPointF nearest = e;
    if (length > 0.0) {
        const QPointF d = e - s;
        // The clamp keeps the nearest point on the limb. From (0, 0) to (10, 0), the point (14, 3)
        // gives 1.4, clamped to 1, so the nearest point is (10, 0) and the measure 16 + 9 = 25.
        const double t =
            std::clamp(((p - s).x() * d.x() + (p - s).y() * d.y()) / (length * length), 0.0, 1.0);
        nearest = s + d * t;
    }
    const QPointF d = p - nearest;
    return {BodyHit::Straight, d.x() * d.x() + d.y() * d.y()};
}

} // namespace

// Without a host there is no view to convert by, and the length is used as it is.
double Utilities::scaledByView(double length) const {
    return m_host ? m_host->viewToCanvasLength(length) : length;
}

// Clears the host's selected segment before looking, so a pick that finds nothing clears it too.
// Figures are walked from the last in the frame to the first, and the strict comparison leaves a
// tie with the one met first.
PickResult Utilities::pickAt(QPointF point) {
    if (m_host)
        m_host->setSelectedSegmentId(-1);
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    const bool handleTool = isHandleTool(m_host->activeTool());
    const double reach = scaledByView(handleRadius);
    const double originReach = scaledByView(originRadius);
    PickResult pick;
    for (auto figure = frame->figures.rbegin(); figure != frame->figures.rend(); ++figure) {
        for (const Segment& segment : figure->segments) {
            if (segment.polyfillPlaceholder || (segment.isStatic && !handleTool) ||
                nearlyFullTurn(segment))
                continue;
            const double d = handleDistance(point, segmentPosition(*figure, segment));
            if (d < reach && d < pick.distance)
                pick = {.figureId = figure->id, .segmentId = segment.id, .distance = d};
        }
    }
    // pick.distance carries over from the pass above, so an origin replaces a segment end by being
    // strictly nearer, not merely by being in reach.
    for (auto figure = frame->figures.rbegin(); figure != frame->figures.rend(); ++figure) {
        // The origin of an attached figure lies on a handle of the figure it hangs from and would
        // compete with it. pickFigureOrigin is the way to reach such origins.
        if (figure->attachedFigure != -1)
            continue;
        const double d = handleDistance(point, figure->location);
        if (d < originReach && d < pick.distance)
            pick = {.figureId = figure->id, .segmentId = -1, .distance = d};
    }
    return pick;
}

PickResult Utilities::pickInFigure(QPointF point, const Figure& figure) const {
    const bool handleTool = m_host && isHandleTool(m_host->activeTool());
    PickResult pick;
    // Set before anything is tested, so the result names the figure even when nothing is in reach;
    // figureId alone does not tell a hit from a miss. Unlike pickAt, this leaves the host's
    // selection alone and accepts the origin of an attached figure.
    pick.figureId = figure.id;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder || (segment.isStatic && !handleTool) ||
            nearlyFullTurn(segment))
            continue;
        const double d = handleDistance(point, segmentPosition(figure, segment));
        if (d < scaledByView(handleRadius) && d < pick.distance) {
            pick.segmentId = segment.id;
            pick.distance = d;
        }
    }
    const double d = handleDistance(point, figure.location);
    if (d < scaledByView(originRadius) && d < pick.distance) {
        // An end farther away may already be recorded, so the segment id has to go back to -1 to
        // mean the origin.
        pick.segmentId = -1;
        pick.distance = d;
    }
    return pick;
}

PickResult Utilities::pickFigureOrigin(QPointF point) {
    if (m_host)
        m_host->setSelectedSegmentId(-1);
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    const double reach = scaledByView(originRadius);
    // Origins of attached figures sit on other figures' handles: they go first.
    for (const bool attached : {true, false}) {
        // A fresh pick for each round: an attached origin at distance 9 wins over a free one at
        // distance 1, because the first round with a hit returns.
        PickResult pick;
        for (const Figure& figure : frame->figures) {
            if ((figure.attachedFigure != -1) != attached)
                continue;
            const double d = handleDistance(point, figure.location);
            if (d < reach && d < pick.distance)
                pick = {.figureId = figure.id, .segmentId = -1, .distance = d};
        }
        if (pick.figureId != -1)
            return pick;
    }
    return {};
}

// Gives the figure and segment ids of the joint; a segment of -1 with a valid figure means its
// origin, and -1 for both means no target. Static segments are accepted with whatever tool is
// active.
std::pair<int, int> Utilities::pickAttachTarget(QPointF point, int excludedFigureId) const {
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {-1, -1};
    // Nor is the excluded figure, or one hanging from it: that would close a cycle.
    const std::vector<int> excluded = attachedFigureIds(*frame, excludedFigureId);
    const auto skipped = [&excluded](const Figure& figure) {
        return std::find(excluded.begin(), excluded.end(), figure.id) != excluded.end();
    };
    std::pair<int, int> target{-1, -1};
    double best = 1e9;
    for (auto figure = frame->figures.rbegin(); figure != frame->figures.rend(); ++figure) {
        if (skipped(*figure))
            continue;
        for (const Segment& segment : figure->segments) {
            // A placeholder is no joint to hang on.
            if (segment.polyfillPlaceholder || nearlyFullTurn(segment))
                continue;
            const double d = handleDistance(point, segmentPosition(*figure, segment));
            if (d < scaledByView(handleRadius) && d < best) {
                target = {figure->id, segment.id};
                best = d;
            }
        }
    }
    // An end in reach wins over an origin even if the origin is nearer, unlike in pickAt, where
    // the two compete by distance.
    if (target.first != -1)
        return target;
    for (auto figure = frame->figures.rbegin(); figure != frame->figures.rend(); ++figure) {
        if (skipped(*figure) || figure->attachedFigure >= 0)
            continue;
        const double d = handleDistance(point, figure->location);
        if (d < scaledByView(originRadius) && d < best) {
            target = {figure->id, -1};
            best = d;
        }
    }
    return target;
}

PickResult Utilities::pickNearestFigure(QPointF point) const {
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    const bool editing = m_host->activeTool() == ToolId::Edit;
    PickResult pick;
    // The square of 12, in canvas units. The distance handed back is squared for ellipses and
    // straight limbs, so it cannot be compared with that of the handle picks.
    double working = 144.0;
    bool taken = false;
    for (auto figure = frame->figures.rbegin(); figure != frame->figures.rend(); ++figure) {
        for (const Segment& segment : figure->segments) {
            if (segment.polyfillPlaceholder || (segment.isStatic && !editing))
                continue;
            const BodyHit hit = bodyHit(*this, *figure, segment, point);
            // A first ellipse hit is taken whatever its measure, since the point lies inside it:
            // 30 units from the centre gives 900, well over 144. A straight limb at 100 can then
            // still replace it. A curved hit sets the measure to 0, after which no later body can
            // win.
            const bool take = (hit.kind == BodyHit::Circle && (!taken || hit.measure < working)) ||
                              (hit.kind == BodyHit::Curved && (!taken || working > 0.0)) ||
                              (hit.kind == BodyHit::Straight && hit.measure < 144.0 &&
                               (!taken || hit.measure < working));
            if (!take)
                continue;
            taken = true;
            working = hit.measure;
            pick.figureId = figure->id;
            pick.segmentId = segment.id;
        }
    }
    pick.distance = taken ? working : 20000.0;
    return pick;
}

int Utilities::pickSegmentAt(QPointF point, const Figure& figure) const {
    const bool editing = m_host && m_host->activeTool() == ToolId::Edit;
    // Tighter than in pickNearestFigure: a straight limb must be within about 8.9 canvas units. An
    // ellipse that contains the point is again taken first regardless of the limit, and a measure
    // of 0 ends the contest.
    double limit = 80.0;
    bool taken = false;
    int picked = -1;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder || (segment.isStatic && !editing))
            continue;
        const BodyHit hit = bodyHit(*this, figure, segment, point);
        const bool take = (hit.kind == BodyHit::Circle && (!taken || hit.measure < limit)) ||
                          (hit.kind == BodyHit::Curved && limit > 0.0) ||
                          (hit.kind == BodyHit::Straight && hit.measure < limit);
        if (!take)
            continue;
        taken = true;
        limit = hit.measure;
        picked = segment.id;
    }
    return picked;
}

// Considers figures that have text and no segments. They are walked in frame order and the first
// one hit decides.
PickResult Utilities::pickTextFigureAt(QPointF point, bool skipSelected) const {
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    const QPoint p(int(point.x()), int(point.y()));
    for (const Figure& figure : frame->figures) {
        if (!figure.segments.empty() || figure.text().isEmpty())
            continue;
        // QFontMetrics gives the box relative to the start of the baseline, so the figure's
        // location is where the baseline begins, not the top left corner of the text.
        const QRect box = QFontMetrics(textFigureFont(figure))
                              .boundingRect(figure.text())
                              .translated(int(figure.location.x()), int(figure.location.y()));
        const bool hit = figure.rotation == 0.0 ? box.contains(p)
                                                : turnedTextBox(QRectF(box), figure.rotation)
                                                      .containsPoint(QPointF(p), Qt::OddEvenFill);
        if (!hit)
            continue;
        const std::vector<int>& selected = m_host->selectedFigureIds();
        PickResult pick;
        // A selected figure that is hit still ends the search, with an empty pick: text further on
        // in the frame is not tried in its place.
        if (!skipSelected ||
            std::find(selected.begin(), selected.end(), figure.id) == selected.end())
            pick.figureId = figure.id;
        return pick;
    }
    return {};
}

PickResult Utilities::pickMiddleDot(QPointF point) const {
    // Hidden dots take the same way out as a missing frame, so they cannot be picked.
    const Frame* frame = m_host && m_host->middleDotsShown() ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    const bool editing = m_host->activeTool() == ToolId::Edit;
    PickResult pick;
    for (const Figure& figure : frame->figures) {
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || (segment.isStatic && !editing) ||
                !offersBendDot(segment, m_host->activeTool()))
                continue;
            const QPointF s = segmentBasePoint(figure, segment, this);
            const QPointF e = segmentPosition(figure, segment);
            // The dot must match the shape: the chord's midpoint for a straight limb, so (20, 10)
            // between (0, 0) and (40, 20); a point on the arc for a bendy one; half the curve's
            // length for a bowed one.
            QPointF dot = (s + e) / 2;
            if (segment.curve != 0.0) {
                if (segment.bendy) {
                    dot = s + bendySegmentVector(figure, segment).second;
                } else {
                    QPainterPath curve(s);
                    curve.quadTo(limbBowControl(figure, segment, s, e), e);
                    dot = curve.pointAtPercent(0.5);
                }
            }
            const double d = handleDistance(point, dot);
            if (d < scaledByView(handleRadius) && d < pick.distance)
                pick = {.figureId = figure.id,
                        .segmentId = segment.id,
                        .distance = d,
                        .middleDot = true};
        }
    }
    return pick;
}

PickResult Utilities::pickRatioHandle(QPointF point) const {
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    const bool editing = m_host->activeTool() == ToolId::Edit;
    PickResult pick;
    double best = 200000.0;
    for (const Figure& figure : frame->figures) {
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || segment.type != Segment::Ellipse ||
                (segment.isStatic && !editing))
                continue;
            const QPointF s = segmentBasePoint(figure, segment, this);
            const QPointF e = segmentPosition(figure, segment);
            // The handles sit at the ends of the cross axis. Start and end 100 apart with a ratio
            // of 0.5 put them 25 to either side of the midpoint.
            const double half = distance(s, e) / 2 * segment.ratio;
            const double across = 1 / pointSlope(s, e);
            const QPointF handles[] = {pointAlongSlope(midpoint(s, e), across, half),
                                       pointAlongSlope(midpoint(s, e), across, -half)};
            for (int handle = 0; handle < 2; ++handle) {
                const double d = handleDistance(point, handles[handle]);
                if (d < scaledByView(handleRadius) && d < best) {
                    best = d;
                    pick = {.figureId = figure.id,
                            .segmentId = segment.id,
                            .distance = d,
                            .ratioHandle = handle + 1};
                }
            }
        }
    }
    return pick;
}

PickResult Utilities::pickPolyfill(QPointF point) const {
    const Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    if (!frame)
        return {};
    // A 4 by 4 canvas square around the point. Because the outline is tested as an area, a point
    // well inside the fill hits too.
    const QRectF square(point - QPointF(2, 2), QSizeF(4, 4));
    for (const Figure& figure : frame->figures) {
        // Later fills of a figure are tried first, while the figures themselves go in frame order.
        // The first hit is returned without comparing distances.
        for (auto fill = figure.polyfills.rbegin(); fill != figure.polyfills.rend(); ++fill) {
            if (figureOutlinePath(figure, fill->segmentIds, *this).intersects(square))
                return {.figureId = figure.id, .polyfillId = fill->id};
        }
    }
    return {};
}
