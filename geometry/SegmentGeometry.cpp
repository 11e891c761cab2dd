// Taper and drawing-space queries of segments.
#include "geometry/SegmentGeometry.h"

#include "geometry/DrawingAnchorMapping.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/ToolId.h"

#include <algorithm>
#include <cmath>

QPointF segmentBasePoint(const Figure& figure, const Segment& segment, const Utilities* utilities) {
    if (segment.parent != -1) {
        const int index = figure.segmentIndex(segment.parent);
        if (index >= 0) {
            const Utilities& u = utilities ? *utilities : Utilities::instance();
            return u.segmentPosition(figure, figure.segments[size_t(index)]);
        }
    }
    return figure.location;
}

bool offersBendDot(const Segment& segment, int tool) {
    const bool picture = segment.imageGroupId != -1 || segment.segGroupId != -1;
    return !(picture && (tool == ToolId::Move || tool == ToolId::Edit || tool == ToolId::IK));
}

// Turns and scales the local point by the same ratio. With start (0, 0), end (0, 20), rest vector
// (10, 0) and local (5, 2), the ratio is 2, e is (0, 1) and across is (-1, 0), so the result is
// (-4, 10).
QPointF mapSegmentControlPoint(const QPointF& start, const QPointF& end, const QPointF& restVector,
                               const QPointF& local) {
    const double rest = std::hypot(restVector.x(), restVector.y());
    const QPointF chordVector = end - start;
    const double chord = std::hypot(chordVector.x(), chordVector.y());
    if (rest <= 1e-8 || chord <= 1e-8)
        return start + local;
    const QPointF e = chordVector / chord;
    const QPointF across(-e.y(), e.x());
    return start + (chord / rest) * (local.x() * e + local.y() * across);
}

double projectOntoSegment(const QPointF& a, const QPointF& b, const QPointF& p) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    // Compares a squared length, so axes up to 1e-6 long count as a point and the division below
    // stays finite.
    if (len2 <= 1e-12)
        return 0.0;
    const QPointF v = p - a;
    return std::clamp((v.x() * d.x() + v.y() * d.y()) / len2, 0.0, 1.0);
}

// There is no linear term, so the slope at t = 0 is zero; a makes the sum at t = 1 equal end. For
// factors 1, 2, 1 the coefficients are a = 16, b = -32, c = 16, which gives 2 at t = 0.5. Three
// equal factors make all three zero and the result constant.
double taperQuartic(double start, double middle, double end, double t) {
    const double c = 16 * middle - 11 * start - 5 * end;
    const double b = 14 * end + 18 * start - 32 * middle;
    const double a = (end - start) - b - c;
    return ((a * t + b) * t + c) * t * t + start;
}

double taperProfileAt(const Segment& segment, double t) {
    const SegmentTaper& factors = segment.taper();
    return taperQuartic(factors.start, factors.middle, factors.end, std::clamp(t, 0.0, 1.0));
}

SegmentAxis segmentSampleAxis(const Segment& segment, const DrawingAnchorMapping* mapping,
                              const Figure* figure, const Utilities* utilities, bool drawingSpace) {
    SegmentAxis axis;
    if (mapping && mapping->valid) {
        axis.start = drawingSpace ? mapping->localStart : mapping->worldStart;
        axis.end = drawingSpace ? mapping->localEnd : mapping->worldEnd;
    } else if (figure && utilities) {
        axis.start = segmentBasePoint(*figure, segment, utilities);
        axis.end = utilities->segmentPosition(*figure, segment);
    } else {
        // known stays false here, which taperFactorOnAxis answers with a factor of 1.
        return axis;
    }
    axis.known = true;
    return axis;
}

double taperFactorOnAxis(const Segment& segment, const SegmentAxis& axis, const QPointF& point) {
    if (!segment.hasTaper() || !axis.known)
        return 1.0;
    // Only the magnitude of the middle factor counts here, while the end factors go in as they
    // are.
    return taperQuartic(segment.taperStart(), std::fabs(segment.taperMiddle()), segment.taperEnd(),
                        projectOntoSegment(axis.start, axis.end, point));
}

double taperFactorAtPoint(const Segment& segment, const DrawingAnchorMapping* mapping,
                          const Figure* figure, const Utilities* utilities, const QPointF& point,
                          bool drawingSpace) {
    // Leaves before the axis is looked up, as that may walk the parent chain twice. For many
    // points of one stroke, find the axis once and call taperFactorOnAxis for each.
    if (!segment.hasTaper())
        return 1.0;
    return taperFactorOnAxis(
        segment, segmentSampleAxis(segment, mapping, figure, utilities, drawingSpace), point);
}
