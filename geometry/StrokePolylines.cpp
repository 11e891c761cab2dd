/*
 * Turns the cubic pieces of a drawing stroke into polygons and places them for the segment that
 * holds the drawing. flattenCubicChain samples the pieces, drawingStrokeContours builds the outer
 * ring and holes from the samples, and drawingStrokePolylines adds wobble and taper.
 * drawingStrokeWorldPolylines chooses the placement first, hands it down through the options and
 * finishes what is left. The anchor mapping is applied in one of these last two functions
 * depending on the segment's taper, so their conditions must be kept in step.
 * polylinesContainPoint is a separate hit test on contours of this form.
 */
#include "geometry/StrokePolylines.h"

#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingRenderOptions.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/InkPlacement.h"
#include "geometry/PolylineThinning.h"
#include "geometry/RenderThickness.h"
#include "geometry/Utilities.h"
#include "geometry/WobbleKey.h"
#include "model/Figure.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int maxAdaptiveDepth = 8;

double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Neighbouring pieces share an end point, and this test keeps the shared point from entering
// twice. A NaN distance fails the comparison too, so such a point is dropped unless it is the
// first.
void appendPoint(std::vector<QPointF>& polyline, const QPointF& point) {
    if (polyline.empty() || distance(polyline.back(), point) >= 0.001)
        polyline.push_back(point);
}

struct Bezier {
    QPointF p0, c1, c2, p3;

    QPointF at(double t) const {
        const double s = 1.0 - t;
        return p0 * (s * s * s) + c1 * (3 * s * s * t) + c2 * (3 * s * t * t) + p3 * (t * t * t);
    }

    // Halves the curve at t = 0.5 by repeated midpoints. Both halves get the same m, so they meet
    // exactly.
    void split(Bezier& first, Bezier& second) const {
        const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2;
        const QPointF d = (a + b) / 2, e = (b + c) / 2;
        const QPointF m = (d + e) / 2;
        first = {p0, a, d, m};
        second = {m, e, c, p3};
    }
};

// Appends only the end of each part that is flat enough, so the caller must have added the start
// already. The first half is walked before the second, which keeps the points in curve order. A
// straight piece 16 long with evenly spaced controls is split once and adds the points at 8 and
// 16.
void subdivideCubicAdaptive(const Bezier& cubic, int depth, std::vector<QPointF>& polyline) {
    const double chord = distance(cubic.p3, cubic.p0);
    // A piece that returns close to its start has a short chord however far it bulges, so the
    // middle of the curve is compared with the middle of the chord as well.
    const double deviation = distance(cubic.at(0.5), (cubic.p0 + cubic.p3) / 2);
    // The depth limit ends the recursion for huge pieces: 8 halvings give at most 256 parts.
    if (depth >= maxAdaptiveDepth || (chord <= 8.0 && deviation <= 1.5)) {
        appendPoint(polyline, cubic.p3);
        return;
    }
    Bezier first, second;
    cubic.split(first, second);
    subdivideCubicAdaptive(first, depth + 1, polyline);
    subdivideCubicAdaptive(second, depth + 1, polyline);
}

} // namespace

std::vector<QPointF> flattenCubicChain(const std::vector<ThickCubic>& cubics, int quality) {
    std::vector<QPointF> polyline;
    if (cubics.empty())
        return polyline;
    // The adaptive branch adds piece ends only, so the start of the chain has to go in here.
    appendPoint(polyline, cubics.front().p0);
    const double step = quality == FlattenCoarse ? 6.0 : 2.0;
    const int minPoints = quality == FlattenCoarse ? 3 : 4;
    const int maxPoints = quality == FlattenCoarse ? 8 : 16;
    for (const ThickCubic& piece : cubics) {
        const Bezier cubic{piece.p0, piece.cp1, piece.cp2, piece.p3};
        if (quality == FlattenAdaptive) {
            subdivideCubicAdaptive(cubic, 0, polyline);
            continue;
        }
        // The chord, not the curve length, sets the count.
        const int n =
            std::clamp(int(std::ceil(distance(cubic.p3, cubic.p0) / step)), minPoints, maxPoints);
        // n is at least 3, so n - 1 is never zero and t runs from exactly 0 to exactly 1. A chord
        // of 10 gives 5 fine points, at t = 0, 0.25, 0.5, 0.75 and 1. The point at t = 0 repeats
        // the end of the previous piece and is dropped by appendPoint.
        for (int j = 0; j < n; ++j)
            appendPoint(polyline, cubic.at(double(j) / (n - 1)));
    }
    return thinnedLoop(polyline);
}

