/*
 * Computes the in-between of two keyed versions of a segment, field by field, and measures
 * segments in world space for drawings. The general blend writes into a segment that already
 * equals the first key, so a part it skips keeps that key's value. Small comparison helpers decide
 * which parts need blending at all. The drawing step works on whole figures instead: it looks the
 * segment up by id in the result and both keys, then replaces its length, angle and drawing space
 * with values blended from both keys.
 */
#include "core/frames/SegmentInterpolation.h"

#include "core/frames/Interpolation.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SegmentGeometry.h"
#include "model/Figure.h"
#include "geometry/Utilities.h"

#include <QtNumeric>

#include <cmath>
#include <numbers>
#include <set>

namespace {

constexpr double pi = std::numbers::pi;

// Qt's fuzzy test treats 0 as only equal to numbers within 1e-12 of it.
bool fuzzyEqual(double a, double b) {
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    // qFuzzyCompare is relative, so the tolerance grows with the size of the numbers; that is why
    // zero needs the absolute test above.
    return qFuzzyCompare(a, b);
}

bool fuzzyEqual(const QPointF& a, const QPointF& b) {
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y());
}

// Angle and length are compared exactly while the vector is compared fuzzily. Angles a full turn
// apart give the same vector but still count as different poses.
bool samePose(const Segment& a, const Segment& b) {
    return fuzzyEqual(a.dx, b.dx) && fuzzyEqual(a.dy, b.dy) && a.angle == b.angle &&
           a.length == b.length;
}

bool sameShape(const Segment& a, const Segment& b) {
    // The pose is part of the shape test, so a segment that only moved also counts as changed.
    if (a.type != b.type || !samePose(a, b))
        return false;
    if (a.type == Segment::Ellipse)
        return a.ratio == b.ratio;
    return a.curve == b.curve && a.taperStart() == b.taperStart() && a.taperEnd() == b.taperEnd() &&
           a.taperMiddle() == b.taperMiddle() && a.curveGeometry == b.curveGeometry &&
           fuzzyEqual(a.bezierHandles().cp1, b.bezierHandles().cp1) &&
           fuzzyEqual(a.bezierHandles().cp2, b.bezierHandles().cp2);
}

QPointF lerpPoint(const QPointF& a, const QPointF& b, double t) {
    return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)};
}

// The handles a non-Bezier side stands for: straight along its own vector.
std::pair<QPointF, QPointF> bezierHandles(const Segment& segment) {
    if (segment.curveGeometry == 2)
        return {segment.bezierHandles().cp1, segment.bezierHandles().cp2};
    // The handles are in the segment's own space, with x along its vector: a length of 90 gives
    // (30, 0) and (60, 0).
    const double length = std::hypot(segment.dx, segment.dy);
    return {QPointF(length / 3.0, 0.0), QPointF(2.0 * length / 3.0, 0.0)};
}

// The result holds the names of both sides. A name on one side only keeps its full weight and does
// not fade: {x: 0.2} and {x: 0.6, y: 1} at t = 0.5 give x 0.4 and y 1.
QMap<QString, double> lerpMorphWeights(const QMap<QString, double>& a,
                                       const QMap<QString, double>& b, double t) {
    QMap<QString, double> result = b;
    for (auto it = a.begin(); it != a.end(); ++it)
        result[it.key()] = b.contains(it.key()) ? lerp(it.value(), b.value(it.key()), t)
                                                : it.value();
    return result;
}

// The pointer leads into the figure's own segment list, so it must not be kept across a change to
// that list. It is null when the id is absent.
const Segment* twinOf(const Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// Takes off or adds whole turns until the angle is in range: 1.5 pi becomes -0.5 pi. Both pi and
// -pi are left as they are.
double foldRadians(double angle) {
    while (angle > pi)
        angle -= 2.0 * pi;
    while (angle < -pi)
        angle += 2.0 * pi;
    return angle;
}

QPointF worldEnd(const Figure& figure, const Segment& segment) {
    return Utilities::instance().segmentPosition(figure, segment);
}

double worldAngle(const Figure& figure, const Segment& segment) {
    const QPointF d =
        worldEnd(figure, segment) - segmentBasePoint(figure, segment, &Utilities::instance());
    return std::atan2(d.y(), d.x());
}

} // namespace

