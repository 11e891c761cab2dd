/*
 * Builds closed outlines as lists of cubic pieces laid end to end, the last one ending where the
 * first begins. buildShapePath picks the builder: ellipse and heart are fixed sets of curves,
 * while diamonds, polygons and stars are corner lists passed through roundedPolygonPath, and
 * rectangles have their own rounding. Without rounding, the cornered shapes fall back to
 * straightPolygonPath. closedCubicPath turns such a list into a painter path.
 */
#include "geometry/ShapeOutline.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Control distances of a quarter ellipse and of a rounded corner.
constexpr double ellipseKappa = 0.5522847498307936;
constexpr double cornerKappa = 0.551915024494;

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// The point moved from a toward b by the distance; a itself for a degenerate edge.
QPointF toward(QPointF a, QPointF b, double distance) {
    // The length test keeps the division finite when both points coincide.
    const double l = length(b - a);
    return l > 1e-6 ? a + (b - a) * (distance / l) : a;
}

// Four quarter arcs, clockwise on screen from the top. The handles scale separately with each half
// axis, so a 200 by 100 rectangle gets handles of about 55.2 across and 27.6 down.
std::vector<ThickCubic> ellipse(const QRectF& r) {
    const double cx = r.center().x(), cy = r.center().y();
    const double kw = r.width() / 2 * ellipseKappa, kh = r.height() / 2 * ellipseKappa;
    const double L = r.left(), R = r.right(), T = r.top(), B = r.bottom();
    return {cubicPiece({cx, T}, {cx + kw, T}, {R, cy - kh}, {R, cy}),
            cubicPiece({R, cy}, {R, cy + kh}, {cx + kw, B}, {cx, B}),
            cubicPiece({cx, B}, {cx - kw, B}, {L, cy + kh}, {L, cy}),
            cubicPiece({L, cy}, {L, cy - kh}, {cx - kw, T}, {cx, T})};
}

// Coordinates are fractions of the rectangle. The pieces run from the notch over the right lobe to
// the tip at the bottom middle, and back up the left side to the notch.
std::vector<ThickCubic> heart(const QRectF& r) {
    const auto at = [&r](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    return {cubicPiece(at(0.5, 0.25), at(0.6, 0.05), at(0.95, 0.05), at(0.95, 0.35)),
            cubicPiece(at(0.95, 0.35), at(0.95, 0.55), at(0.635, 0.815), at(0.5, 1)),
            cubicPiece(at(0.5, 1), at(0.365, 0.815), at(0.05, 0.55), at(0.05, 0.35)),
            cubicPiece(at(0.05, 0.35), at(0.05, 0.05), at(0.4, 0.05), at(0.5, 0.25))};
}

} // namespace

ThickCubic cubicPiece(QPointF p0, QPointF cp1, QPointF cp2, QPointF p3, bool sharp0, bool sharp3) {
    ThickCubic c;
    c.p0 = p0;
    c.cp1 = cp1;
    c.cp2 = cp2;
    c.p3 = p3;
    c.cornerP0 = sharp0;
    c.cornerP3 = sharp3;
    return c;
}

bool isStarIndent(double indent) {
    // Both starPolygonPoints and buildShapePath decide by this test, so the number of corners and
    // the star flag agree. Indents up to about 0.00009 count as none.
    return std::clamp(indent, 0.0, 90.0) / 90.0 > 1e-6;
}

std::vector<QPointF> starPolygonPoints(QPointF centre, double radiusX, double radiusY, int points,
                                       double indent) {
    const int n = std::clamp(points, 3, 12);
    const double s = std::clamp(indent, 0.0, 90.0);
    std::vector<QPointF> result;
    if (!isStarIndent(s)) {
        for (int i = 0; i < n; ++i) {
            // y grows downward, so -90 degrees is the top and rising angles run clockwise: four
            // corners come out top, right, bottom, left.
            const double a = qDegreesToRadians(i * 360.0 / n - 90.0);
            result.emplace_back(centre.x() + std::cos(a) * radiusX,
                                centre.y() + std::sin(a) * radiusY);
        }
        return result;
    }
    // The inner radius falls linearly with the indent: 45 gives 0.55 of the outer one and 90 gives
    // 0.1, so the inner corners never reach the centre.
    const double inner = 1.0 - (s / 90.0) * 0.9;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = qDegreesToRadians(i * 360.0 / (2 * n) - 90.0);
        const double f = i % 2 == 0 ? 1.0 : inner;
        result.emplace_back(centre.x() + std::cos(a) * f * radiusX,
                            centre.y() + std::sin(a) * f * radiusY);
    }
    return result;
}

std::vector<ThickCubic> straightPolygonPath(const std::vector<QPointF>& points) {
    std::vector<ThickCubic> result;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo joins the last corner to the first. Handles placed on the piece's own ends
        // make the cubic a straight line.
        const QPointF a = points[i], b = points[(i + 1) % n];
        result.push_back(cubicPiece(a, a, b, b, true, true));
    }
    return result;
}

