// Segment shapes (limbs along their centre lines, ellipses across them) and
// the spines of rubber chains and shaped segments.
#include "geometry/Utilities.h"

#include "geometry/LimbPath.h"
#include "geometry/PointMath.h"
#include "geometry/SegmentGeometry.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace PointMath;

namespace {

// Set while a segment's own spine is being built, so its shape skips the spine route.
thread_local bool buildingSpine = false;

// A quarter turn of the vector with its length kept: (1, 0) becomes (0, 1). The outlines use
// +normal for one side and -normal for the other.
QPointF normalOf(const QPointF& d) {
    return {-d.y(), d.x()};
}

// Finishes samples holding points and unit tangents: tangents and normals
// oriented like their predecessors, the arc-length parameters and the polyline.
void finishSpine(SpineSamples& samples) {
    // Expects one tangent per point, with normals and parameters still empty. Segments of length 3
    // and 1 give a total of 4 and the parameters 0, 0.75 and 1.
    double total = 0.0;
    std::vector<double> running;
    for (size_t i = 0; i < samples.points.size(); ++i) {
        if (i > 0) {
            total += lengthOf(samples.points[i] - samples.points[i - 1]);
            // The tangent is flipped in place, so the next point compares with the corrected one
            // and the orientation carries on along the whole spine. A sudden flip would swap the
            // two sides of an outline.
            QPointF& t = samples.tangents[i];
            const QPointF& pt = samples.tangents[i - 1];
            if (t.x() * pt.x() + t.y() * pt.y() < 0)
                t = -t;
        }
        QPointF n = normalOf(samples.tangents[i]);
        if (i > 0) {
            const QPointF& pn = samples.normals.back();
            if (n.x() * pn.x() + n.y() * pn.y() < 0)
                n = -n;
        }
        samples.normals.push_back(n);
        running.push_back(total);
    }
    // A spine of practically no length keeps its tiny running lengths as parameters instead of
    // dividing by zero.
    const double divisor = total <= 1e-6 ? 1.0 : total;
    for (double r : running)
        samples.parameters.push_back(r / divisor);
    if (!samples.points.empty()) {
        samples.polylinePath.moveTo(samples.points.front());
        for (size_t i = 1; i < samples.points.size(); ++i)
            samples.polylinePath.lineTo(samples.points[i]);
    }
}

// Outline of a tapered straight or bowed limb, with its cap style.
QPainterPath taperedLimbOutline(const Figure& figure, const Segment& segment, const QPointF& s,
                                const QPointF& e, const QPointF& middle, bool bowed) {
    // Half the drawn width, which the tapers then scale at start, middle and end. A combined
    // thickness of 4 at scale 1 gives 2; an end taper of 0.5 makes that end 1 to each side.
    const double h = figure.thickness * segment.thickness * figure.scale * 0.5;
    const double ws = h * segment.taperStart();
    const double we = h * segment.taperEnd();
    const double wm = h * segment.taperMiddle();
    // Coinciding points give a zero direction rather than NaN, and the outline then collapses onto
    // them.
    const QPointF chord = normalizedOrZero(e - s);
    // For a bowed limb the middle is the control point of a quadratic curve, so the curve leaves
    // the start towards it and arrives at the end from it. The caps must follow these directions,
    // not the chord.
    const QPointF us = bowed ? normalizedOrZero(middle - s) : chord;
    const QPointF ue = bowed ? normalizedOrZero(e - middle) : chord;
    const QPointF ns = normalOf(us), ne = normalOf(ue), nc = normalOf(chord);
    const QPointF sa = s + ws * ns, sb = s - ws * ns;
    const QPointF ea = e + we * ne, eb = e - we * ne;
    const QPointF ma = middle + wm * nc, mb = middle - wm * nc;
    const QPointF xe = e + we * ue, xs = s - ws * us;

    // The outline runs along the +normal side to the end, round the end cap, back along the other
    // side and round the start cap. Each piece begins where the previous one stopped, so the order
    // cannot be changed on its own.
    QPainterPath path(sa);
    path.quadTo(ma, ea);
    switch (segment.capStyle) {
    case Segment::SquareCap:
        path.quadTo(xe, eb);
        break;
    case Segment::RoundCap:
        // Two cubic pieces meet at xe, a full half-width beyond the end. Their handles are half
        // that width long and run along the limb at the sides and across it at the tip.
        path.cubicTo(ea + we / 2 * ue, xe + we / 2 * ne, xe);
        path.cubicTo(xe - we / 2 * ne, eb + we / 2 * ue, eb);
        break;
    default:
        path.lineTo(eb);
        break;
    }
    path.quadTo(mb, sb);
    switch (segment.capStyle) {
    case Segment::SquareCap:
        path.quadTo(xs, sa);
        break;
    case Segment::RoundCap:
        path.cubicTo(sb - ws / 2 * us, xs - ws / 2 * ns, xs);
        path.cubicTo(xs + ws / 2 * ns, sa - ws / 2 * us, sa);
        break;
    default:
        break;
    }
    path.closeSubpath();
    return path;
}

// Compares exactly, so a taper even slightly off 1 takes the outline route in limbSegmentPath.
bool tapersAllOne(const Segment& segment) {
    return segment.taperStart() == 1.0 && segment.taperMiddle() == 1.0 && segment.taperEnd() == 1.0;
}

} // namespace