void interpolateSegmentInto(Segment& r, const Segment& a, const Segment& b, double t) {
    if (!samePose(a, b)) {
        // If either side has the flag, the end point moves in a straight line, so the length
        // changes on the way. Two vectors of length 10 at right angles meet at about 7.07 halfway,
        // while the other branch turns the segment and keeps 10.
        if (a.dontRotateChildren || b.dontRotateChildren) {
            const QPointF va = a.length * QPointF(std::cos(a.angle), std::sin(a.angle));
            const QPointF vb = b.length * QPointF(std::cos(b.angle), std::sin(b.angle));
            r.setVector(lerpPoint(va, vb, t));
            // Vector and angle with length describe the same pose, so whichever pair was not
            // written has to be refreshed.
            r.updateAngleAndLength();
        } else {
            r.angle = lerpAngleRadians(a.angle, b.angle, t);
            r.length = lerp(a.length, b.length, t);
            r.updateVector();
        }
    }
    // With only one rubber side the bend stays as in a; image segments blend it further down in
    // either case.
    if (a.rubber && b.rubber)
        r.setRubberBend(lerp(a.rubberBend(), b.rubberBend(), t));
    // One side with dynamics is enough to switch them on, and the tuning then blends from both
    // sides.
    if (a.dynamics || b.dynamics) {
        r.dynamics = true;
        SegmentDynamicsTuning& tuning = r.editDynamicsTuning();
        tuning.weight = lerp(a.dynamicsTuning().weight, b.dynamicsTuning().weight, t);
        tuning.tension = lerp(a.dynamicsTuning().tension, b.dynamicsTuning().tension, t);
        tuning.damping = lerp(a.dynamicsTuning().damping, b.dynamicsTuning().damping, t);
    }
    if (a.segGroupId != -1 && (!a.morphWeights.isEmpty() || !b.morphWeights.isEmpty()))
        r.morphWeights = lerpMorphWeights(a.morphWeights, b.morphWeights, t);

    const bool colorsDiffer = a.effectiveColor() != b.effectiveColor();
    // Segments outside an image group are blended only where they differ, and their line colour
    // only when they belong to a segment group.
    if (a.imageGroupId == -1) {
        if (a.segGroupId != -1 && colorsDiffer)
            r.setColor(lerpColor(a.effectiveColor(), b.effectiveColor(), t));
        if (a.useSegmentColor && b.useSegmentColor &&
            !(a.effectiveGradient() == b.effectiveGradient() && !colorsDiffer))
            r.setGradient(lerpGradient(a.effectiveGradient(), b.effectiveGradient(), t));
        if (a.effectiveFillColor() != b.effectiveFillColor())
            r.setFillColor(lerpColor(a.effectiveFillColor(), b.effectiveFillColor(), t));
        if (!sameShape(a, b)) {
            // The type of a picks the fields, because r keeps that type.
            if (a.type == Segment::Ellipse) {
                r.ratio = lerp(a.ratio, b.ratio, t);
            } else {
                r.curve = lerp(a.curve, b.curve, t);
                r.setTaperStart(lerp(a.taperStart(), b.taperStart(), t));
                r.setTaperEnd(lerp(a.taperEnd(), b.taperEnd(), t));
                r.setTaperMiddle(lerp(a.taperMiddle(), b.taperMiddle(), t));
            }
        }
    } else {
        r.setImageStart(lerpPoint(a.imageStart(), b.imageStart(), t));
        r.setImageEnd(lerpPoint(a.imageEnd(), b.imageEnd(), t));
        r.setRubberBend(lerp(a.rubberBend(), b.rubberBend(), t));
        r.curve = lerp(a.curve, b.curve, t);
        r.setTaperStart(lerp(a.taperStart(), b.taperStart(), t));
        r.setTaperEnd(lerp(a.taperEnd(), b.taperEnd(), t));
        r.setTaperMiddle(lerp(a.taperMiddle(), b.taperMiddle(), t));
        if (colorsDiffer)
            r.setColor(lerpColor(a.effectiveColor(), b.effectiveColor(), t));
    }
    // One Bezier side makes the result Bezier; the other side contributes the straight handles
    // that stand for it, so the curve grows out of a line.
    if (a.curveGeometry == 2 || b.curveGeometry == 2) {
        const auto [a1, a2] = bezierHandles(a);
        const auto [b1, b2] = bezierHandles(b);
        r.setCurveGeometry(2);
        r.editBezierHandles().cp1 = lerpPoint(a1, b1, t);
        r.editBezierHandles().cp2 = lerpPoint(a2, b2, t);
        const bool both = a.curveGeometry == 2 && b.curveGeometry == 2;
        // Modes cannot be mixed, so two Bezier sides round to the nearer one: modes 0 and 1 switch
        // at t = 0.5.
        r.setBezierHandleMode(
            both ? int(std::round(lerp(a.bezierHandleMode, b.bezierHandleMode, t))) : 2);
    }
    // A thickness that is not finite is dropped, and r keeps the one it had.
    const double thickness = lerp(a.thickness, b.thickness, t);
    if (std::isfinite(thickness))
        r.thickness = thickness;
}

