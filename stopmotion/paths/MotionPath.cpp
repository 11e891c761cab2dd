/*
 * Edits the points of a motion path and derives its drawable outline and step marks from them. The
 * first resizeByHandle call of a drag takes a snapshot, and later calls work against it until
 * finishResize or clearDrag ends the drag. Moving or resizing changes points and rawPoints but not
 * the derived data, so rebuildGeometry has to run afterwards. It builds the outline by type, then
 * places the marks along it, or along the recorded samples of a free path, at distances read from
 * the timing curve.
 */
#include "stopmotion/paths/MotionPath.h"

#include "core/frames/Interpolation.h"
#include "core/frames/SpeedCurves.h"

#include <algorithm>
#include <cmath>

namespace {

// QPainterPath accepts fractions from 0 to 1 and gives no useful point outside them.
QPointF atPercent(const QPainterPath& guide, double t) {
    return guide.pointAtPercent(std::clamp(t, 0.0, 1.0));
}

MotionPathStepMark markAt(const QPainterPath& guide, double t) {
    // Timing curves that leave 0..1000 put their marks at the path's ends.
    t = std::clamp(t, 0.0, 1.0);
    // The angle, in degrees, is that of the chord from 5 percent before to 5 percent after the
    // mark. At the path's ends the chord covers one side only.
    const QPointF a = atPercent(guide, std::max(0.0, t - 0.05));
    const QPointF b = atPercent(guide, std::min(1.0, t + 0.05));
    return {atPercent(guide, t), std::atan2(b.y() - a.y(), b.x() - a.x()) * 57.2957795};
}

} // namespace

// Finds y for a given x by halving the curve parameter's interval, which relies on x rising along
// the segment. The interval limit ends the loop after at most 15 passes, even if x lies outside
// the segment; the result is then close to the nearer end.
double evaluateTimingSegment(const TimingSegment& segment, double x) {
    const auto& [s, c1, c2, e] = segment;
    double lo = 0.0, hi = 1.0;
    for (;;) {
        const double m = (lo + hi) / 2.0;
        const double u = 1.0 - m;
        const double X =
            u * u * u * s.x() + 3 * m * u * (u * c1.x() + m * c2.x()) + m * m * m * e.x();
        if (std::abs(x - X) <= 0.001 || std::abs(lo - hi) <= 0.0001)
            return u * u * u * s.y() + 3 * m * u * (u * c1.y() + m * c2.y()) + m * m * m * e.y();
        (x < X ? hi : lo) = m;
    }
}

MotionPath::MotionPath()
    : interpPoints(timingCurveForPreset(Linear)) {}

// The state of a drag is not copied, so a copy made during a resize starts without one. A new
// field has to be added both here and in operator=.
MotionPath::MotionPath(const MotionPath& other)
    : type(other.type)
    , color(other.color)
    , stepCount(other.stepCount)
    , text(other.text)
    , width(other.width)
    , currentStep(other.currentStep)
    , interpPoints(other.interpPoints)
    , outline(other.outline)
    , stepMarks(other.stepMarks)
    , rawPoints(other.rawPoints)
    , points(other.points) {}

MotionPath& MotionPath::operator=(const MotionPath& other) {
    type = other.type;
    color = other.color;
    stepCount = other.stepCount;
    text = other.text;
    width = other.width;
    currentStep = other.currentStep;
    interpPoints = other.interpPoints;
    outline = other.outline;
    stepMarks = other.stepMarks;
    rawPoints = other.rawPoints;
    points = other.points;
    clearDrag();
    return *this;
}

// The outline and step marks keep their old place until rebuildGeometry runs.
void MotionPath::translate(const QPointF& offset) {
    for (QPointF& p : points)
        p += offset;
    for (QPointF& p : rawPoints)
        p += offset;
}