// A limb may fill the spine cache on the way, which is why this is not const; the ellipse route
// touches no cache.
SegmentShape Utilities::segmentPath(const Figure& figure, const Segment& segment) {
    return segment.type == Segment::Line ? limbSegmentPath(figure, segment)
                                         : shapeSegmentPath(figure, segment);
}

// The ellipse is built around the origin and unrotated; center and rotationDegrees tell how to
// place it. Ends (0, 0) and (10, 0) with a ratio of 0.6 give radii of 5 and 3 around (5, 0).
SegmentShape Utilities::shapeSegmentPath(const Figure& figure, const Segment& segment) const {
    SegmentShape shape;
    const QPointF s = segmentBasePoint(figure, segment, this);
    const QPointF e = segmentPosition(figure, segment);
    const double rx = distance(s, e) / 2;
    const double ry = rx * segment.ratio;
    shape.start = s;
    shape.end = e;
    shape.center = midpoint(s, e);
    // The angle points from the end back to the start, so that example gives 180 degrees. The half
    // turn makes no difference to an ellipse, but it does to anything else that reads the value.
    shape.rotationDegrees = std::atan2(s.y() - e.y(), s.x() - e.x()) * 57.295779513;
    const double across = 1 / pointSlope(s, e);
    shape.midPoint = pointAlongSlope(shape.center, across, ry);
    shape.sidePoint = pointAlongSlope(shape.center, across, -ry);
    shape.path.addEllipse(QPointF(0, 0), rx, ry);
    return shape;
}

// Tries three routes in order: a rubber follower gets no path, a limb with a spine is built from
// its samples, and the rest from the centre line. An untapered limb returns that line itself as
// its path, with centerLine left empty; a tapered one returns a closed outline and the line beside
// it.
SegmentShape Utilities::limbSegmentPath(const Figure& figure, const Segment& segment) {
    SegmentShape shape;
    const QPointF s = segmentBasePoint(figure, segment, this);
    const QPointF e = segmentPosition(figure, segment);
    shape.start = s;
    shape.end = e;
    shape.midPoint = midpoint(s, e);
    // A rubber follower is drawn by the end segment of its chain.
    if (isRubberFollower(figure, segment)) {
        // The flag is set with an empty path, so the segment counts as handled by a spine although
        // it has nothing of its own to draw.
        shape.spine = true;
        return shape;
    }

    if (!buildingSpine) {
        if (const SpineCacheEntry* spine = segmentSpine(figure, segment);
            spine && spine->samples.points.size() >= 2) {
            const SpineSamples& samples = spine->samples;
            // The samples replace the end points found above, so start, middle and end agree with
            // the path that is returned.
            shape.start = samples.points.front();
            shape.end = samples.points.back();
            shape.midPoint = spinePointAt(samples, 0.5);
            shape.spine = true;
            if (segment.hasTaper()) {
                shape.path = taperedSpineOutline(samples, figure, segment);
                shape.centerLine = samples.polylinePath;
            } else {
                shape.path = samples.smoothPath;
            }
            return shape;
        }
    }

    const QPainterPath line = limbCentreLine(figure, segment, s, e, *this);
    const bool bowed = segment.curveGeometry != 2 && segment.curve != 0.0 && !segment.bendy;
    // The middle of the chord does not lie on a curved limb, so it is taken from the line itself.
    if (segment.curveGeometry == 2 || segment.curve != 0.0)
        shape.midPoint = line.pointAtPercent(0.5);
    // A bend carries the end away from the chord's end, so the end is read off the finished line.
    if (segment.curveGeometry != 2 && segment.curve != 0.0 && segment.bendy)
        shape.end = line.pointAtPercent(1.0);

    if (tapersAllOne(segment)) {
        shape.path = line;
        return shape;
    }
    shape.centerLine = line;
    // Bendy and Bezier limbs are outlined along their sampled centre line.
    if (segment.bendy || segment.curveGeometry == 2)
        shape.path = taperedSpineOutline(sampleSpinePath(line), figure, segment);
    else
        shape.path = taperedLimbOutline(
            figure, segment, s, e, bowed ? limbBowControl(figure, segment, s, e) : midpoint(s, e),
            bowed);
    return shape;
}