double cornerRadius(const std::vector<QPointF>& points, int index, double rounding,
                    double cornerFactor) {
    const int n = int(points.size());
    if (n == 0)
        return 0.0;
    const QPointF p = points[std::size_t(index)];
    // Adding n before the modulo keeps the index from going negative at corner 0.
    const double a = length(p - points[std::size_t((index - 1 + n) % n)]);
    const double b = length(p - points[std::size_t((index + 1) % n)]);
    if (a <= 1e-6 || b <= 1e-6)
        return 0.0;
    // This is the distance cut from both edges at the corner. Edges of 10 and 6 with full rounding
    // and a factor of 0.5 give 3. While rounding times factor is at most 0.5, the cuts from an
    // edge's two ends cannot overlap.
    return std::min(a, b) * rounding * cornerFactor;
}

std::vector<ThickCubic> roundedPolygonPath(const std::vector<QPointF>& points, double rounding,
                                           bool star, double cornerFactor) {
    if (rounding <= 1e-6)
        return straightPolygonPath(points);
    std::vector<ThickCubic> result;
    const int n = int(points.size());
    // A star rounds only its outer (even) corners.
    const auto rounds = [star](int i) { return !star || i % 2 == 0; };
    // Each turn adds the straight rest of edge i to h and then the curve around corner h, so the
    // last turn rounds corner 0 and closes the outline.
    for (int i = 0; i < n; ++i) {
        const int h = (i + 1) % n;
        const QPointF pi = points[std::size_t(i)], ph = points[std::size_t(h)];
        QPointF s = pi, e = ph;
        const double ci = cornerRadius(points, i, rounding, cornerFactor);
        const double ch = cornerRadius(points, h, rounding, cornerFactor);
        if (rounds(i) && ci > 1e-6)
            s = toward(pi, ph, ci);
        if (rounds(h) && ch > 1e-6)
            e = toward(ph, pi, ch);
        // Skips an edge its two cuts have used up, as in a fully rounded diamond, where each cut
        // takes half of the edge.
        if (length(e - s) > 1e-4)
            result.push_back(cubicPiece(s, s, e, e));
        // The curve runs from e, the cut before the corner, to d, the equal cut after it; its
        // handles lie on the two edges, pointing at the corner.
        if (rounds(h) && ch > 1e-6) {
            const QPointF d = toward(ph, points[std::size_t((h + 1) % n)], ch);
            if (length(d - e) > 1e-4)
                result.push_back(
                    cubicPiece(e, e + (ph - e) * cornerKappa, d + (ph - d) * cornerKappa, d));
        }
    }
    return result;
}

std::vector<ThickCubic> roundedRectPath(const QRectF& rect, double rounding) {
    const double L = rect.left(), R = rect.right(), T = rect.top(), B = rect.bottom();
    // Full rounding makes the radius half the shorter side: a 100 by 40 rectangle gets 20, its
    // upright edges shrink to nothing and edge() leaves them out.
    const double r = std::min(rect.width(), rect.height()) * rounding * 0.5;
    if (r <= 1e-6)
        return straightPolygonPath({{L, T}, {R, T}, {R, B}, {L, B}});
    const double k = r * cornerKappa;
    std::vector<ThickCubic> result;
    const auto edge = [&result](QPointF a, QPointF b) {
        if (length(b - a) > 1e-4)
            result.push_back(cubicPiece(a, a, b, b));
    };
    // Starts just right of the top left corner and goes clockwise; the last corner curve ends at
    // this same point.
    edge({L + r, T}, {R - r, T});
    result.push_back(cubicPiece({R - r, T}, {R - r + k, T}, {R, T + r - k}, {R, T + r}));
    edge({R, T + r}, {R, B - r});
    result.push_back(cubicPiece({R, B - r}, {R, B - r + k}, {R - r + k, B}, {R - r, B}));
    edge({R - r, B}, {L + r, B});
    result.push_back(cubicPiece({L + r, B}, {L + r - k, B}, {L, B - r + k}, {L, B - r}));
    edge({L, B - r}, {L, T + r});
    result.push_back(cubicPiece({L, T + r}, {L, T + r - k}, {L + r - k, T}, {L + r, T}));
    return result;
}

std::vector<ThickCubic> buildShapePath(int type, const QRectF& rect, double pointRounding,
                                       int starPoints, double starIndent) {
    const double rounding = std::clamp(pointRounding, 0.0, 100.0) / 100.0;
    const QPointF c = rect.center();
    switch (type) {
    case 1:
        return roundedRectPath(rect, rounding);
    case 2:
        return roundedPolygonPath({QPointF(c.x(), rect.top()), QPointF(rect.right(), c.y()),
                                   QPointF(c.x(), rect.bottom()), QPointF(rect.left(), c.y())},
                                  rounding, false, 0.5);
    case 3:
        // Without an indent the star flag is false and every corner is rounded. The factor 0.45
        // leaves at least a tenth of each edge straight even at full rounding.
        return roundedPolygonPath(
            starPolygonPoints(c, rect.width() / 2, rect.height() / 2, starPoints, starIndent),
            rounding, isStarIndent(starIndent), 0.45);
    case 4:
        return heart(rect);
    default:
        return ellipse(rect);
    }
}

QPainterPath closedCubicPath(const std::vector<ThickCubic>& pieces) {
    QPainterPath path;
    // An empty list has no front piece to start from.
    if (pieces.empty())
        return path;
    path.moveTo(pieces.front().p0);
    // Only the first p0 is used, so each piece must begin where the one before it ends; a gap
    // would bend the curve.
    for (const ThickCubic& c : pieces)
        path.cubicTo(c.cp1, c.cp2, c.p3);
    path.closeSubpath();
    return path;
}