void MotionPath::resizeByHandle(bool top, bool bottom, bool left, bool right, const QPointF& point,
                                bool keepAspect) {
    // An empty snapshot marks the first move of a drag.
    if (m_dragPointsSnapshot.isEmpty()) {
        m_dragPointsSnapshot = points;
        m_dragRawPointsSnapshot = rawPoints;
    }
    if (type == FreeMotionPath)
        return resizeFreePath(top, bottom, left, right, point);
    if (points.size() < 2)
        return;
    QPointF& p0 = points[0];
    QPointF& p1 = points[1];
    if (type == LineMotionPath) {
        m_dragAspect = 0.0;
        // Records which point is on the left, right, top and bottom when the drag starts, so a
        // side keeps its point even after the ends cross. For (10, 50) and (40, 20) this gives 0,
        // 1, 1, 0.
        if (m_lineEdgePoint[0] == -1)
            m_lineEdgePoint = {p1.x() <= p0.x() ? 1 : 0, p0.x() <= p1.x() ? 1 : 0,
                               p1.y() <= p0.y() ? 1 : 0, p0.y() <= p1.y() ? 1 : 0};
        const auto end = [this](int side) -> QPointF& {
            return points[m_lineEdgePoint[std::size_t(side)]];
        };
        if (top)
            end(2).setY(point.y());
        if (bottom)
            end(3).setY(point.y());
        if (left)
            end(0).setX(point.x());
        if (right)
            end(1).setX(point.x());
        return;
    }
    // Ellipse and rectangle: the height kept follows the width of the
    // previous move; the release repeats the last move, so they agree.
    const double w = p1.x() - p0.x();
    if (m_dragAspect == -1.0)
        m_dragAspect = w / (p1.y() - p0.y());
    // A box without height gives an infinite ratio and one without width gives 0; both are resized
    // freely. The ratio applies at corners, not when a single side is dragged.
    const bool aspect = keepAspect && std::isfinite(m_dragAspect) && m_dragAspect != 0.0;
    const bool horizontal = left || right;
    if (top && horizontal) {
        (left ? p0 : p1).setX(point.x());
        p0.setY(aspect ? m_dragPointsSnapshot[1].y() - w / m_dragAspect : point.y());
    } else if (bottom && horizontal) {
        (left ? p0 : p1).setX(point.x());
        // With points (0, 0) and (200, 100) the ratio is 2. Dragging the corner to x = 300 first
        // gives y = 100 from the old width, and repeating the move gives 150.
        p1.setY(aspect ? m_dragPointsSnapshot[0].y() + w / m_dragAspect : point.y());
    } else {
        if (top)
            p0.setY(point.y());
        if (bottom)
            p1.setY(point.y());
        if (left)
            p0.setX(point.x());
        if (right)
            p1.setX(point.x());
    }
}