// Places 41 samples at equal distances along the path, which makes 40 steps: a path 80 long gets a
// point every 2 units. An empty path gives empty samples.
SpineSamples sampleSpinePath(const QPainterPath& path) {
    SpineSamples samples;
    if (path.isEmpty())
        return samples;
    constexpr int count = 41;
    const double length = path.length();
    for (int i = 0; i < count; ++i) {
        // Qt's percent does not grow evenly with length on curves, hence the conversion from
        // length. The clamp below absorbs rounding, as pointAtPercent accepts only 0 to 1.
        const double percent = length > 0 ? path.percentAtLength(length * i / (count - 1)) : 0.0;
        samples.points.push_back(path.pointAtPercent(std::clamp(percent, 0.0, 1.0)));
    }
    const auto& pts = samples.points;
    for (int j = 0; j < count; ++j) {
        // Inner points take the direction between their two neighbours, which smooths the tangent;
        // the end points have one neighbour each and use that single step.
        QPointF d;
        if (j == 0)
            d = pts[1] - pts[0];
        else if (j == count - 1)
            d = pts[size_t(j)] - pts[size_t(j) - 1];
        else
            d = pts[size_t(j) + 1] - pts[size_t(j) - 1];
        QPointF t = normalizedOrZero(d);
        // Coinciding neighbours leave no direction. The fallback keeps each tangent at unit
        // length, as the normals and widths built on it need.
        if (std::fabs(t.x()) <= 1e-12 && std::fabs(t.y()) <= 1e-12)
            t = QPointF(1, 0);
        samples.tangents.push_back(t);
    }
    finishSpine(samples);
    // The polyline exists only after finishSpine, so the copy has to follow it. Samples taken from
    // a path have no smoother curve than this one.
    samples.smoothPath = samples.polylinePath;
    return samples;
}

// Offsets each sample by its half-width along the normal and joins both sides into one closed
// outline. Fewer than two points, lists of unequal length or a half-width that is not positive,
// NaN included, give an empty path.
QPainterPath taperedSpineOutline(const SpineSamples& samples, const Figure& figure,
                                 const Segment& segment) {
    QPainterPath path;
    const size_t n = samples.points.size();
    const double h = figure.thickness * segment.thickness * figure.scale * 0.5;
    if (n < 2 || samples.tangents.size() != n || samples.normals.size() != n ||
        samples.parameters.size() != n || !(h > 0))
        return path;
    std::vector<QPointF> points = samples.points;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = h * taperProfileAt(segment, samples.parameters[i]);
    // A square cap lengthens the limb by its half-width at each end. The copied points are moved,
    // so the samples, which may belong to the cache, stay untouched.
    if (segment.capStyle == Segment::SquareCap) {
        points.front() -= w.front() * samples.tangents.front();
        points.back() += w.back() * samples.tangents.back();
    }
    // On tight bends the two sides can cross each other. Winding fill keeps such overlaps filled
    // where the odd-even rule could leave holes.
    path.setFillRule(Qt::WindingFill);
    path.moveTo(points[0] + w[0] * samples.normals[0]);
    for (size_t i = 1; i < n; ++i)
        path.lineTo(points[i] + w[i] * samples.normals[i]);
    const bool round = segment.capStyle == Segment::RoundCap;
    // Draws a half circle in 32 steps from one side of the point to the other. At step 16 it lies
    // a full half-width beyond the end, along the tangent for sign 1 and against it for sign -1.
    auto cap = [&](size_t i, double sign) {
        const QPointF& t = samples.tangents[i];
        const QPointF& nn = samples.normals[i];
        for (int j = 1; j <= 32; ++j) {
            const double a = j * std::numbers::pi / 32;
            path.lineTo(points[i] + sign * w[i] * (std::cos(a) * nn + std::sin(a) * t));
        }
    };
    // The round cap already finishes on the far side. Without it, or with an end tapered to
    // nothing, a straight line has to cross over before the way back begins.
    if (round && w.back() > 0)
        cap(n - 1, 1);
    else
        path.lineTo(points[n - 1] - w[n - 1] * samples.normals[n - 1]);
    // Counts down without letting the unsigned index wrap: with three points it visits 1 and then
    // 0, the last point having been dealt with above.
    for (size_t i = n - 1; i-- > 0;)
        path.lineTo(points[i] - w[i] * samples.normals[i]);
    if (round && w.front() > 0)
        cap(0, -1);
    path.closeSubpath();
    return path;
}

namespace {

// The point at a normalised arc-length parameter of sample points and their
// parameters (the shorter list bounds the walk).
QPointF pointAtParameter(const std::vector<QPointF>& pts, const std::vector<double>& params,
                         double parameter) {
    if (pts.empty())
        return {};
    if (parameter <= 0)
        return pts.front();
    if (parameter >= 1)
        return pts.back();
    // Finds the first sample at or past the parameter and interpolates from the one before it.
    // With parameters 0, 0.75 and 1, a value of 0.5 lies two thirds of the way from the first
    // point to the second.
    const size_t n = std::min(pts.size(), params.size());
    for (size_t i = 1; i < n; ++i) {
        if (params[i] < parameter)
            continue;
        const double span = params[i] - params[i - 1];
        // Two samples at practically the same parameter would mean dividing by almost nothing, so
        // the later point is returned as it is.
        if (span <= 1e-6)
            return pts[i];
        const double f = (parameter - params[i - 1]) / span;
        return pts[i - 1] + (pts[i] - pts[i - 1]) * f;
    }
    return pts.back();
}

} // namespace

