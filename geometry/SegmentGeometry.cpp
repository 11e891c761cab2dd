// Taper and drawing-space queries of segments.
#include "geometry/SegmentGeometry.h"

#include "geometry/DrawingAnchorMapping.h"
#include "model/Figure.h"
#include "tools/Utilities.h"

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

double projectOntoSegment(const QPointF& a, const QPointF& b, const QPointF& p) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    if (len2 <= 1e-12)
        return 0.0;
    const QPointF v = p - a;
    return std::clamp((v.x() * d.x() + v.y() * d.y()) / len2, 0.0, 1.0);
}

bool Segment::hasTaper() const {
    return std::fabs(taperStart - 1) > 1e-9 || std::fabs(taperMiddle - 1) > 1e-9 ||
           std::fabs(taperEnd - 1) > 1e-9;
}

double Segment::taperProfileAt(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    const double s = taperStart, m = taperMiddle, e = taperEnd;
    const double c = 16 * m - 11 * s - 5 * e;
    const double b = 14 * e + 18 * s - 32 * m;
    const double a = (e - s) - b - c;
    return ((a * t + b) * t + c) * t * t + s;
}

bool Segment::hasDrawingReferenceRect() const {
    return inkLocalSpace && inkRestBounds.isValid() && inkRestBounds.width() > 1e-6 &&
           inkRestBounds.height() > 1e-6;
}

double Segment::drawingThicknessFactor() const {
    return !drawingStrokes.empty() && thickness > 1e-6 ? thickness : 1.0;
}

double Segment::taperFactorAtPoint(const DrawingAnchorMapping* mapping, const Figure* figure,
                                   const Utilities* utilities, const QPointF& point,
                                   bool drawingSpace) const {
    if (!hasTaper())
        return 1.0;
    QPointF start, end;
    if (mapping && mapping->valid) {
        start = drawingSpace ? mapping->localStart : mapping->worldStart;
        end = drawingSpace ? mapping->localEnd : mapping->worldEnd;
    } else {
        if (!figure || !utilities)
            return 1.0;
        start = segmentBasePoint(*figure, *this, utilities);
        end = utilities->segmentPosition(*figure, *this);
    }
    const double t = projectOntoSegment(start, end, point);
    // The quartic through (0, start), (0.5, |middle|) and (1, end), flat at both ends.
    const double c = taperStart, b = taperEnd, m = std::fabs(taperMiddle);
    const double f = 14 * b + 18 * c - 32 * m;
    const double g = 16 * m - 11 * c - 5 * b;
    return c + g * t * t + f * t * t * t + (b - c - f - g) * t * t * t * t;
}
