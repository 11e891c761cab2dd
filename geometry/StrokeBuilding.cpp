// Building drawing strokes from polylines, polygons, fitted curves and contours.
#include "geometry/StrokeBuilding.h"

#include "geometry/ClipperUtil.h"
#include "geometry/CubicFitting.h"
#include "geometry/PointMath.h"
#include "geometry/PolylineCleanup.h"
#include "geometry/PressureProfile.h"
#include "geometry/StrokePolylines.h"
#include "model/DrawingStrokeAttributes.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace PointMath;

// The profile is read at each cubic's own t0 and t1, so neighbours that share a t value get the
// same pressure where they meet.
DrawingStroke drawingStrokeFromFittedCubics(const std::vector<FittedCubic>& cubics,
                                            const std::vector<double>& pressureProfile) {
    DrawingStroke stroke;
    for (const FittedCubic& f : cubics) {
        ThickCubic c;
        c.p0 = f.p0;
        c.cp1 = f.p1;
        c.cp2 = f.p2;
        c.p3 = f.p3;
        c.pressure0 = pressureProfileAt(pressureProfile, f.t0);
        c.pressure1 = pressureProfileAt(pressureProfile, f.t1);
        const double span = f.t1 - f.t0;
        // With no profile, or a span too short to hold samples worth fitting, the inner pressures
        // lie on the straight line between the end ones: ends of 0.2 and 0.8 give 0.4 and 0.6.
        if (pressureProfile.empty() || span <= 1e-9) {
            c.pressureCp1 = c.pressure0 + (c.pressure1 - c.pressure0) / 3;
            c.pressureCp2 = c.pressure0 + 2 * (c.pressure1 - c.pressure0) / 3;
        } else {
            std::tie(c.pressureCp1, c.pressureCp2) =
                fitPressureControls(c.pressure0, c.pressure1, pressureProfile, f.t0, span);
        }
        stroke.cubics.push_back(c);
    }
    stroke.strokeId = newStrokeId();
    return stroke;
}

DrawingStroke drawingStrokeFromPolyline(const std::vector<QPointF>& points,
                                        const std::vector<double>& pressures) {
    DrawingStroke stroke;
    if (points.size() < 2)
        return stroke;
    // The pressure list may be shorter than the point list, so the index is checked before the
    // value is read.
    auto pressureOf = [&](size_t i) {
        return i < pressures.size() ? std::clamp(pressures[i], 0.0, 1.0) : 1.0;
    };
    // A repeated point still gives a zero-length piece, so piece i - 1 belongs to the edge ending
    // at point i, and n points give n - 1 pieces.
    for (size_t i = 1; i < points.size(); ++i) {
        ThickCubic c;
        c.p0 = points[i - 1];
        c.p3 = points[i];
        // Controls at the thirds make the cubic run along its chord at even speed, so t is also
        // the share of the length covered. From x = 0 to x = 30 they sit at 10 and 20.
        c.cp1 = c.p0 + (c.p3 - c.p0) * 0.3333333333333333;
        c.cp2 = c.p0 + (c.p3 - c.p0) * 0.6666666666666666;
        c.pressure0 = pressureOf(i - 1);
        c.pressure1 = pressureOf(i);
        // The same thirds make the pressure linear in t, in step with the position.
        c.pressureCp1 = c.pressure0 + (c.pressure1 - c.pressure0) / 3;
        c.pressureCp2 = c.pressure0 + 2 * (c.pressure1 - c.pressure0) / 3;
        stroke.cubics.push_back(c);
    }
    stroke.strokeId = newStrokeId();
    return stroke;
}

DrawingStroke closedPolygonStroke(const std::vector<QPointF>& points) {
    DrawingStroke stroke;
    const size_t n = points.size();
    if (n < 3)
        return stroke;
    for (size_t i = 0; i < n; ++i) {
        const QPointF& a = points[i];
        // The modulo leads the last point back to the first: 4 points give the edges 0-1, 1-2, 2-3
        // and 3-0. If the list repeats its first point at the end, that closing edge has no length
        // and is skipped below.
        const QPointF& b = points[(i + 1) % n];
        if (lengthOf(b - a) <= 1e-4)
            continue;
        ThickCubic c;
        // Controls lying on the ends keep the piece straight but not evenly paced: t = 0.25 is
        // only 0.15625 of the way from a to b, unlike the pieces of drawingStrokeFromPolyline.
        c.p0 = c.cp1 = a;
        c.cp2 = c.p3 = b;
        c.cornerP0 = c.cornerP3 = true;
        stroke.cubics.push_back(c);
    }
    // The id is set even if every edge was skipped, so a caller has to test cubics to learn
    // whether there is an outline, as strokeFromContours does.
    stroke.strokeId = newStrokeId();
    return stroke;
}