QPointF spinePointAt(const SpineSamples& samples, double parameter) {
    return pointAtParameter(samples.points, samples.parameters, parameter);
}

// Appends the part of a spine between two parameters, in the direction from x to y. From 0.8 to
// 0.2 it gathers the points from 0.2 up to 0.8 and reverses them. The ends are interpolated, so a
// range need not begin at a sample.
void appendSpineRange(QPainterPath& path, const std::vector<QPointF>& points,
                      const std::vector<double>& parameters, double x, double y) {
    if (points.size() < 2 || parameters.size() != points.size())
        return;
    const double low = std::min(x, y), high = std::max(x, y);
    std::vector<QPointF> run{pointAtParameter(points, parameters, low)};
    for (size_t i = 0; i < points.size(); ++i)
        if (parameters[i] > low + 1e-9 && parameters[i] < high - 1e-9)
            run.push_back(points[i]);
    run.push_back(pointAtParameter(points, parameters, high));
    if (x > y)
        std::reverse(run.begin(), run.end());
    // The walk goes on from the path's current point.
    if (path.elementCount() == 0)
        path.moveTo(run.front());
    // Starts at the second point, because the first is either the path's current point or was just
    // set by moveTo. A caller continuing a path must therefore stand at the start of the range.
    for (size_t i = 1; i < run.size(); ++i)
        path.lineTo(run[i]);
}

// Vectors up to 1e-6 long count as having no direction and give (0, 0), so callers need no check
// before dividing but may have to handle a zero result.
QPointF normalizedOrZero(const QPointF& v) {
    const double len = lengthOf(v);
    return len <= 1e-6 ? QPointF() : v / len;
}

// --- Spines and rubber chains ---------------------------------------------------------

namespace {

// The condition for both ends of a rubber link: the rubber segment and its target must each pass,
// otherwise no chain forms.
bool isPlainStraightLimb(const Segment& segment) {
    return segment.type == Segment::Line && !segment.polyfillPlaceholder && !segment.bendy &&
           segment.curve == 0.0;
}

// The segment with an id; none for the id -1, which means "no segment".
const Segment* segmentWithId(const Figure& figure, int id) {
    if (id == -1)
        return nullptr;
    const int index = figure.segmentIndex(id);
    // The pointer leads into the figure's segment list and lasts only as long as that list is not
    // changed.
    return index < 0 ? nullptr : &figure.segments[size_t(index)];
}

std::uint64_t spineKey(const Figure& figure, const Segment& segment) {
    // The figure id fills the upper 32 bits and the segment id the lower: figure 2 with segment 5
    // gives 0x200000005. The casts to 32 bits stop a negative segment id from spilling into the
    // upper half, which dropSpines reads.
    return (std::uint64_t(std::uint32_t(figure.id)) << 32) | std::uint32_t(segment.id);
}

// The cubic Bezier formula: t 0 gives the first point, t 1 the last, and t 0.5 gives (c0 + 3c1 +
// 3c2 + c3) / 8.
QPointF cubicPoint(const std::array<QPointF, 4>& c, double t) {
    const double u = 1 - t;
    return u * u * u * c[0] + 3 * u * u * t * c[1] + 3 * u * t * t * c[2] + t * t * t * c[3];
}

// At t 0 this is 3 * (c1 - c0). rubberChainCubics sets c1 a third of the tangent away, so the
// result there is the joint's tangent again.
QPointF cubicDerivative(const std::array<QPointF, 4>& c, double t) {
    const double u = 1 - t;
    return 3 * u * u * (c[1] - c[0]) + 6 * u * t * (c[2] - c[1]) + 3 * t * t * (c[3] - c[2]);
}

} // namespace

// The target is the single non-static child that a rubber segment bends into. Static children are
// passed over, while a second non-static child makes the link ambiguous and gives -1, as does an
// image group on the rubber segment or on a rubber target.
int rubberTarget(const Figure& figure, const Segment& segment) {
    if (!segment.rubber || !isPlainStraightLimb(segment) || segment.imageGroupId != -1)
        return -1;
    const Segment* target = nullptr;
    for (const Segment& child : figure.segments) {
        if (child.parent != segment.id || child.isStatic)
            continue;
        if (target)
            return -1; // two non-static children
        target = &child;
    }
    if (!target || !isPlainStraightLimb(*target))
        return -1;
    if (target->rubber && target->imageGroupId != -1)
        return -1;
    return target->id;
}

// Follows targets downwards until a segment is no longer rubber and then tests that one. Given a
// segment that is not rubber, it tests the segment itself.
bool rubberChainEndsInLimb(const Figure& figure, const Segment& segment) {
    const Segment* current = &segment;
    for (size_t steps = 0; current->rubber; ++steps) {
        if (steps > figure.segments.size())
            return false; // a cycle of rubber targets
        current = segmentWithId(figure, rubberTarget(figure, *current));
        if (!current)
            return false;
    }
    return !current->isStatic && isPlainStraightLimb(*current);
}