// The width only sets how far apart open ends may lie and still be joined; the contours are not
// thickened by it.
std::vector<std::vector<QPointF>> drawingStrokeContours(const DrawingStroke& stroke, double width,
                                                        int quality) {
    std::vector<std::vector<QPointF>> contours;
    std::vector<QPointF> outer = flattenCubicChain(stroke.cubics, quality);
    if (outer.size() >= 3) {
        const double gap = distance(outer.front(), outer.back());
        if (stroke.closed || stroke.filled) {
            if (gap > 0.001)
                outer.back() = outer.front();
        } else {
            // An open stroke whose ends nearly meet is closed.
            const double snap = width > 1e-9 && width / 2 > 1.5 ? width / 2 : 1.5;
            // With a width of 10 the ends may be 5 apart, so a gap of 4 is closed; with a width of
            // 2 the limit stays 1.5 and the same gap remains.
            if (gap > 0.001 && gap <= snap)
                outer.back() = outer.front();
        }
        // Thinned again because an end moved onto the start repeats it. This can shorten the ring,
        // hence the second count.
        outer = thinnedLoop(outer);
        if (outer.size() >= 3)
            contours.push_back(std::move(outer));
    }
    // Holes are added even when the outer contour was left out, so the first entry of the result
    // need not be the outer one.
    for (const std::vector<ThickCubic>& hole : stroke.holes) {
        std::vector<QPointF> polyline = flattenCubicChain(hole, quality);
        if (polyline.size() >= 3)
            contours.push_back(std::move(polyline));
    }
    return contours;
}

std::vector<std::vector<QPointF>> drawingStrokeContoursPlain(const DrawingStroke& stroke,
                                                             double width) {
    return drawingStrokeContours(stroke, width, FlattenFine);
}

bool polylinesContainPoint(const std::vector<std::vector<QPointF>>& polylines,
                           const QPointF& point) {
    QPainterPath path;
    // Under this rule the direction of the rings matters: a hole wound against its outer ring sums
    // to 0 and is outside, one wound the same way sums to 2 and still counts as inside.
    path.setFillRule(Qt::WindingFill);
    for (const std::vector<QPointF>& polyline : polylines) {
        if (polyline.size() < 3)
            continue;
        path.moveTo(polyline.front());
        for (std::size_t i = 1; i < polyline.size(); ++i)
            path.lineTo(polyline[i]);
        path.closeSubpath();
    }
    return !path.isEmpty() && path.contains(point);
}

std::vector<std::vector<QPointF>>
drawingStrokePolylines(const Figure& figure, const DrawingStroke& stroke, const Segment* segment,
                       const WobbleKey* wobble, const DrawingRenderOptions& options, int quality) {
    // The width is worked out without the mapping, so it is removed from a copy; the caller's
    // options are still needed for the mapping step below.
    DrawingRenderOptions local = options;
    local.mapping = nullptr;
    if (segment && segment->hasDrawingReferenceRect()) {
        local.localSpace = true;
        local.bendByTaper = false;
    }
    const double width = renderThickness(stroke, figure, segment, figure.scale, local);
    std::vector<std::vector<QPointF>> contours = drawingStrokeContours(stroke, width, quality);
    if (wobble && wobble->isActive()) {
        const WobbleKey closed = wobble->closedVariant();
        // Wobble comes before taper and mapping, so it acts in the space of the pieces. Each
        // contour passes its own index.
        for (std::size_t i = 0; i < contours.size(); ++i)
            applyClosedPolylineWobble(contours[i], closed, unsigned(i));
    }
    // Without a taper the contours go back unmapped even if the options carry a mapping; the
    // caller has to apply it.
    if (!segment || local.ignoreTaper || !segment->hasTaper())
        return contours;
    if (!local.inkPlaced && !local.mapped && !local.rawWidths) {
        const Utilities& utilities = Utilities::instance();
        for (std::vector<QPointF>& contour : contours)
            for (QPointF& p : contour)
                p = taperPointAcrossAxis(p, *segment, nullptr, &figure, &utilities,
                                         local.localSpace);
    }
    // Tests the caller's options because local.mapping was cleared above.
    if (options.mapped && options.mapping && options.mapping->valid && !options.inkPlaced &&
        !options.rawWidths)
        for (std::vector<QPointF>& contour : contours)
            contour = mapDrawingPolygonToWorld(*options.mapping, segment, contour, 1.0);
    return contours;
}

std::vector<std::vector<QPointF>> drawingStrokeWorldPolylines(const Figure& figure,
                                                              const Segment& segment,
                                                              const DrawingStroke& stroke,
                                                              const WobbleKey* wobble,
                                                              Utilities* utilities) {
    DrawingRenderOptions options;
    // Declared outside the branch because options keeps a pointer to it until
    // drawingStrokePolylines has returned.
    DrawingAnchorMapping mapping;
    InkPlacement placement;
    if (segment.hasDrawingReferenceRect() && utilities) {
        // Placement along the spine takes precedence; the anchor mapping is computed only when
        // there is none.
        if (utilities->inkPlacement(figure, segment, placement)) {
            options.inkPlaced = true;
        } else {
            mapping = computeDrawingAnchorMapping(figure, segment, utilities);
            if (mapping.valid) {
                options.mapping = &mapping;
                options.mapped = true;
                options.localSpace = true;
            }
        }
    }
    std::vector<std::vector<QPointF>> contours =
        drawingStrokePolylines(figure, stroke, &segment, wobble, options, FlattenFine);
    if (options.inkPlaced) {
        for (std::vector<QPointF>& contour : contours)
            for (QPointF& p : contour)
                p = Utilities::mapPointAlongSpine(placement, p);
    } else if (mapping.valid && !segment.hasTaper()) {
        // drawingStrokePolylines maps tapered segments itself, so mapping them here too would
        // apply it twice.
        for (std::vector<QPointF>& contour : contours)
            contour = mapDrawingPolygonToWorld(mapping, &segment, contour, 0.5);
    }
    return contours;
}