DrawingStroke strokeFromContour(const std::vector<QPointF>& contour,
                                const ContourStrokeOptions& options) {
    const std::vector<QPointF> points =
        simplifyContour(contour, options.smoothing > 0 ? options.smoothing : 0.5);
    if (points.size() < 3)
        return {};
    // A tolerance of 0 or less leads to the polygon even in Fitted mode.
    if (options.mode == ContourStrokeOptions::Fitted && options.tolerance > 0) {
        const std::vector<FittedCubic> fitted = fitClosedChainCubics(points, options.tolerance);
        // At least one piece must have its ends more than 1e-4 apart. For an empty fit any_of is
        // false, and the && below then keeps back() and front() from being called on an empty
        // vector.
        const bool usable = std::any_of(fitted.begin(), fitted.end(), [](const FittedCubic& f) {
            return lengthOf(f.p3 - f.p0) > 1e-4;
        });
        // The fit may miss its own start by up to 0.5; with a larger gap the polygon is built from
        // the same simplified points instead.
        if (usable && lengthOf(fitted.back().p3 - fitted.front().p0) <= 0.5)
            return drawingStrokeFromFittedCubics(fitted, {});
    }
    return closedPolygonStroke(points);
}

DrawingStroke strokeFromContours(const BlobContourSet& region, const DrawingStroke& style,
                                 const ContourStrokeOptions& options) {
    DrawingStroke result = strokeFromContour(region.outer, options);
    // Leaving before any style is copied keeps a failed result recognisable by its empty cubics.
    if (result.cubics.empty())
        return result;
    result.filled = true;
    result.closed = true;
    // A linked swatch goes before a plain colour, and the template's current colour is copied
    // along with the link.
    if (style.colorLink->linked) {
        result.colorLink.edit().link(style.colorLink->swatchId);
        result.color = style.color;
        result.hasColor = true;
    } else if (style.hasColor) {
        result.setColor(style.color);
    }
    if (style.hasBrush)
        result.setBrushSettings(style.brush);
    if (style.hasThickness)
        result.setThickness(style.thickness);
    if (style.fillLink->linked)
        result.setLinkedFillGradient(style.fillLink->swatchId, style.fillGradient);
    else if (style.hasFill || style.filled)
        result.setFillGradient(style.fillGradient);
    if (style.hasFillTexture)
        result.setFillTexture(style.fillTexture);
    if (style.hasFillPaintMode)
        result.setFillPaintMode(style.fillPaintMode);
    result.joinStyle = style.joinStyle;
    ContourStrokeOptions holeOptions;
    // Holes are polygons whatever mode the outer contour uses; strokeFromContour reads the
    // tolerance only in Fitted mode, so just the smoothing matters here.
    holeOptions.mode = ContourStrokeOptions::Polygon;
    holeOptions.tolerance = 1.0;
    holeOptions.smoothing = options.smoothing;
    for (const std::vector<QPointF>& hole : region.holes) {
        if (hole.size() < 3)
            continue;
        DrawingStroke holeStroke = strokeFromContour(hole, holeOptions);
        // Only the pieces of the hole are kept, its id and other attributes are dropped. A hole
        // that simplification reduces to fewer than 3 points comes back without pieces and is left
        // out.
        if (!holeStroke.cubics.empty())
            result.holes.push_back(std::move(holeStroke.cubics));
    }
    return result;
}

QRectF drawingStrokeSampleBounds(const Figure& figure, const Segment& segment,
                                 const DrawingStroke& stroke, Utilities* utilities) {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const auto& polyline :
         drawingStrokeWorldPolylines(figure, segment, stroke, nullptr, utilities))
        for (const QPointF& p : polyline) {
            // The first point seeds all four sides. Starting from the zeros would pull the origin
            // into the bounds: x values of 5 to 9 have to give a left side of 5, not 0.
            if (!any) {
                left = right = p.x();
                top = bottom = p.y();
                any = true;
            }
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    return any ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF();
}

QPointF evaluateCubicBezier(const ThickCubic& cubic, double t) {
    return cubic.pointAt(t);
}

bool insertAnchorInChain(std::vector<ThickCubic>& cubics, int index, double t) {
    if (index < 0 || size_t(index) >= cubics.size())
        return false;
    ThickCubic first, second;
    cubics[size_t(index)].splitAt(t, first, second);
    first.cornerP0 = first.cornerP3 = false;
    second.cornerP0 = second.cornerP3 = false;
    cubics[size_t(index)] = first;
    // Later pieces move up by one, so indices, iterators and references a caller holds into the
    // chain have to be renewed. Splitting piece 1 of 3 puts the halves at 1 and 2 and the old
    // piece 2 at 3.
    cubics.insert(cubics.begin() + index + 1, second);
    return true;
}

bool insertAnchorInChainClamped(std::vector<ThickCubic>& cubics, int index, double& t) {
    if (index < 0 || size_t(index) >= cubics.size())
        return false;
    // The index is checked before this line because insertAnchorInChain would refuse it only after
    // t had been changed. A t of 0.05 becomes 0.12, and the caller sees the value really used.
    t = std::clamp(t, 0.12, 0.88);
    return insertAnchorInChain(cubics, index, t);
}

QPainterPath contoursToPath(const std::vector<std::vector<QPointF>>& contours) {
    QPainterPath path;
    // With the odd-even rule a contour inside another one cuts a hole, whichever way the two run.
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& contour : contours)
        if (contour.size() >= 3) {
            path.addPolygon(QPolygonF(contour.begin(), contour.end()));
            path.closeSubpath();
        }
    return path;
}

bool pointInContour(const QPointF& point, const BlobContourSet& region) {
    return ClipperUtil::pointInContour(point, region.outer);
}