// Builds the chain upwards from its end, a plain limb, through its rubber parents, then reverses
// it to run from base to end. For a plain parent 1, rubber 2 and end 3, the joints are the ends of
// 1, 2 and 3, the ids are 2 and 3, and the weights are 1, the bend of 2, and 1. On failure the
// chain is left empty.
bool rubberChain(const Figure& figure, const Segment& segment, RubberChain& chain) {
    chain = {};
    if (segment.isStatic || segment.rubber || segment.parent == -1 || !isPlainStraightLimb(segment))
        return false;
    const Utilities& utilities = Utilities::instance();
    chain.joints.push_back(utilities.segmentPosition(figure, segment));
    chain.weights.push_back(1.0);
    chain.segmentIds.push_back(segment.id);
    const Segment* current = &segment;
    const Segment* topmost = nullptr;
    for (size_t steps = 0; steps < figure.segments.size(); ++steps) {
        const Segment* parent = segmentWithId(figure, current->parent);
        if (!parent || !parent->rubber) {
            // A parent that is not rubber ends the walk properly, provided a rubber segment came
            // before it. A missing parent or a chain without rubber is a failure.
            if (parent && topmost)
                break;
            chain = {};
            return false;
        }
        // The link must hold in both directions. A rubber parent that branches has no single
        // target and so cannot carry this chain.
        if (rubberTarget(figure, *parent) != current->id) {
            chain = {};
            return false;
        }
        chain.joints.push_back(utilities.segmentPosition(figure, *parent));
        chain.weights.push_back(std::max(parent->rubberBend(), 0.0));
        chain.segmentIds.push_back(parent->id);
        topmost = current = parent;
        // A rubber root has no parent to look up. Its base becomes the figure's location further
        // down.
        if (parent->parent == -1)
            break;
    }
    if (!topmost) {
        chain = {};
        return false;
    }
    const Segment* base = segmentWithId(figure, topmost->parent);
    chain.joints.push_back(base ? utilities.segmentPosition(figure, *base) : figure.location);
    chain.weights.push_back(1.0);
    std::reverse(chain.joints.begin(), chain.joints.end());
    std::reverse(chain.weights.begin(), chain.weights.end());
    std::reverse(chain.segmentIds.begin(), chain.segmentIds.end());
    // There is one joint more than there are segments: segment i runs from joint i to joint i + 1.
    // The readers of the chain index by this rule.
    if (chain.joints.size() < 3 || chain.segmentIds.size() + 1 != chain.joints.size()) {
        chain = {};
        return false;
    }
    return true;
}

// Finds the end of the chain that a segment belongs to by stepping down from target to target. A
// chain's end returns itself at once; a plain segment outside a chain returns null.
const Segment* rubberChainEnd(const Figure& figure, const Segment& segment) {
    RubberChain chain;
    const Segment* current = &segment;
    // Rubber targets read from a file may loop: each segment is passed once at most.
    for (size_t steps = 0; current && steps <= figure.segments.size(); ++steps) {
        if (rubberChain(figure, *current, chain))
            return current;
        if (!current->rubber)
            return nullptr;
        current = segmentWithId(figure, rubberTarget(figure, *current));
    }
    return nullptr;
}

// The cheap tests come first, so the chain is built only for a segment with strokes that could be
// an end. The result is the given segment or null, never another member of the chain.
const Segment* rubberChainEndWithDrawing(const Figure& figure, const Segment& segment,
                                         const Utilities* utilities) {
    if (segment.drawingStrokes.empty() || !utilities || segment.isStatic || segment.rubber ||
        segment.parent == -1)
        return nullptr;
    RubberChain chain;
    return rubberChain(figure, segment, chain) && chain.joints.size() >= 3 ? &segment : nullptr;
}

bool appendRubberLinkPath(const Figure& figure, QPainterPath& path, int a, int b) {
    if (a == b)
        return false;
    const Segment* first = segmentWithId(figure, a);
    const Segment* second = segmentWithId(figure, b);
    if ((a != -1 && !first) || (b != -1 && !second))
        return false;
    // -1 stands for the origin, the parent of every root.
    const bool downwards = second && second->parent == a;
    // A link is named by its lower segment, whichever way round the two ids are given. Ids that
    // are not parent and child have no link.
    const Segment* child = downwards ? second : (first && first->parent == b ? first : nullptr);
    Utilities& utilities = Utilities::instance();
    if (!child || !utilities.isRubberLimbPart(figure, *child))
        return false;
    const Segment* end = rubberChainEnd(figure, *child);
    const SpineCacheEntry* spine = end ? utilities.segmentSpine(figure, *end) : nullptr;
    if (!spine)
        return false;
    const SpineSamples& samples = spine->samples;
    std::vector<SpineRange> ranges;
    // Works out which stretch of the shared spine belongs to each segment of the chain, so that
    // just the stretch of this link is appended.
    sampleNearestPointValues(figure, *end, samples.points, samples.parameters, ranges);
    const auto range = std::find_if(ranges.begin(), ranges.end(),
                                    [&](const SpineRange& r) { return r.segmentId == child->id; });
    if (range == ranges.end())
        return false;
    const int before = path.elementCount();
    // The ranges run from base to end. Going from parent to child keeps that direction; going from
    // child to parent swaps the two values, so the path arrives at b.
    if (downwards)
        appendSpineRange(path, samples.points, samples.parameters, range->from, range->to);
    else
        appendSpineRange(path, samples.points, samples.parameters, range->to, range->from);
    return path.elementCount() > before;
}