double segmentUnscaledLength(const Figure& figure, const Segment& segment) {
    const QPointF start = segmentBasePoint(figure, segment, &Utilities::instance());
    const QPointF d = worldEnd(figure, segment) - start;
    // The lower bound keeps a scale of 0 from dividing by zero. Ends 100 apart at scale 2 give 50.
    return std::hypot(d.x(), d.y()) / std::max(figure.scale, 1e-6);
}

double segmentAngleToParent(const Figure& figure, const Segment& segment) {
    double angle = worldAngle(figure, segment);
    if (segment.parent == -1)
        return angle;
    const Segment* parent = twinOf(figure, segment.parent);
    // The difference can leave the range and is folded back: 170 degrees under a parent at -170
    // gives 340, folded to -20. If the parent id is not found, the world angle is returned as it
    // is.
    return parent ? foldRadians(angle - worldAngle(figure, *parent)) : angle;
}

void interpolateDrawingSegmentFrame(Figure& result, const Figure& a, const Figure& b,
                                    int segmentId, double t) {
    const int index = result.segmentIndex(segmentId);
    const Segment* sa = twinOf(a, segmentId);
    const Segment* sb = twinOf(b, segmentId);
    if (index < 0 || !sa || !sb || !isDrawingSegment(*sa) || !isDrawingSegment(*sb))
        return;
    // Both keys have to qualify for each part: root needs no parent and no bend on either side,
    // ink needs a reference rectangle on both. If neither holds, the result is left untouched.
    const bool root = sa->parent == -1 && sb->parent == -1 && !sa->bendy && !sb->bendy;
    const bool ink = sa->hasDrawingReferenceRect() && sb->hasDrawingReferenceRect();
    if (!root && !ink)
        return;
    Segment& blended = result.segments[std::size_t(index)];
    if (root) {
        // The world measurements replace the length and angle already in the result. As neither
        // side has a parent, the angles blended are plain world angles.
        blended.length = lerp(segmentUnscaledLength(a, *sa), segmentUnscaledLength(b, *sb), t);
        blended.angle =
            lerpAngleRadians(segmentAngleToParent(a, *sa), segmentAngleToParent(b, *sb), t);
        blended.updateVector();
    }
    if (ink) {
        blended.inkLocalSpace = true;
        // Only the size is blended; the blended rest bounds start at the origin whatever the
        // position of the two sources.
        blended.setInkRestBounds(
            QRectF(0.0, 0.0, lerp(sa->inkRestBounds().width(), sb->inkRestBounds().width(), t),
                   lerp(sa->inkRestBounds().height(), sb->inkRestBounds().height(), t)));
        blended.setImageStart(lerpPoint(sa->imageStart(), sb->imageStart(), t));
        blended.setImageEnd(lerpPoint(sa->imageEnd(), sb->imageEnd(), t));
    }
}
