/*
 * Turns a frame's unfilled strokes and straight limbs into polylines measured by arc length, then
 * removes from those under the eraser the stretch up to the nearest crossings.
 * eraseToIntersections collects the polylines once, takes at most one hit for a curve, sorts the
 * hits and asks findEdgeBoundsOnCurve for the stretch around each. A stroke is cut on its own
 * cubics, found again through the cubic index and parameter kept with the samples, while a limb
 * goes to eraseLimbFigure as two fractions. The polylines show the frame before the first cut, so
 * the hits must be handled in an order that keeps their indices usable.
 */
#include "core/canvasedit/EraseToIntersections.h"

#include "core/canvasedit/LimbErase.h"
#include "geometry/DrawingAnchors.h"
#include "geometry/DrawingSegments.h"
#include "geometry/SampleChains.h"
#include "geometry/Utilities.h"
#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Zero means that the two vectors are parallel, which forEachCrossing uses to drop edge pairs with
// no single meeting point.
double cross(QPointF a, QPointF b) {
    return a.x() * b.y() - a.y() * b.x();
}

// Stores the travel from the first point to each point, and the total in length. A closed square
// of side 10 gets 0, 10, 20, 30 and a length of 40: the closing edge counts in length only. Run it
// after the last change to points or closed, because the helpers below read these values.
void updateArcLengths(EraseIntersectionCurve& curve) {
    const std::size_t n = curve.points.size();
    curve.arcLengths.assign(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        curve.arcLengths[i] =
            curve.arcLengths[i - 1] + Utilities::distance(curve.points[i - 1], curve.points[i]);
    curve.length = n ? curve.arcLengths.back() : 0.0;
    if (curve.closed && n >= 2)
        curve.length += Utilities::distance(curve.points.back(), curve.points.front());
}

// An open polyline of n points has n - 1 edges. A closed one has n, the last running from the last
// point back to the first.
std::size_t edgeCount(const EraseIntersectionCurve& curve) {
    const std::size_t n = curve.points.size();
    if (n < 2)
        return 0;
    return curve.closed ? n : n - 1;
}

// The modulo brings the end of the closing edge round to point 0, so the curve must not be empty.
QPointF edgeEnd(const EraseIntersectionCurve& curve, std::size_t i) {
    return curve.points[(i + 1) % curve.points.size()];
}

double edgeLength(const EraseIntersectionCurve& curve, std::size_t i) {
    if (i + 1 < curve.points.size())
        return curve.arcLengths[i + 1] - curve.arcLengths[i];
    // The closing edge has no entry in arcLengths and is measured directly. Open curves do not get
    // here as long as i stays below edgeCount.
    return Utilities::distance(curve.points.back(), curve.points.front());
}

double widthAt(const EraseIntersectionCurve& curve, std::size_t i) {
    return i < curve.widths.size() ? curve.widths[i] : 0.0;
}

// The other fields mean nothing until found is true: a search without a result also reports
// distance 0, so callers test found first.
struct NearestOnCurve {
    bool found = false;
    // Arc position along the curve, in the same measure as arcLengths.
    double position = 0.0;
    double distance = 0.0;
    // Ink width at that position, blended between the two samples of the edge.
    double width = 0.0;
};

// Edges starting inside the window [lo, hi] are left out (lo < 0: no window).
NearestOnCurve nearestPoint(const EraseIntersectionCurve& curve, QPointF point, double lo = -1,
                            double hi = -1) {
    NearestOnCurve nearest;
    // Squared distances are compared and the root is taken once at the end. On a tie the earlier
    // edge stays.
    double best = 0.0;
    for (std::size_t i = 0; i < edgeCount(curve); ++i) {
        // The window looks at where an edge starts, not at where its nearest point lies, so a long
        // edge starting just before lo is still searched over its full length.
        if (lo >= 0 && curve.arcLengths[i] >= lo && curve.arcLengths[i] <= hi)
            continue;
        const QPointF a = curve.points[i];
        const QPointF d = edgeEnd(curve, i) - a;
        const double squared = QPointF::dotProduct(d, d);
        // Projects the point onto the edge and clamps to its ends. For the edge (0,0) to (10,0)
        // and the point (4,3), t is 40 / 100 = 0.4 and the distance is 3. An edge of almost no
        // length would make the division blow up, so its start stands for it.
        const double t = squared <= 1e-12
                             ? 0.0
                             : std::clamp(QPointF::dotProduct(point - a, d) / squared, 0.0, 1.0);
        const QPointF off = a + d * t - point;
        const double distance = QPointF::dotProduct(off, off);
        if (nearest.found && distance >= best)
            continue;
        best = distance;
        nearest.found = true;
        nearest.position = curve.arcLengths[i] + edgeLength(curve, i) * t;
        const std::size_t j = (i + 1) % curve.points.size();
        nearest.width =
            curve.widths.empty() ? 0.0 : widthAt(curve, i) * (1 - t) + widthAt(curve, j) * t;
    }
    nearest.distance = std::sqrt(best);
    return nearest;
}

QRectF curveBounds(const EraseIntersectionCurve& curve) {
    if (curve.points.empty())
        return {};
    double left = curve.points.front().x(), right = left;
    double top = curve.points.front().y(), bottom = top;
    for (const QPointF& p : curve.points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Sharing a border counts as touching, and so do rectangles without width or height, which a level
// or upright limb has. QRectF::intersects would answer false for those.
bool rectsTouch(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// Calls back with the arc positions on `curve` where it crosses `other`.
void forEachCrossing(const EraseIntersectionCurve& curve, const EraseIntersectionCurve& other,
                     const QRectF& curveRect, const QRectF& otherRect,
                     const std::function<void(double)>& report) {
    if (curve.points.size() < 2 || other.points.size() < 2 || !rectsTouch(curveRect, otherRect))
        return;
    const bool self = &curve == &other;
    const std::size_t edges = edgeCount(curve);
    const std::size_t otherEdges = edgeCount(other);
    for (std::size_t i = 0; i < edges; ++i) {
        const QPointF a = curve.points[i];
        const QPointF r = edgeEnd(curve, i) - a;
        // Neighbouring edges share a sample and would meet there, so a curve is compared with
        // itself from two edges on, which also visits each pair once. On a closed curve the first
        // and last edges are neighbours too and are skipped below.
        for (std::size_t j = self ? i + 2 : 0; j < otherEdges; ++j) {
            if (self && curve.closed && i == 0 && j == edges - 1)
                continue;
            const QPointF b = other.points[j];
            const QPointF q = edgeEnd(other, j) - b;
            // Solves a + r*s = b + q*t. With a = (0,0), r = (10,0), b = (4,-5) and q = (0,10) the
            // denominator is 100, s = 40 / 100 = 0.4 and t = 50 / 100 = 0.5, so the crossing lies
            // 4 units along the first edge.
            const double denominator = cross(r, q);
            // Parallel edges, overlapping ones included, report nothing, and neither do edges
            // without length.
            if (std::fabs(denominator) < 1e-12)
                continue;
            const double s = cross(b - a, q) / denominator;
            const double t = cross(b - a, r) / denominator;
            // Each edge owns its start and not its end, so a crossing through
            // a sample point both polylines share counts once instead of never.
            const double eps = 1e-9;
            if (s < -eps || s >= 1 - eps || t < -eps || t >= 1 - eps)
                continue;
            report(curve.arcLengths[i] + edgeLength(curve, i) * s);
            // A self-crossing lies at two arc positions, and either may be the nearest bound, so
            // both are reported.
            if (self)
                report(curve.arcLengths[j] + edgeLength(curve, j) * t);
        }
    }
}

// Translates an arc position back to a cubic of the stroke and the parameter on it. An index of -1
// means that the samples carry no origins; extractCubicSpan answers it with an empty span.
std::pair<int, double> cubicAtLength(const EraseIntersectionCurve& curve, double position) {
    const std::size_t n = curve.points.size();
    if (n == 0 || curve.sampleCubics.size() != n || curve.sampleParams.size() != n)
        return {-1, 0.0};
    if (n == 1)
        return {curve.sampleCubics.front(), curve.sampleParams.front()};
    position = std::clamp(position, 0.0, curve.length);
    std::size_t i = 0;
    const std::size_t edges = edgeCount(curve);
    // Stops at the first edge that ends at or beyond the position, or else at the last edge.
    while (i + 1 < edges && curve.arcLengths[i] + edgeLength(curve, i) < position - 1e-9)
        ++i;
    const double length = edgeLength(curve, i);
    const double d =
        length <= 1e-9 ? 0.0 : std::clamp((position - curve.arcLengths[i]) / length, 0.0, 1.0);
    const std::size_t j = (i + 1) % n;
    const int k = curve.sampleCubics[i];
    const int k2 = curve.sampleCubics[j];
    // Within one cubic the parameter is interpolated: halfway between samples at 0.25 and 0.5
    // gives 0.375. Parameters of two different cubics cannot be blended, so there the nearer
    // sample is taken.
    if (k == k2 || k < 0 || k2 < 0) {
        const double p = curve.sampleParams[i] * (1 - d) + curve.sampleParams[j] * d;
        return {k < 0 ? k2 : k, std::clamp(p, 0.0, 1.0)};
    }
    return d < 0.5 ? std::pair{k, curve.sampleParams[i]} : std::pair{k2, curve.sampleParams[j]};
}

// Copies the run of cubics from firstParameter on the first to lastParameter on the last,
// splitting the outer ones where a cut falls inside them. An index range that is reversed or out
// of bounds gives an empty span.
std::vector<ThickCubic> extractCubicSpan(const std::vector<ThickCubic>& cubics, int first,
                                         double firstParameter, int last, double lastParameter) {
    std::vector<ThickCubic> span;
    if (first < 0 || first > last || last >= int(cubics.size()))
        return span;
    for (int i = first; i <= last; ++i) {
        ThickCubic cubic = cubics[std::size_t(i)];
        bool cutAtStart = false;
        if (i == first && firstParameter > 1e-6) {
            // A start this close to the end leaves only a sliver, so the cubic is dropped instead
            // of split.
            if (firstParameter >= 0.999999)
                continue;
            ThickCubic head;
            ThickCubic tail;
            cubic.splitAt(firstParameter, head, tail);
            cubic = tail;
            cubic.cornerP0 = cubic.cornerP3 = false;
            cutAtStart = true;
        }
        if (i == last && lastParameter < 0.999999) {
            // After a cut at the start the cubic is only the tail, so the end parameter has to be
            // restated on it. Keeping 0.25 to 0.75 of one cubic splits the tail at 0.5 / 0.75 =
            // 0.667.
            const double e =
                cutAtStart
                    ? std::clamp((lastParameter - firstParameter) / (1 - firstParameter), 0.0, 1.0)
                    : lastParameter;
            if (e <= 1e-6)
                continue;
            ThickCubic head;
            ThickCubic tail;
            cubic.splitAt(e, head, tail);
            cubic = head;
            cubic.cornerP0 = cubic.cornerP3 = false;
        }
        span.push_back(cubic);
    }
    return span;
}

// Replaces the cubics of the curve's chain with the parts outside the bounds. It returns false,
// with the frame unchanged, when the ids, indices or sample origins do not fit the stroke; result
// gets the figure only after a change.
bool cutDrawingStroke(Utilities& utilities, const EraseIntersectionCurve& curve,
                      const EraseCurveEdgeBounds& bounds, Frame& frame, std::set<int>& result) {
    Figure* figure = frame.findFigure(curve.figureId);
    const int segmentIndex = figure ? figure->segmentIndex(curve.segmentId) : -1;
    if (segmentIndex < 0)
        return false;
    Segment& segment = figure->segments[std::size_t(segmentIndex)];
    if (curve.strokeIndex < 0 || curve.strokeIndex >= int(segment.drawingStrokes.size()) ||
        curve.sampleCubics.empty() || curve.sampleCubics.size() != curve.points.size())
        return false;
    const int f = curve.sampleCubics.front();
    const int g = curve.sampleCubics.back();
    if (f < 0 || g < f)
        return false;
    const bool mapped = segment.hasDrawingReferenceRect();
    // The curve was sampled in the scene, so a stroke stored against a reference rectangle is cut
    // as a scene copy and mapped back. The mapping is computed once, before the change, so both
    // directions agree.
    const DrawingAnchorMapping mapping =
        mapped ? computeDrawingAnchorMapping(*figure, segment, &utilities) : DrawingAnchorMapping();
    DrawingStroke& stroke = segment.drawingStrokes[std::size_t(curve.strokeIndex)];
    DrawingStroke copy = mapped ? mapDrawingStrokeToWorld(mapping, stroke, &segment) : stroke;
    if (g >= int(copy.cubics.size()))
        return false;

    std::vector<ThickCubic> keptParts;
    // The erased stretch runs over the first point of a closed chain, which leaves a single run
    // from its end to its start. On a loop of length 40 with start 35 and end 5, positions 5 to 35
    // stay.
    if (bounds.wraps) {
        const auto [from, fromT] = cubicAtLength(curve, bounds.end);
        const auto [to, toT] = cubicAtLength(curve, bounds.start);
        keptParts = extractCubicSpan(copy.cubics, from, fromT, to, toT);
    } else if (!bounds.whole) {
        std::vector<ThickCubic> before;
        std::vector<ThickCubic> after;
        // Remains of 1e-6 or less are dropped on either side. When bounds.whole is set, neither
        // branch runs and nothing of the chain is kept.
        if (bounds.start > 1e-6) {
            const auto [to, toT] = cubicAtLength(curve, bounds.start);
            before = extractCubicSpan(copy.cubics, f, 0.0, to, toT);
        }
        if (bounds.end < curve.length - 1e-6) {
            const auto [from, fromT] = cubicAtLength(curve, bounds.end);
            after = extractCubicSpan(copy.cubics, from, fromT, g, 1.0);
        }
        // A closed chain's two remains join across its first point.
        std::vector<ThickCubic>& head = curve.closed ? after : before;
        std::vector<ThickCubic>& tail = curve.closed ? before : after;
        keptParts = std::move(head);
        keptParts.insert(keptParts.end(), tail.begin(), tail.end());
    }
    // A stroke may hold several chains, and only cubics f to g belong to this one. With ten cubics
    // and a chain on 3 to 5, cubics 0 to 2 and 6 to 9 are carried over around the kept parts.
    std::vector<ThickCubic> cubics(copy.cubics.begin(), copy.cubics.begin() + f);
    cubics.insert(cubics.end(), keptParts.begin(), keptParts.end());
    cubics.insert(cubics.end(), copy.cubics.begin() + g + 1, copy.cubics.end());
    // With no cubic left the stroke itself goes, and the strokes behind it move down one index.
    // That is why the caller cuts the highest index first.
    if (cubics.empty()) {
        segment.drawingStrokes.erase(segment.drawingStrokes.begin() + curve.strokeIndex);
    } else {
        copy.cubics = std::move(cubics);
        if (curve.closed)
            copy.closed = false;
        stroke = mapped ? mapWorldStrokeToDrawing(mapping, copy, &segment) : copy;
    }
    // Removal comes last: figure, segment and stroke must not be used after it, so the id is read
    // from the curve.
    if (figureHasDrawingStrokes(*figure))
        figure->invalidateRenderCache();
    else
        removeFigureFromFrame(frame, frame.figureIndex(curve.figureId));
    result.insert(curve.figureId);
    return true;
}

// Adds a curve for each usable chain of the unfilled strokes. The strokes must come in the order
// of segment.drawingStrokes, because the index kept here is used on that vector when cutting.
void addStrokeCurves(const Figure& figure, const Segment& segment,
                     const std::vector<DrawingStroke>& strokes, bool mapped,
                     std::vector<EraseIntersectionCurve>& curves) {
    DrawingRenderOptions options;
    options.mapped = mapped;
    for (std::size_t s = 0; s < strokes.size(); ++s) {
        const DrawingStroke& stroke = strokes[s];
        if (stroke.filled || stroke.cubics.empty())
            continue;
        std::vector<bool> closed;
        std::vector<std::vector<SampleOrigin>> origins;
        const std::vector<SampleChain> chains = sampleDrawingStroke(
            figure, stroke, figure.drawingStrokeSmoothing, &segment, options, &closed, &origins);
        for (std::size_t c = 0; c < chains.size(); ++c) {
            if (chains[c].size() < 2)
                continue;
            EraseIntersectionCurve curve;
            curve.figureId = figure.id;
            curve.segmentId = segment.id;
            curve.strokeIndex = int(s);
            curve.chainIndex = int(c);
            curve.closed = c < closed.size() && closed[c];
            for (const StrokeSample& sample : chains[c]) {
                curve.points.emplace_back(sample.x, sample.y);
                curve.widths.push_back(sample.width);
            }
            // Origins are attached only when there is one for each sample. A curve without them
            // can still stop the eraser, but cutDrawingStroke refuses to cut it.
            if (c < origins.size() && origins[c].size() == chains[c].size()) {
                for (const SampleOrigin& origin : origins[c]) {
                    curve.sampleCubics.push_back(origin.cubicIndex);
                    curve.sampleParams.push_back(origin.t);
                }
            }
            updateArcLengths(curve);
            if (curve.length > 0.001)
                curves.push_back(std::move(curve));
        }
    }
}

} // namespace

std::vector<EraseIntersectionCurve> collectEraseIntersectionCurves(Utilities& utilities,
                                                                   const Frame& frame) {
    std::vector<EraseIntersectionCurve> curves;
    // Figures that are not candidates belong here too, since their ink also stops the eraser.
    for (const Figure& figure : frame.figures) {
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder)
                continue;
            // Drawn strokes replace the limb: a segment that has them adds no straight line as
            // well.
            if (!segment.drawingStrokes.empty()) {
                const bool mapped = segment.hasDrawingReferenceRect();
                addStrokeCurves(figure, segment,
                                mapped ? drawingStrokesInWorld(figure, segment, &utilities)
                                       : segment.drawingStrokes,
                                mapped, curves);
                continue;
            }
            if (!isTrimmableLimb(segment))
                continue;
            QPointF start = figure.location;
            // A limb runs from its parent's end to its own. With parent -1 it starts at the
            // figure's location, and with a parent id that is not found it is skipped.
            if (segment.parent != -1) {
                const int parent = figure.segmentIndex(segment.parent);
                if (parent < 0)
                    continue;
                start = utilities.segmentPosition(figure, figure.segments[std::size_t(parent)]);
            }
            EraseIntersectionCurve curve;
            curve.figureId = figure.id;
            curve.segmentId = segment.id;
            curve.isLimb = true;
            curve.points = {start, utilities.segmentPosition(figure, segment)};
            const double width = std::max(0.5, figure.thickness * figure.scale * segment.thickness);
            curve.widths = {width, width};
            updateArcLengths(curve);
            // The limb's bounds are later divided by this length, so limbs of almost no length are
            // kept out.
            if (curve.length > 0.001)
                curves.push_back(std::move(curve));
        }
    }
    return curves;
}

EraseCurveEdgeBounds findEdgeBoundsOnCurve(const EraseIntersectionCurve& curve,
                                           const std::vector<EraseIntersectionCurve>& curves,
                                           double position) {
    // The curve must be an element of curves, not a copy, because the tests for the curve itself
    // compare addresses.
    EdgeBoundsCollector collector(curve, position);
    const std::size_t n = curve.points.size();
    const double firstWidth = widthAt(curve, 0);
    const double lastWidth = n ? widthAt(curve, n - 1) : 0.0;
    // The end of a stroke is at distance 0 from its own edge, so the search leaves out edges
    // starting within twice the width of the end, or within 8 units if that is more.
    if (!curve.closed && n >= 2) {
        // A stroke that ends on itself crosses itself there.
        const NearestOnCurve head =
            nearestPoint(curve, curve.points.front(), 0.0, std::max(2 * firstWidth, 8.0));
        // Half of both widths plus one unit counts as contact: with widths 6 and 4 the centre
        // lines may be 6 apart. Thin ink still gets 2.
        if (head.found && head.distance <= std::max(2.0, (head.width + firstWidth) * 0.5 + 1))
            collector.add(head.position);
        const NearestOnCurve tail =
            nearestPoint(curve, curve.points.back(),
                         std::max(0.0, curve.length - std::max(2 * lastWidth, 8.0)), curve.length);
        if (tail.found && tail.distance <= std::max(2.0, (tail.width + lastWidth) * 0.5 + 1))
            collector.add(tail.position);
    }
    const QRectF rect = curveBounds(curve);
    const QRectF grown = rect.adjusted(-8, -8, 8, 8);
    for (const EraseIntersectionCurve& other : curves) {
        const QRectF otherRect = curveBounds(other);
        // The loop also meets the curve itself, which yields its self-crossings. The end test that
        // follows is for two different open curves.
        forEachCrossing(curve, other, rect, otherRect, [&](double at) { collector.add(at); });
        if (&other == &curve || curve.closed || other.closed || n < 2 || other.points.size() < 2 ||
            !rectsTouch(grown, otherRect))
            continue;
        // Ink that merely ends on the curve stops the eraser there too.
        const std::size_t m = other.points.size();
        for (const auto& [end, width] : {std::pair{other.points.front(), widthAt(other, 0)},
                                         std::pair{other.points.back(), widthAt(other, m - 1)}}) {
            const NearestOnCurve on = nearestPoint(curve, end);
            if (on.found && on.distance <= std::max(2.0, (on.width + width) * 0.5 + 1))
                collector.add(on.position);
        }
    }
    return collector.bounds();
}

std::set<int> eraseToIntersections(Utilities& utilities, Frame& frame, const EraserCircle& dab,
                                   const std::set<int>& candidates) {
    std::set<int> result;
    if (candidates.empty())
        return result;
    // The hits point into this vector, so it must not change until the last one is handled. It
    // also means that a cut made in this step does not move the bounds of the next.
    const std::vector<EraseIntersectionCurve> curves =
        collectEraseIntersectionCurves(utilities, frame);
    struct Hit {
        const EraseIntersectionCurve* curve;
        double position;
    };
    std::vector<Hit> hits;
    for (const EraseIntersectionCurve& curve : curves) {
        if (!candidates.count(curve.figureId) || curve.points.size() < 2)
            continue;
        // Only the point nearest to the dab centre counts, so a dab over two stretches of the same
        // curve erases one of them.
        const NearestOnCurve nearest = nearestPoint(curve, dab.centre);
        if (nearest.found && nearest.distance <= dab.reachFor(nearest.width))
            hits.push_back({&curve, nearest.position});
    }
    // Later strokes and chains of a segment go first, so the indices of the
    // hits still waiting stay valid; limbs go last.
    const auto firstCubic = [](const EraseIntersectionCurve& curve) {
        // Chains of one stroke share its cubic list, so the one further back must be cut first.
        // Curves without origins sort behind the others.
        return curve.sampleCubics.empty() ? -1 : curve.sampleCubics.front();
    };
    std::stable_sort(hits.begin(), hits.end(), [&](const Hit& a, const Hit& b) {
        if (a.curve->strokeIndex != b.curve->strokeIndex)
            return a.curve->strokeIndex > b.curve->strokeIndex;
        return firstCubic(*a.curve) > firstCubic(*b.curve);
    });
    for (const Hit& hit : hits) {
        const EraseIntersectionCurve& curve = *hit.curve;
        const EraseCurveEdgeBounds bounds = findEdgeBoundsOnCurve(curve, curves, hit.position);
        // Looked up anew for each hit, since an earlier one may have removed the figure or the
        // segment.
        const Figure* figure = curve.figureId < 0 ? nullptr : frame.findFigure(curve.figureId);
        if (!figure || figure->segmentIndex(curve.segmentId) < 0)
            continue;
        if (!curve.isLimb) {
            cutDrawingStroke(utilities, curve, bounds, frame, result);
            continue;
        }
        if (curve.length <= 0.001)
            continue;
        // The bounds become fractions of the straight limb: with a length of 50, a stretch from 10
        // to 35 gives 0.2 and 0.7.
        const double t0 = std::clamp(bounds.start / curve.length, 0.0, 1.0);
        const double t1 = std::clamp(bounds.end / curve.length, 0.0, 1.0);
        if (t1 <= t0 + 1e-9)
            continue;
        const QPointF first = curve.points.front();
        const QPointF last = curve.points.back();
        const LimbEraseSpan span{curve.segmentId,
                                 t0,
                                 t1,
                                 first,
                                 last,
                                 first + (last - first) * t0,
                                 first + (last - first) * t1};
        std::vector<int> built;
        // Ids that come back in built are reported together with the original one, so the caller
        // learns of both.
        if (eraseLimbFigure(utilities, frame, curve.figureId, QPainterPath(), true, nullptr, &span,
                            &built)) {
            result.insert(curve.figureId);
            result.insert(built.begin(), built.end());
        }
    }
    return result;
}