// Splits the spine among the chain's segments by finding the sample nearest to each joint. Each
// segment receives the parameters of its two joints, so neighbouring ranges share their border and
// together cover 0 to 1.
bool sampleNearestPointValues(const Figure& figure, const Segment& segment,
                              const std::vector<QPointF>& points,
                              const std::vector<double>& parameters,
                              std::vector<SpineRange>& ranges) {
    ranges.clear();
    RubberChain chain;
    if (!rubberChain(figure, segment, chain) || chain.segmentIds.size() < 2 || points.size() < 2 ||
        parameters.size() < 2)
        return false;
    const size_t n = std::min(points.size(), parameters.size());
    std::vector<double> values;
    for (const QPointF& joint : chain.joints) {
        size_t nearest = 0;
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < n; ++i) {
            const QPointF d = points[i] - joint;
            const double squared = d.x() * d.x() + d.y() * d.y();
            // With a strict comparison the earlier of two equally near samples wins.
            if (squared < best) {
                best = squared;
                nearest = i;
            }
        }
        values.push_back(parameters[nearest]);
    }
    values.front() = 0.0;
    values.back() = 1.0;
    // Where a chain folds back, a later joint can lie nearest to an earlier sample. The running
    // maximum stops ranges from going backwards: 0, 0.6, 0.5, 1 becomes 0, 0.6, 0.6, 1, leaving
    // the middle segment an empty range.
    for (size_t i = 1; i < values.size(); ++i)
        values[i] = std::max(values[i], values[i - 1]);
    for (size_t i = 0; i < chain.segmentIds.size(); ++i)
        ranges.push_back({chain.segmentIds[i], values[i], values[i + 1]});
    return ranges.size() > 1;
}

// Covers values that shape or place the centre line. Thickness is left out, as it is applied later
// when the outline is made from the samples. A new property that changes the line has to be added
// here, or segmentSpine would go on returning the old samples.
std::uint64_t segmentSpineHash(const Figure& figure, const Segment& segment) {
    const Utilities& utilities = Utilities::instance();
    const QPointF start = segmentBasePoint(figure, segment, &utilities);
    const QPointF end = utilities.segmentPosition(figure, segment);
    std::uint64_t h = HashCombine::kSeed;
    for (double v : {start.x(), start.y(), end.x(), end.y(), segment.taperStart(),
                     segment.taperMiddle(), segment.taperEnd(), segment.curve,
                     segment.bezierHandles().cp1.x(), segment.bezierHandles().cp1.y(),
                     segment.bezierHandles().cp2.x(), segment.bezierHandles().cp2.y()})
        HashCombine::add(h, v);
    HashCombine::add(h, segment.bendy);
    HashCombine::add(h, segment.curveGeometry);
    HashCombine::add(h, figure.scale);
    return h;
}

// Gives the direction and strength with which the curve passes a joint. End joints use half of
// their only link; inner joints lie between the incoming and outgoing directions, with a length
// set by their weight. An index outside the chain gives zero.
QPointF rubberChainTangent(const RubberChain& chain, int joint) {
    const auto& p = chain.joints;
    const int n = int(p.size());
    if (n < 2 || joint < 0 || joint >= n)
        return {};
    if (joint == 0)
        return normalizedOrZero(p[1] - p[0]) * (lengthOf(p[1] - p[0]) / 2);
    if (joint == n - 1)
        return normalizedOrZero(p[size_t(n - 1)] - p[size_t(n - 2)]) *
               (lengthOf(p[size_t(n - 1)] - p[size_t(n - 2)]) / 2);
    const QPointF prev = p[size_t(joint - 1)], cur = p[size_t(joint)], next = p[size_t(joint + 1)];
    const double dIn = lengthOf(cur - prev), dOut = lengthOf(next - cur);
    const QPointF uIn = dIn <= 1e-6 ? QPointF() : (cur - prev) / dIn;
    const QPointF uOut = dOut <= 1e-6 ? QPointF() : (next - cur) / dOut;
    QPointF direction = uIn + uOut;
    // When a limb folds straight back, the two directions cancel out, so the line from the
    // previous to the next joint is used instead.
    direction = lengthOf(direction) <= 1e-6 ? normalizedOrZero(next - prev)
                                            : direction / lengthOf(direction);
    const double c =
        std::max(size_t(joint) < chain.weights.size() ? chain.weights[size_t(joint)] : 1.0, 0.0);
    // A weight of 1 gives 0.5, and from about 2.3 upwards the value stays at 0.95 until the extra
    // below begins.
    double k = std::min(0.15 + 0.35 * c, 0.95);
    if (c > 3) {
        const double dot = std::clamp(uIn.x() * uOut.x() + uIn.y() * uOut.y(), -1.0, 1.0);
        // Measures the fold: 0 for a straight joint, 0.5 for a right angle and 1 for a full
        // reversal. At weight 5 these give factors of 1.05, 1.175 and 1.55, with 1.6 as the
        // ceiling.
        const double q = (1 - dot) / 2;
        k = std::min(k + (0.05 + 0.25 * q * q) * (c - 3), 1.6);
    }
    // Scaled by the shorter neighbour so that a long link cannot overpower a short one. A
    // neighbour of no length gives a zero tangent.
    return direction * (k * std::min(dIn, dOut));
}

