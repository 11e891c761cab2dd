// Erasing drawing strokes: cutting outlines by an eraser circle or region,
// splitting strokes at the gaps, and the read-only hit tests.
#include "geometry/DrawingErase.h"

#include "geometry/ClipperUtil.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingTransforms.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/StrokePolylines.h"
#include "geometry/ThickCubicGeometry.h"
#include "geometry/Utilities.h"
#include "model/DrawingStrokeAttributes.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>

namespace {

double squaredLength(const QPointF& v) {
    return v.x() * v.x() + v.y() * v.y();
}

// The width a stroke is erased at: its own thickness on the segment, else the
// figure's thickness unscaled; then the caller's scale.
double erasingWidth(const DrawingStroke& stroke, double fallbackThickness, double widthScale,
                    const Segment* segment) {
    // Only a stroke's own thickness takes the segment's factor: 4 with factor 1.5 and widthScale 2
    // gives 12, while a fallback of 4 gives 8.
    const double own = stroke.hasThickness
                           ? stroke.thickness * (segment ? segment->drawingThicknessFactor() : 1.0)
                           : fallbackThickness;
    return own * widthScale;
}

// Whether the fill of a stroke's outline contours meets the region.
bool contoursTouchRegion(const std::vector<std::vector<QPointF>>& contours,
                         const QPainterPath& region) {
    if (contours.empty())
        return false;
    const QPainterPath fill = contoursToPath(contours);
    return fill.intersects(region) || region.intersects(fill);
}

// Bisection of a coverage change on [lo, hi], twelve steps.
template <typename Covered>
double crossingBetween(double lo, double hi, bool coveredAtLo, Covered&& covered) {
    // Keeps lo on the side that matches coveredAtLo, so the change stays between the bounds.
    // Twelve halvings shrink the interval 4096 times: a step of 0.1 is settled to about 0.00002.
    for (int i = 0; i < 12; ++i) {
        const double m = (lo + hi) / 2;
        if (covered(m) == coveredAtLo)
            lo = m;
        else
            hi = m;
    }
    return (lo + hi) / 2;
}

// Samples coverage at n + 1 even parameters, refines each change by bisection and returns the
// uncovered stretches as cubics. n must be at least 1, as it divides. A covered stretch that falls
// between two samples goes unnoticed.
template <typename Covered>
std::vector<ThickCubic> cutByCoverage(const ThickCubic& cubic, int n, Covered&& covered) {
    std::vector<bool> samples(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        samples[size_t(i)] = covered(double(i) / n);
    // Hands back the cubic itself, corner flags and all, so eraseStrokes can recognise it as
    // unchanged.
    if (std::none_of(samples.begin(), samples.end(), [](bool b) { return b; }))
        return {cubic};
    if (std::all_of(samples.begin(), samples.end(), [](bool b) { return b; }))
        return {};
    std::vector<std::pair<double, double>> kept;
    // Holds where the current uncovered stretch began. 0 is right when the first sample is
    // uncovered; when it is covered, the first crossing overwrites it before use.
    double start = 0.0;
    for (int i = 1; i <= n; ++i) {
        const bool before = samples[size_t(i - 1)];
        // Only changes between neighbours matter. With n = 4 and coverage no, no, yes, yes, no,
        // one crossing lies in 0.25 to 0.5 and ends the first stretch, the other lies in 0.75 to 1
        // and starts the second.
        if (samples[size_t(i)] == before)
            continue;
        const double crossing = crossingBetween(double(i - 1) / n, double(i) / n, before, covered);
        if (before)
            start = crossing;
        else
            kept.emplace_back(start, crossing);
    }
    // An uncovered stretch that reaches the end has no crossing to close it, so it is closed at 1.
    if (!samples.back())
        kept.emplace_back(start, 1.0);

    std::vector<ThickCubic> pieces;
    for (const auto& [a, b] : kept) {
        // Drops slivers, which would otherwise become cubics of practically no length.
        if (b - a <= 1e-5)
            continue;
        ThickCubic piece = cubic;
        ThickCubic first, second;
        if (a > 0) {
            piece.splitAt(a, first, second);
            piece = second;
        }
        if (b < 1) {
            // After the first split the rest runs from a to 1, so b has to be expressed within it:
            // keeping 0.25 to 0.75 splits at 0.25 and then at 0.5 / 0.75, about 0.667. The floor
            // avoids dividing by zero when a is close to 1.
            piece.splitAt(std::clamp((b - a) / std::max(1 - a, 1e-5), 0.0, 1.0), first, second);
            piece = first;
        }
        piece.cornerP0 = piece.cornerP3 = false;
        pieces.push_back(piece);
    }
    return pieces;
}

// Cuts every unfilled stroke's touched pieces with cut(cubic, width).
template <typename Hits, typename Cut>
bool eraseStrokes(std::vector<DrawingStroke>& strokes, double fallbackThickness, double widthScale,
                  const StrokeWidthContext& context, Hits&& hits, Cut&& cut) {
    // hits is the test that spares untouched cubics the sampling in cut. Both receive the same
    // width, so they judge the same ink.
    bool anyChange = false;
    std::vector<DrawingStroke> result;
    result.reserve(strokes.size());
    for (DrawingStroke& stroke : strokes) {
        // Filled strokes pass through whole, because cutting their outline would open the fill;
        // eraseFillsByRegion handles them.
        if (stroke.filled) {
            result.push_back(std::move(stroke));
            continue;
        }
        const double width = erasingWidth(stroke, fallbackThickness, widthScale, context.segment);
        // Keeps the stroke's attributes while its cubics are gathered anew. The remaining pieces
        // stay in this one stroke with gaps between them until splitStrokesAtGaps parts them.
        DrawingStroke copy = stroke;
        copy.cubics.clear();
        bool changed = false;
        for (const ThickCubic& cubic : stroke.cubics) {
            if (!hits(cubic, width)) {
                copy.cubics.push_back(cubic);
                continue;
            }
            std::vector<ThickCubic> pieces = cut(cubic, width);
            // A hit may still cut nothing, when no sample turns out to be covered. Such a cubic is
            // kept as it was and does not count as a change.
            if (pieces.size() == 1 && pieces.front().nearlyEqual(cubic)) {
                copy.cubics.push_back(cubic);
                continue;
            }
            changed = true;
            copy.cubics.insert(copy.cubics.end(), pieces.begin(), pieces.end());
        }
        if (changed) {
            anyChange = true;
            // Once something has been cut out, joining the last cubic to the first would draw
            // across the gap.
            copy.closed = false;
        }
        // A stroke with no cubics left is dropped from the list.
        if (!copy.cubics.empty())
            result.push_back(std::move(copy));
    }
    // Needed even without a change, because filled strokes have already been moved out of the old
    // list.
    strokes = std::move(result);
    return anyChange;
}

// An eraser given in the world, carried into the drawing space of the strokes.
struct DrawingSpaceEraser {
    // In drawing space when the mapping is valid, otherwise exactly as given in the world; the
    // same goes for the circle.
    QPainterPath region;
    EraserCircle circle;
    double widthScale = 1.0;
    // Holds the address of the caller's mapping, so the eraser must not outlive it.
    StrokeWidthContext context;
};

DrawingSpaceEraser toDrawingSpace(const DrawingAnchorMapping& mapping,
                                  const QPainterPath& worldRegion, const EraserCircle* worldCircle,
                                  double widthScale, const Segment* segment) {
    DrawingSpaceEraser eraser;
    eraser.region = worldRegion;
    if (worldCircle)
        eraser.circle = *worldCircle;
    eraser.widthScale = widthScale;
    eraser.context = {segment, &mapping, nullptr, true};
    // Without a valid mapping, points map to themselves, so the world shapes and the width scale
    // already fit the strokes.
    if (!mapping.valid)
        return eraser;
    eraser.region = mapWorldPathToDrawing(mapping, worldRegion, segment);
    if (worldCircle) {
        const double scale = std::max(mapping.scale, 1e-6);
        const double factor = segment ? segment->drawingThicknessFactor() : 1.0;
        // A circle stays a circle here although thickness stretches the drawing only across its
        // axis. The radius is divided by the larger of the two scales: at scale 2, a radius of 12
        // becomes 4 with factor 1.5, but 6 with factor 0.5, since a factor below 1 does not
        // enlarge it.
        eraser.circle = EraserCircle(mapWorldPointToDrawing(mapping, worldCircle->centre, segment),
                                     worldCircle->radius / std::max(scale * factor, scale));
    }
    // Widths shrink with the geometry: at scale 2 a widthScale of 1 becomes 0.5. The thickness
    // factor is left out because erasingWidth applies it.
    eraser.widthScale = widthScale / std::max(mapping.scale, 1e-6);
    return eraser;
}

// Stops at the first hit and changes nothing. With skipFilled, filled strokes are passed over just
// as eraseStrokes passes over them.
template <typename Hits>
bool anyCubicHit(const std::vector<DrawingStroke>& strokes, double fallbackThickness,
                 double widthScale, const Segment* segment, bool skipFilled, Hits&& hits) {
    for (const DrawingStroke& stroke : strokes) {
        if (skipFilled && stroke.filled)
            continue;
        const double width = erasingWidth(stroke, fallbackThickness, widthScale, segment);
        for (const ThickCubic& cubic : stroke.cubics)
            if (hits(cubic, width))
                return true;
    }
    return false;
}

} // namespace

bool regionCoversPoint(const QPainterPath& region, const QPointF& point, double width) {
    if (region.contains(point))
        return true;
    // A point outside the region still counts when the ink around it reaches in. The radius is at
    // least 0.5, so a stroke 0.2 wide is tested as if it were 1 wide.
    const double r = std::max(width / 2, 0.5);
    QPainterPath disc;
    disc.setFillRule(Qt::WindingFill);
    disc.addEllipse(point, r, r);
    return region.intersects(disc);
}

std::vector<ThickCubic> cutCubicByCircle(const ThickCubic& cubic, const EraserCircle& circle,
                                         double baseWidth, const StrokeWidthContext& context,
                                         const Utilities* utilities) {
    // Samples lie about a third of the greatest width apart, but no closer than 2 units: a width
    // of 20 gives 7, while a width of 4 would give 1.4 and is raised to 2.
    const double step =
        std::max(0.35 * maxWidth(cubic, baseWidth, &context, context.figure, utilities), 2.0);
    return cutByCoverage(cubic, sampleCount(cubic, step), [&](double t) {
        // The reach depends on the width at t, so a thin end has to be closer to the circle than a
        // thick middle. Comparing squares avoids a root for each sample and bisection step.
        const double reach = circle.reachFor(widthAt(cubic, baseWidth, t, &context, utilities));
        return squaredLength(cubic.pointAt(t) - circle.centre) <= reach * reach;
    });
}

std::vector<ThickCubic> cutCubicByRegion(const ThickCubic& cubic, const QPainterPath& region,
                                         double baseWidth, const StrokeWidthContext& context,
                                         const Utilities* utilities) {
    const double step =
        std::max(0.35 * maxWidth(cubic, baseWidth, &context, context.figure, utilities), 2.0);
    // Same sampling as for the circle, but each test intersects paths, which costs far more than
    // comparing a distance.
    return cutByCoverage(cubic, sampleCount(cubic, step), [&](double t) {
        return regionCoversPoint(region, cubic.pointAt(t),
                                 widthAt(cubic, baseWidth, t, &context, utilities));
    });
}

bool eraseStrokesByCircle(std::vector<DrawingStroke>& strokes, const EraserCircle& circle,
                          double fallbackThickness, double widthScale,
                          const StrokeWidthContext& context) {
    const Utilities* u = &Utilities::instance();
    // The same width and context go to the hit test and to the cut; with different ones a cubic
    // could be reported as hit at one width and cut at another.
    return eraseStrokes(
        strokes, fallbackThickness, widthScale, context,
        [&](const ThickCubic& c, double w) {
            return hitsCircle(c, circle, w, &context, context.figure, u);
        },
        [&](const ThickCubic& c, double w) { return cutCubicByCircle(c, circle, w, context, u); });
}

bool eraseStrokesByRegion(std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                          double fallbackThickness, double widthScale,
                          const StrokeWidthContext& context) {
    // Returns before eraseStrokes rebuilds the list, so an empty region leaves the strokes
    // untouched.
    if (region.isEmpty())
        return false;
    const Utilities* u = &Utilities::instance();
    return eraseStrokes(
        strokes, fallbackThickness, widthScale, context,
        [&](const ThickCubic& c, double w) {
            return hitsPath(c, region, w, &context, context.figure, u);
        },
        [&](const ThickCubic& c, double w) { return cutCubicByRegion(c, region, w, context, u); });
}

// Erases with the region first and then with the circle on what is left. The strokes stay in
// drawing space; it is the eraser that moves. Filled strokes are not touched by either pass.
bool eraseDrawingStrokes(std::vector<DrawingStroke>& strokes, const DrawingAnchorMapping& mapping,
                         const QPainterPath& worldRegion, const EraserCircle* worldCircle,
                         double fallbackThickness, double widthScale, const Segment* segment) {
    const DrawingSpaceEraser eraser =
        toDrawingSpace(mapping, worldRegion, worldCircle, widthScale, segment);
    bool changed = false;
    if (!eraser.region.isEmpty())
        changed = eraseStrokesByRegion(strokes, eraser.region, fallbackThickness, eraser.widthScale,
                                       eraser.context);
    if (worldCircle)
        changed = eraseStrokesByCircle(strokes, eraser.circle, fallbackThickness, eraser.widthScale,
                                       eraser.context) ||
                  changed;
    return changed;
}

bool fillTouchesRegion(const DrawingStroke& stroke, const QPainterPath& region,
                       double fallbackThickness, double widthScale, const Segment* segment) {
    // Answers only for filled strokes; an unfilled one counts as untouched even when its line
    // crosses the region.
    if (!stroke.filled || region.isEmpty())
        return false;
    return contoursTouchRegion(
        drawingStrokeContoursPlain(stroke,
                                   erasingWidth(stroke, fallbackThickness, widthScale, segment)),
        region);
}

bool anyFillTouchesRegion(const std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                          double fallbackThickness, double widthScale, const Segment* segment) {
    return std::any_of(strokes.begin(), strokes.end(), [&](const DrawingStroke& s) {
        return fillTouchesRegion(s, region, fallbackThickness, widthScale, segment);
    });
}

bool anyFillTouchesWorldRegion(const std::vector<DrawingStroke>& strokes,
                               const DrawingAnchorMapping& mapping, const QPainterPath& worldRegion,
                               double fallbackThickness, double widthScale,
                               const Segment* segment) {
    // There is no circle here, so only the region and the width scale are carried over.
    const DrawingSpaceEraser eraser =
        toDrawingSpace(mapping, worldRegion, nullptr, widthScale, segment);
    return anyFillTouchesRegion(strokes, eraser.region, fallbackThickness, eraser.widthScale,
                                segment);
}

// Subtracts the region from each filled stroke it touches and rebuilds the remains as new filled
// strokes. Unfilled strokes and untouched fills move over as they are, in their old order.
bool eraseFillsByRegion(std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                        double fallbackThickness, double widthScale, const Segment* segment) {
    if (region.isEmpty())
        return false;
    ContourStrokeOptions options;
    options.mode = ContourStrokeOptions::Polygon;
    options.tolerance = 1.0;
    options.smoothing = 0.5;
    bool touched = false;
    std::vector<DrawingStroke> result;
    result.reserve(strokes.size());
    for (DrawingStroke& stroke : strokes) {
        if (!stroke.filled) {
            result.push_back(std::move(stroke));
            continue;
        }
        const auto contours = drawingStrokeContoursPlain(
            stroke, erasingWidth(stroke, fallbackThickness, widthScale, segment));
        if (!contoursTouchRegion(contours, region)) {
            result.push_back(std::move(stroke));
            continue;
        }
        touched = true;
        // A visible outline outlives the erased fill: it becomes a stroke of its own, and the
        // pieces of fill carry no line.
        const bool keepsOutline = stroke.effectiveThickness(fallbackThickness) > 1e-6;
        bool first = true;
        // An erased fill may leave several pieces or none. With none and no outline to keep, the
        // stroke disappears, and the result is still true.
        for (const BlobContourSet& piece : ClipperUtil::eraseContours(contours, region, 1.0)) {
            DrawingStroke fill = strokeFromContours(piece, stroke, options);
            if (fill.cubics.empty())
                continue;
            if (keepsOutline) {
                // hasThickness must be set along with the zero, or the fill would take the
                // fallback thickness and gain a line of its own.
                fill.thickness = 0;
                fill.hasThickness = true;
            } else if (first) {
                // Without an outline, the first piece that survives inherits the id, so what
                // refers to the stroke still finds one. With an outline the id stays on the
                // original stroke instead.
                fill.strokeId = stroke.strokeId;
            }
            // Reached only by a piece that has cubics, so an empty one does not use up the turn to
            // inherit the id.
            first = false;
            result.push_back(std::move(fill));
        }
        if (keepsOutline) {
            // Pushed after its fill pieces, so the outline follows them in the list. The holes go
            // because they belong to the fill.
            stroke.filled = false;
            stroke.holes.clear();
            result.push_back(std::move(stroke));
        }
    }
    strokes = std::move(result);
    return touched;
}

bool eraseFillsByWorldRegion(std::vector<DrawingStroke>& strokes,
                             const DrawingAnchorMapping& mapping, const QPainterPath& worldRegion,
                             double fallbackThickness, double widthScale, const Segment* segment) {
    const DrawingSpaceEraser eraser =
        toDrawingSpace(mapping, worldRegion, nullptr, widthScale, segment);
    return eraseFillsByRegion(strokes, eraser.region, fallbackThickness, eraser.widthScale,
                              segment);
}

// Breaks each stroke wherever a cubic starts too far from the end of the one before, and drops
// strokes without cubics. It returns true only when the list was rebuilt.
bool splitStrokesAtGaps(std::vector<DrawingStroke>& strokes, const Figure& figure,
                        const Segment* segment) {
    // The smoothing setting is a percentage: 50 gives 0.5, and values outside 0 to 100 are held at
    // the ends.
    const double s = std::clamp(figure.drawingStrokeSmoothing / 100, 0.0, 1.0);
    const double factor = segment ? segment->drawingThicknessFactor() : 1.0;
    // The run starts of every stroke are found before anything moves, so an
    // unchanged list is left exactly as the caller gave it.
    bool changed = false;
    std::vector<std::vector<size_t>> runStarts(strokes.size());
    for (size_t k = 0; k < strokes.size(); ++k) {
        const DrawingStroke& stroke = strokes[k];
        if (stroke.cubics.empty()) {
            // A stroke without cubics gets no run starts, so the second pass emits nothing for it;
            // that removal counts as a change.
            changed = true;
            continue;
        }
        const double thickness = stroke.effectiveThickness(figure.thickness);
        std::vector<size_t>& starts = runStarts[k];
        starts.push_back(0);
        for (size_t i = 1; i < stroke.cubics.size(); ++i) {
            const ThickCubic& cubic = stroke.cubics[i];
            const double gap = std::sqrt(squaredLength(cubic.p0 - stroke.cubics[i - 1].p3));
            // Wider ink bridges wider gaps. With smoothing 50, pressure 1, thickness 10 and both
            // scales 1 the limit is 0.37 * 10 = 3.7; at thickness 2 it would be 0.74, so the floor
            // of 1.5 applies.
            const double limit = std::max((0.3 * s + 0.22) * std::max(cubic.pressure0, 0.0) *
                                              thickness * factor * figure.scale,
                                          1.5);
            if (gap > limit)
                starts.push_back(i);
        }
        changed = changed || starts.size() > 1;
    }
    if (!changed)
        return false;
    std::vector<DrawingStroke> result;
    result.reserve(strokes.size());
    for (size_t k = 0; k < strokes.size(); ++k) {
        DrawingStroke& stroke = strokes[k];
        const std::vector<size_t>& starts = runStarts[k];
        // A stroke in one run is moved across whole and keeps its id.
        if (starts.size() == 1) {
            result.push_back(std::move(stroke));
            continue;
        }
        for (size_t r = 0; r < starts.size(); ++r) {
            // Runs are half-open: six cubics with starts 0, 2 and 5 become the cubics 0 to 1, 2 to
            // 4 and 5 alone.
            const size_t end = r + 1 < starts.size() ? starts[r + 1] : stroke.cubics.size();
            DrawingStroke part = stroke;
            part.cubics.assign(stroke.cubics.begin() + long(starts[r]),
                               stroke.cubics.begin() + long(end));
            // The first run keeps the stroke's id and the later ones get fresh ones, so no two
            // parts share an id.
            if (r > 0 || part.strokeId.isEmpty())
                part.strokeId = newStrokeId();
            result.push_back(std::move(part));
        }
    }
    strokes = std::move(result);
    return true;
}

bool strokesHitByCircle(const std::vector<DrawingStroke>& strokes, const EraserCircle& circle,
                        double fallbackThickness, double widthScale,
                        const StrokeWidthContext& context, bool skipFilled) {
    const Utilities* u = &Utilities::instance();
    // Uses the same hitsCircle test and width as eraseStrokesByCircle. A hit does not promise a
    // change, since the cut may still find no covered sample.
    return anyCubicHit(strokes, fallbackThickness, widthScale, context.segment, skipFilled,
                       [&](const ThickCubic& c, double w) {
                           return hitsCircle(c, circle, w, &context, context.figure, u);
                       });
}

bool strokesHitByWorldCircle(const std::vector<DrawingStroke>& strokes,
                             const DrawingAnchorMapping& mapping, const EraserCircle& worldCircle,
                             double fallbackThickness, double widthScale, const Segment* segment,
                             bool skipFilled) {
    // The region is left empty, as only the circle is read afterwards.
    const DrawingSpaceEraser eraser =
        toDrawingSpace(mapping, {}, &worldCircle, widthScale, segment);
    return strokesHitByCircle(strokes, eraser.circle, fallbackThickness, eraser.widthScale,
                              eraser.context, skipFilled);
}

bool strokesHitByRegion(const std::vector<DrawingStroke>& strokes, const QPainterPath& region,
                        double fallbackThickness, double widthScale,
                        const StrokeWidthContext& context, bool skipFilled) {
    // An empty region hits nothing, in line with eraseStrokesByRegion.
    if (region.isEmpty())
        return false;
    const Utilities* u = &Utilities::instance();
    return anyCubicHit(strokes, fallbackThickness, widthScale, context.segment, skipFilled,
                       [&](const ThickCubic& c, double w) {
                           return hitsPath(c, region, w, &context, context.figure, u);
                       });
}

bool strokesHitByWorldRegion(const std::vector<DrawingStroke>& strokes,
                             const DrawingAnchorMapping& mapping, const QPainterPath& worldRegion,
                             double fallbackThickness, double widthScale, const Segment* segment,
                             bool skipFilled) {
    const DrawingSpaceEraser eraser =
        toDrawingSpace(mapping, worldRegion, nullptr, widthScale, segment);
    return strokesHitByRegion(strokes, eraser.region, fallbackThickness, eraser.widthScale,
                              eraser.context, skipFilled);
}

void EdgeBoundsCollector::add(double length) {
    // Clamped to the curve, so a recorded value is never negative; that is what lets a negative
    // field stand for nothing recorded yet. The curve must be set before the first call.
    const double v = std::clamp(length, 0.0, std::max(curve->length, 0.0));
    found = true;
    if (largest < 0 || largest < v)
        largest = v;
    if (smallest < 0 || smallest > v)
        smallest = v;
    // The tolerance lets an edge lying on the pivot count on both sides. With the pivot at 10,
    // edges at 4 and 15 give 4 below and 15 above, while an edge at 10 takes both places.
    if (v <= pivot + 1e-6 && (largestAtOrBelowPivot < 0 || largestAtOrBelowPivot < v))
        largestAtOrBelowPivot = v;
    if (v >= pivot - 1e-6 && (smallestAtOrAbovePivot < 0 || smallestAtOrAbovePivot > v))
        smallestAtOrAbovePivot = v;
}

EraseCurveEdgeBounds EdgeBoundsCollector::bounds() const {
    EraseCurveEdgeBounds b;
    const double total = curve->length;
    // With no edge recorded there is nothing to stop at, so the bounds cover the whole curve.
    if (!found) {
        b.whole = true;
        b.end = total;
        return b;
    }
    bool wrapped = false;
    if (largestAtOrBelowPivot >= 0) {
        b.start = largestAtOrBelowPivot;
    } else if (curve->closed) {
        // Nothing lies before the pivot, so a closed curve is followed back over its seam to its
        // last edge. With length 100, pivot 5 and edges at 20 and 80, the bounds start at 80, end
        // at 20 and wrap.
        b.start = largest;
        wrapped = true;
    }
    if (smallestAtOrAbovePivot >= 0) {
        b.end = smallestAtOrAbovePivot;
    } else if (curve->closed) {
        // The mirror case: with no edge after the pivot, the stretch runs on over the seam to the
        // first edge.
        b.end = smallest;
        wrapped = true;
    } else {
        // An open curve has no seam to cross, so the stretch ends where the curve does.
        b.end = total;
    }
    b.wraps = wrapped;
    // A single edge on a closed curve is met from both directions: an edge at 40 with the pivot at
    // 5 gives start and end 40. That stretch is the full loop, so it is reported as whole, from 0
    // to the total, rather than as an empty one.
    if (wrapped && std::fabs(b.start - b.end) <= 1e-6) {
        b.wraps = false;
        b.whole = true;
        b.start = 0;
        b.end = total;
    }
    return b;
}