// Computes each position from the snapshot, so rounding does not build up over many moves. The box
// is measured once from the recorded samples and then scales the control points too, which keeps
// the two lists together.
void MotionPath::resizeFreePath(bool top, bool bottom, bool left, bool right,
                                const QPointF& point) {
    // Without samples there is no box to scale by.
    if (rawPoints.empty() || m_dragRawPointsSnapshot.size() != rawPoints.size() ||
        m_dragPointsSnapshot.size() != points.size())
        return;
    if (m_dragAspect == -1.0) {
        const auto [minX, maxX] =
            std::minmax_element(rawPoints.begin(), rawPoints.end(),
                                [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        const auto [minY, maxY] =
            std::minmax_element(rawPoints.begin(), rawPoints.end(),
                                [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        m_dragBounds = {minX->x(), maxX->x(), minY->y(), maxY->y()};
        m_dragAspect = 0.0; // the marker of a drag under way
    }
    const double minX = m_dragBounds[0], maxX = m_dragBounds[1];
    const double minY = m_dragBounds[2], maxY = m_dragBounds[3];
    const double W = maxX - minX;
    const double H = maxY - minY;
    // Each side scales the coordinates between the fixed opposite side and
    // the pointer; a flat box cannot scale along its flat axis.
    const auto scale = [&](auto coordinate, auto set, double fixed, double extent, bool below,
                           double target) {
        if (extent <= 0.0)
            return;
        const auto apply = [&](auto& current, const auto& snapshot) {
            for (std::size_t i = 0; i < std::size_t(current.size()); ++i) {
                const double v0 = coordinate(snapshot[i]);
                // Points on or beyond the fixed side are not moved. With a box from y = 100 to 300
                // and the top dragged to 200, a point at 100 goes to 200 and one at 200 goes to
                // 250. Dragging past the fixed side mirrors the points.
                if (below ? v0 < fixed : v0 > fixed)
                    set(current[i],
                        fixed + (v0 - fixed) / extent * (below ? fixed - target : target - fixed));
            }
        };
        apply(rawPoints, m_dragRawPointsSnapshot);
        apply(points, m_dragPointsSnapshot);
    };
    const auto y = [](const QPointF& p) { return p.y(); };
    const auto x = [](const QPointF& p) { return p.x(); };
    const auto setY = [](QPointF& p, double v) { p.setY(v); };
    const auto setX = [](QPointF& p, double v) { p.setX(v); };
    if (top)
        scale(y, setY, maxY, H, true, point.y());
    if (bottom)
        scale(y, setY, minY, H, false, point.y());
    if (left)
        scale(x, setX, maxX, W, true, point.x());
    if (right)
        scale(x, setX, minX, W, false, point.x());
}

void MotionPath::finishResize() {
    // A drag across the opposite side leaves the corners swapped, so they are sorted back to top
    // left and bottom right. A line keeps its order, because its marks run from the first point to
    // the second.
    if ((type == EllipseMotionPath || type == RectangleMotionPath) && points.size() >= 2) {
        const QPointF a = points[0];
        const QPointF b = points[1];
        points[0] = QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
        points[1] = QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    }
    clearDrag();
}

// These values mean that no drag is under way; resizeByHandle and resizeFreePath test for them.
void MotionPath::clearDrag() {
    m_lineEdgePoint = {-1, -1, -1, -1};
    m_dragPointsSnapshot.clear();
    m_dragRawPointsSnapshot.clear();
    m_dragAspect = -1.0;
}

void MotionPath::rebuildGeometry() {
    QPainterPath shape;
    if (type == FreeMotionPath) {
        // The curve starts at index 1, and each further segment takes two handles and a knot, so
        // five points make the first one. Index 0 is not drawn.
        if (points.size() >= 5) {
            shape.moveTo(points[1]);
            for (qsizetype i = 4; i < points.size(); i += 3)
                shape.cubicTo(points[i - 2], points[i - 1], points[i]);
        }
    } else if (points.size() >= 2) {
        const QRectF box(points[0], points[1]);
        if (type == LineMotionPath) {
            shape.moveTo(points[0]);
            shape.lineTo(points[1]);
        } else if (type == EllipseMotionPath) {
            shape.addEllipse(box);
        } else {
            shape.addRect(box);
        }
    }
    outline = shape;

    stepMarks.clear();
    const int steps = std::min(stepCount, maxMotionPathSteps);
    if (steps <= 0)
        return;
    if (!points.isEmpty() && interpPoints.size() >= 7) {
        QPainterPath raw;
        if (type == FreeMotionPath && !rawPoints.empty()) {
            raw.moveTo(rawPoints.front());
            for (std::size_t i = 1; i < rawPoints.size(); ++i)
                raw.lineTo(rawPoints[i]);
        }
        // Marks on a free path follow the samples, so their spacing comes from the recorded line
        // and not the smoothed one. A single sample still counts as empty in Qt, and the outline
        // is used instead.
        const QPainterPath& guide = raw.isEmpty() ? outline : raw;
        // The timing curve's first real segment runs from index 3 to 6, after the lead-in, hence
        // the minimum of seven points.
        qsizetype end = 6;
        const int n = steps > 1 ? steps - 1 : 1;
        for (int i = 0; i <= steps; ++i) {
            double d = 0.0;
            if (i == steps) {
                d = 1000.0;
            } else if (i > 0) {
                // Produces steps + 1 marks. For 5 steps, n is 4 and x takes 0, 250, 500, 750 and
                // 1000, followed by a final mark fixed at the path's end.
                const double x = std::round(std::min(1.0, double(i) / n) * 1000.0);
                if (x > interpPoints[end].x() && end + 3 < interpPoints.size())
                    end += 3;
                d = evaluateTimingSegment({interpPoints[end - 3], interpPoints[end - 2],
                                           interpPoints[end - 1], interpPoints[end]},
                                          x);
            }
            if (!guide.isEmpty())
                stepMarks.push_back(markAt(guide, d / 1000.0));
        }
        return;
    }
    if (outline.isEmpty())
        return;
    // Without a usable timing curve the marks are spread evenly over the outline.
    for (int i = 0; i <= steps; ++i)
        stepMarks.push_back(markAt(outline, double(i) / steps));
}

void rebuildMotionPathGeometry(std::vector<MotionPath>& paths) {
    for (MotionPath& path : paths)
        path.rebuildGeometry();
}