// Turns joints and tangents into one cubic per link, with the controls a third of the tangent
// away: a tangent of (6, 0) puts the control 2 units ahead. Two links use the same tangent at
// their common joint, so the curve passes it without a kink. Fewer than two joints give no cubics.
std::vector<std::array<QPointF, 4>> rubberChainCubics(const RubberChain& chain) {
    std::vector<std::array<QPointF, 4>> cubics;
    const auto& p = chain.joints;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const QPointF t0 = rubberChainTangent(chain, int(i));
        const QPointF t1 = rubberChainTangent(chain, int(i + 1));
        cubics.push_back({p[i], p[i] + t0 / 3, p[i + 1] - t1 / 3, p[i + 1]});
    }
    return cubics;
}

SpineSamples buildChainSpine(const RubberChain& chain) {
    SpineSamples samples;
    if (chain.joints.empty())
        return samples;
    const auto cubics = rubberChainCubics(chain);
    samples.smoothPath.moveTo(chain.joints.front());
    for (const auto& c : cubics)
        samples.smoothPath.cubicTo(c[1], c[2], c[3]);
    if (cubics.empty() && chain.joints.size() >= 2)
        samples.smoothPath.lineTo(chain.joints.back());

    for (size_t piece = 0; piece < cubics.size(); ++piece) {
        const auto& c = cubics[piece];
        // Longer links get more steps: 80 units between the joints give 16, 8 units are raised to
        // 8, and 400 units are held at 48.
        const int n = std::clamp(6 + int(lengthOf(c[3] - c[0]) / 8), 8, 48);
        // Later pieces begin at step 1, since their first point is the last one of the piece
        // before and would otherwise appear twice.
        for (int j = piece == 0 ? 0 : 1; j <= n; ++j) {
            const double t = double(j) / n;
            const QPointF p = cubicPoint(c, t);
            QPointF tangent = cubicDerivative(c, t);
            // The derivative vanishes where a joint's tangent is zero. The step from the previous
            // sample then gives the direction, and the very first sample falls back to (1, 0).
            if (std::fabs(tangent.x()) <= 1e-12 && std::fabs(tangent.y()) <= 1e-12)
                tangent = samples.points.empty() ? QPointF() : p - samples.points.back();
            tangent = normalizedOrZero(tangent);
            if (tangent.isNull())
                tangent = QPointF(1, 0);
            samples.points.push_back(p);
            samples.tangents.push_back(tangent);
        }
    }
    // The steps are even in t, not in length, so the parameters have to come from the measured
    // distances.
    finishSpine(samples);
    return samples;
}

// Returns the cached spine of a chain's end or of a segment that needs its own, rebuilding it when
// the hash of its inputs has changed; null means there is no spine. The pointer leads into
// m_spineCache, so callers do not own it and must not keep it across dropSpines.
const SpineCacheEntry* Utilities::segmentSpine(const Figure& figure, const Segment& segment) {
    const std::uint64_t key = spineKey(figure, segment);
    RubberChain chain;
    if (rubberChain(figure, segment, chain)) {
        std::uint64_t h = HashCombine::kSeed;
        // The joint count goes in before the joints, and the weight count before the weights,
        // which keeps the two lists apart in the hash.
        HashCombine::add(h, std::uint64_t(chain.joints.size()));
        for (const QPointF& p : chain.joints) {
            HashCombine::add(h, p.x());
            HashCombine::add(h, p.y());
        }
        HashCombine::add(h, std::uint64_t(chain.weights.size()));
        for (double w : chain.weights)
            HashCombine::add(h, w);
        auto it = m_spineCache.find(key);
        if (it == m_spineCache.end() || it->second.validityHash != h) {
            storeSpine(key, h, buildChainSpine(chain));
            it = m_spineCache.find(key);
        }
        return &it->second;
    }
    if (!segment.needsSpine())
        return nullptr;
    const std::uint64_t h = segmentSpineHash(figure, segment);
    if (auto it = m_spineCache.find(key); it != m_spineCache.end() && it->second.validityHash == h)
        return &it->second;
    SpineSamples samples;
    {
        // The shape is built without its own spine route; the guard clears on any exit.
        struct Guard {
            Guard() { buildingSpine = true; }
            ~Guard() { buildingSpine = false; }
        } guard;
        // Without the flag limbSegmentPath would ask for this same spine again before it is
        // stored, and the calls would never end.
        const SegmentShape shape = segmentPath(figure, segment);
        QPainterPath line = shape.centerLine;
        // An untapered limb has its centre line in path, not in centerLine. If both are empty, the
        // straight line from start to end is sampled.
        if (line.isEmpty())
            line = shape.path;
        if (line.isEmpty()) {
            line.moveTo(shape.start);
            line.lineTo(shape.end);
        }
        samples = sampleSpinePath(line);
    }
    if (samples.points.size() < 2)
        return nullptr;
    storeSpine(key, h, std::move(samples));
    return &m_spineCache.find(key)->second;
}

// Replaces an entry already held under the key, so a segment has at most one spine in the cache.
void Utilities::storeSpine(std::uint64_t key, std::uint64_t validityHash, SpineSamples samples) {
    SpineCacheEntry entry;
    entry.validityHash = validityHash;
    // The length is summed before the samples are moved into the entry, because the local list can
    // no longer be relied on afterwards.
    for (size_t i = 1; i < samples.points.size(); ++i)
        entry.totalLength += lengthOf(samples.points[i] - samples.points[i - 1]);
    entry.samples = std::move(samples);
    m_spineCache.max_load_factor(1.0f);
    m_spineCache.insert_or_assign(key, std::move(entry));
}

// Returns the line a segment is drawn along, preferring the sampled spine, then the centre line,
// then the path itself. An empty result means a plain straight limb with no line of its own.
QPainterPath Utilities::segmentSpinePath(const Figure& figure, const Segment& segment) {
    if (const SpineCacheEntry* spine = segmentSpine(figure, segment))
        return spine->samples.polylinePath;
    const bool shaped = segment.bendy || std::abs(segment.curve) > 1e-9 ||
                        std::abs(segment.taperStart() - 1) > 1e-9 ||
                        std::abs(segment.taperMiddle() - 1) > 1e-9 ||
                        std::abs(segment.taperEnd() - 1) > 1e-9;
    // Leaves before segmentPath is called, so plain limbs cost no shape. The tolerance of 1e-9
    // lets values that are off by mere rounding count as plain.
    if (!shaped)
        return {};
    const SegmentShape shape = segmentPath(figure, segment);
    if (!shape.centerLine.isEmpty())
        return shape.centerLine;
    if (!shape.path.isEmpty())
        return shape.path;
    QPainterPath line(shape.start);
    line.lineTo(shape.end);
    return line;
}

// Gives the points of a shape without its paths, which spares the outline work for limbs. A parent
// id that names no segment gives an empty shape, while a negative parent, as roots have, passes.
SegmentShape Utilities::segmentShapePoints(const Figure& figure, const Segment& segment) {
    if (segment.parent >= 0 && figure.segmentIndex(segment.parent) < 0)
        return {};
    if (segment.type != Segment::Line) {
        SegmentShape points = shapeSegmentPath(figure, segment);
        points.path = QPainterPath();
        return points;
    }
    SegmentShape points;
    points.start = segmentBasePoint(figure, segment, this);
    points.end = segmentPosition(figure, segment);
    points.midPoint = midpoint(points.start, points.end);
    if (isRubberFollower(figure, segment)) {
        points.spine = true;
        return points;
    }
    // While a spine is being built, the plain points have to do; asking for the spine here would
    // start the same build again.
    if (buildingSpine)
        return points;
    if (const SpineCacheEntry* spine = segmentSpine(figure, segment);
        spine && spine->samples.points.size() >= 2) {
        const SpineSamples& samples = spine->samples;
        points.start = samples.points.front();
        points.midPoint = samples.parameters.size() == samples.points.size()
                              ? spinePointAt(samples, 0.5)
                              : samples.points[samples.points.size() / 2];
        points.spine = true;
    }
    return points;
}

// Reads the figure id back from the upper half of the key. Both sides are compared as unsigned
// 32-bit values, so a negative id matches too. Pointers from segmentSpine for this figure are
// invalid afterwards.
void Utilities::dropSpines(int figureId) {
    std::erase_if(m_spineCache, [figureId](const auto& entry) {
        return std::uint32_t(entry.first >> 32) == std::uint32_t(figureId);
    });
}

// A chain consists of followers, which are rubber, and one end, which is not. The first test finds
// the former and the second the latter.
bool Utilities::isRubberLimbPart(const Figure& figure, const Segment& segment) const {
    RubberChain chain;
    return isRubberFollower(figure, segment) || rubberChain(figure, segment, chain);
}

// Tells whether a segment leaves its drawing to the end of a chain further down. A rubber segment
// whose targets loop or break off is no follower and is drawn as an ordinary limb.
bool Utilities::isRubberFollower(const Figure& figure, const Segment& segment) const {
    if (!segment.rubber)
        return false;
    const Segment* target = segmentWithId(figure, rubberTarget(figure, segment));
    if (!target)
        return false;
    // A target that is not rubber would be the chain's end and is tested directly; a rubber one
    // hands the question on down the chain.
    if (!target->rubber)
        return !target->isStatic && isPlainStraightLimb(*target);
    return rubberChainEndsInLimb(figure, *target);
}
