#include "core/frames/StrokePairing.h"

#include "core/frames/CheapestPairs.h"
#include "core/frames/HandlePolarMemo.h"
#include "core/frames/Interpolation.h"
#include "core/frames/StrokeInterpolation.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Inline: the pairing and the turn of a partner ask it for every stroke.
double distance(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

const Segment* segmentOf(const Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

double polylineLength(const std::vector<QPointF>& points) {
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += distance(points[i - 1], points[i]);
    return length;
}

// Σ|a_i - b_i|; the largest double when the counts differ.
double pointwiseDistance(const std::vector<QPointF>& a, const std::vector<QPointF>& b) {
    if (a.size() != b.size())
        return std::numeric_limits<double>::max();
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += distance(a[i], b[i]);
    return sum;
}

// Points of a cubic at fractions of its arc length, from a table of chords:
// far cheaper than asking a painter path for each point, and as exact as the
// stroke sampling needs.
class CubicArcTable {
public:
    explicit CubicArcTable(const ThickCubic& cubic) {
        m_points[0] = cubic.p0;
        for (int i = 1; i <= steps; ++i) {
            m_points[i] = evaluateCubicBezier(cubic, double(i) / steps);
            m_lengths[i] = m_lengths[i - 1] + distance(m_points[i - 1], m_points[i]);
        }
    }

    double length() const { return m_lengths[steps]; }

    QPointF pointAtFraction(double fraction) const {
        const double s = std::clamp(fraction, 0.0, 1.0) * length();
        const auto after = std::lower_bound(m_lengths.begin() + 1, m_lengths.end(), s);
        const int i = std::min(int(after - m_lengths.begin()), steps);
        const double span = m_lengths[i] - m_lengths[i - 1];
        const double f = span > 1e-12 ? (s - m_lengths[i - 1]) / span : 0.0;
        return m_points[i - 1] + (m_points[i] - m_points[i - 1]) * f;
    }

private:
    static constexpr int steps = 32;
    std::array<QPointF, steps + 1> m_points;
    std::array<double, steps + 1> m_lengths{};
};

// One stroke of the rebuilt segment before ordering: the descriptors it
// blends or fades, by index into A's and B's; -1 where a side is missing.
struct StrokeBlendEntry {
    double order = 0.0;
    int strokeA = -1;
    int strokeB = -1;
};

// A stroke fading out or in: its own line and attributes, widths scaled.
StrokeBlendPlan planOf(const StrokeDescriptor& d, const Figure& figure, const QColor& figureColor,
                       double widthScale) {
    const DrawingStroke& stroke = *d.stroke;
    StrokeBlendPlan plan;
    plan.points = d.samples().points;
    for (const double width : d.samples().widths)
        plan.widths.push_back(width * widthScale);
    plan.thickness = stroke.effectiveThickness(figure.thickness);
    plan.thicknessSet = stroke.hasThickness;
    plan.brush = stroke.effectiveBrushSettings(figure.brush);
    plan.brushSet = stroke.hasBrush;
    plan.strokeId = stroke.strokeId;
    plan.joinStyle = stroke.joinStyle;
    plan.colour = stroke.effectiveColor(figureColor);
    plan.colourSet = stroke.hasColor;
    return plan;
}

// A pair whose cubic counts differ: centre lines resampled to one count,
// B's turned round when that lies nearer.
StrokeBlendPlan sampledBlend(const StrokeDescriptor& da, const StrokeDescriptor& db,
                             const Figure& figureA, const Figure& figureB,
                             const QColor& figureColorA, const QColor& figureColorB, double t) {
    const DrawingStroke& a = *da.stroke;
    const DrawingStroke& b = *db.stroke;
    const StrokeSamples& sa = da.samples();
    const StrokeSamples& sb = db.samples();
    const int n = std::clamp(int(std::max(sa.points.size(), sb.points.size())), 8, 128);
    std::vector<QPointF> pa, pb;
    std::vector<double> wa, wb;
    resampleStrokeSamples(sa.points, sa.widths, n, pa, wa);
    resampleStrokeSamples(sb.points, sb.widths, n, pb, wb);
    std::vector<QPointF> pbReversed(pb.rbegin(), pb.rend());
    if (pointwiseDistance(pa, pbReversed) < pointwiseDistance(pa, pb)) {
        pb = std::move(pbReversed);
        std::reverse(wb.begin(), wb.end());
    }
    StrokeBlendPlan plan;
    const std::size_t count = std::min(pa.size(), pb.size());
    for (std::size_t i = 0; i < count; ++i) {
        plan.points.push_back(pa[i] + (pb[i] - pa[i]) * t);
        plan.widths.push_back(lerp(wa[i], wb[i], t));
    }
    const double ta = a.effectiveThickness(figureA.thickness);
    const double tb = b.effectiveThickness(figureB.thickness);
    if (ta != tb || a.hasThickness || b.hasThickness) {
        plan.thickness = lerp(ta, tb, t);
        plan.thicknessSet = true;
    } else {
        plan.thickness = ta;
    }
    const StrokeBrushSettings brushA = a.effectiveBrushSettings(figureA.brush);
    const StrokeBrushSettings brushB = b.effectiveBrushSettings(figureB.brush);
    plan.brushSet = !(brushA == brushB) || a.hasBrush || b.hasBrush;
    plan.brush = plan.brushSet && t >= 0.5 ? brushB : brushA;
    plan.joinStyle = t >= 0.5 ? b.joinStyle : a.joinStyle;
    const QColor colourA = a.effectiveColor(figureColorA);
    const QColor colourB = b.effectiveColor(figureColorB);
    if (colourA != colourB || a.hasColor || b.hasColor) {
        plan.colour = lerpColor(colourA, colourB, t);
        plan.colourSet = true;
    }
    plan.strokeId = !a.strokeId.isEmpty() ? a.strokeId : b.strokeId;
    return plan;
}

bool drawingStrokesEqual(const DrawingStroke& a, const Figure& figureA, const DrawingStroke& b,
                         const Figure& figureB) {
    const auto chainsEqual = [](const std::vector<ThickCubic>& x,
                                const std::vector<ThickCubic>& y) {
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!x[i].nearlyEqual(y[i], 0.5, 0.01))
                return false;
        }
        return true;
    };
    // The shapes first: strokes that differ mostly differ there, and the
    // attributes are resolved against the figures at more cost.
    if (!chainsEqual(a.cubics, b.cubics) ||
        a.effectiveColor(figureA.effectiveColor()) != b.effectiveColor(figureB.effectiveColor()) ||
        !(a.effectiveBrushSettings(figureA.brush) == b.effectiveBrushSettings(figureB.brush)) ||
        a.effectiveThickness(figureA.thickness) != b.effectiveThickness(figureB.thickness) ||
        a.hasThickness != b.hasThickness || a.filled != b.filled ||
        a.holes.size() != b.holes.size())
        return false;
    if (a.filled && !(a.effectiveFillGradient(figureA.effectiveFillGradient()) ==
                      b.effectiveFillGradient(figureB.effectiveFillGradient())))
        return false;
    for (std::size_t i = 0; i < a.holes.size(); ++i) {
        if (!chainsEqual(a.holes[i], b.holes[i]))
            return false;
    }
    return true;
}

// A stroke both keys hold as it is, resolving the same against both figures,
// is kept as drawn: blending it would only send its handles through their
// polar form and back, off by a rounding. A fill blends its paint and holes,
// so filled strokes are left to the blend.
bool keptAsDrawn(const DrawingStroke& a, const DrawingStroke& b, const StrokeFallbacks& fallbacks) {
    return !a.filled && fallbacks.colorsAlike && fallbacks.brushesAlike &&
           fallbacks.thicknessA == fallbacks.thicknessB && a == b;
}

// Whether B's stroke, turned round, lies nearer A's by the sums of their
// ends' distances. Plain square roots decide unless the sums are too close
// to call (or out of the range where squares stay exact enough): hypot, a
// library call for every distance, then decides as it always has.
bool liesNearerTurned(const DrawingStroke& a, const DrawingStroke& b) {
    const QPointF& startA = a.cubics.front().p0;
    const QPointF& endA = a.cubics.back().p3;
    const QPointF& startB = b.cubics.front().p0;
    const QPointF& endB = b.cubics.back().p3;
    const auto roughly = [](const QPointF& p, const QPointF& q) {
        const double dx = q.x() - p.x();
        const double dy = q.y() - p.y();
        return std::sqrt(dx * dx + dy * dy);
    };
    const double straight = roughly(startA, startB) + roughly(endA, endB);
    const double crossed = roughly(endA, startB) + roughly(startA, endB);
    // Each rough distance is within a few roundings of hypot's.
    const double scale = straight + crossed;
    if (scale > 1e-100 && scale < 1e100 && std::abs(straight - crossed) > 1e-12 * scale)
        return straight > crossed;
    return distance(startA, startB) + distance(endA, endB) >
           distance(endA, startB) + distance(startA, endB);
}

// A pair with as many cubics on each side, cubic by cubic, B's turned round
// when that lies nearer, written into a stroke just made. The cubics go into
// the room of the stroke C copied from A's, when C had it, and its id, most
// often A's own, comes along so that it need not be shared again.
void blendPairedStrokes(DrawingStroke& r, const StrokeDescriptor& pa, const StrokeDescriptor& pb,
                        double t, const StrokeFallbacks& fallbacks,
                        std::vector<DrawingStroke>& givenUp,
                        SegmentHandlePolars* segmentPolarsA, SegmentHandlePolars* segmentPolarsB) {
    const DrawingStroke& sa = *pa.stroke;
    const DrawingStroke& sb = *pb.stroke;
    const std::optional<DrawingStroke> turned =
        liesNearerTurned(sa, sb) ? std::optional(sb.reversed()) : std::nullopt;
    if (std::size_t(pa.index) < givenUp.size()) {
        DrawingStroke& old = givenUp[std::size_t(pa.index)];
        r.cubics = std::move(old.cubics);
        r.strokeId = std::move(old.strokeId);
    }
    // A turned partner is a stroke of its own, not the key's.
    CubicHandleMemo* memoA =
        segmentPolarsA ? segmentPolarsA->stroke(std::size_t(pa.index)) : nullptr;
    CubicHandleMemo* memoB =
        segmentPolarsB && !turned ? segmentPolarsB->stroke(std::size_t(pb.index)) : nullptr;
    interpolateDrawingStroke(r, sa, turned ? *turned : sb, t, fallbacks, memoA, memoB);
}

// The lists one segment's blend works in.
struct SegmentBlendLists {
    std::vector<DrawingStroke> givenUp;
    std::vector<StrokeDescriptor> strokesA;
    std::vector<StrokeDescriptor> strokesB;
    std::vector<int> matchA;
    std::vector<int> matchB;
    std::vector<std::pair<std::size_t, std::size_t>> idsOfB;
    std::vector<StrokeBlendEntry> entries;
};

// Empties the lists when the blend ends, their room kept: the descriptors
// point into the keys, and cubics no stroke took back are freed.
class ListsInUse {
public:
    explicit ListsInUse(SegmentBlendLists& lists)
        : m_lists(lists) {}
    ~ListsInUse() {
        m_lists.givenUp.clear();
        m_lists.strokesA.clear();
        m_lists.strokesB.clear();
        m_lists.idsOfB.clear();
        m_lists.entries.clear();
    }
    ListsInUse(const ListsInUse&) = delete;
    ListsInUse& operator=(const ListsInUse&) = delete;

private:
    SegmentBlendLists& m_lists;
};

// Each of A's strokes with an id paired with the first of B's holding it,
// into the lists' matches, which start unpaired.
void pairStrokesById(const std::vector<StrokeDescriptor>& da,
                     const std::vector<StrokeDescriptor>& db, SegmentBlendLists& lists) {
    std::vector<int>& matchA = lists.matchA;
    std::vector<int>& matchB = lists.matchB;
    matchA.assign(da.size(), -1);
    matchB.assign(db.size(), -1);
    // B's strokes with ids by the hashes of their ids, the first of equal
    // hashes first: each of A's strokes pairs with the first of B's holding
    // its id, and ids are compared only where their hashes meet.
    std::vector<std::pair<std::size_t, std::size_t>>& idsOfB = lists.idsOfB;
    for (std::size_t k = 0; k < db.size(); ++k) {
        const QString& id = db[k].stroke->strokeId;
        if (!id.isEmpty())
            idsOfB.emplace_back(qHash(id), k);
    }
    std::sort(idsOfB.begin(), idsOfB.end());
    for (std::size_t j = 0; j < da.size(); ++j) {
        const QString& id = da[j].stroke->strokeId;
        if (id.isEmpty())
            continue;
        const std::size_t hash = qHash(id);
        auto found =
            std::lower_bound(idsOfB.begin(), idsOfB.end(), std::pair(hash, std::size_t(0)));
        while (found != idsOfB.end() && found->first == hash &&
               db[found->second].stroke->strokeId != id)
            ++found;
        if (found == idsOfB.end() || found->first != hash)
            continue;
        const std::size_t k = found->second;
        if (matchA[j] == -1 && matchB[k] == -1) {
            matchA[j] = int(k);
            matchB[k] = int(j);
        }
    }
}

} // namespace

const StrokeSamples& StrokeDescriptor::samples() const {
    if (m_samples)
        return *m_samples;
    m_samples = std::make_unique<StrokeSamples>();
    StrokeSamples& s = *m_samples;
    const double worldThickness = stroke->worldThickness(*figure, segment, figure->scale);
    for (const ThickCubic& cubic : stroke->cubics) {
        const CubicArcTable arc(cubic);
        const int h = std::max(3, int(std::ceil(arc.length() / 6.0)));
        for (int k = 0; k <= h; ++k) {
            const double u = double(k) / h;
            s.points.push_back(arc.pointAtFraction(u));
            s.widths.push_back(cubic.pressureAt(u) * worldThickness);
        }
    }
    s.start = s.points.front();
    s.end = s.points.back();
    QPointF sum;
    for (const QPointF& point : s.points)
        sum += point;
    s.centroid = sum / double(s.points.size());
    s.length = polylineLength(s.points);
    return s;
}

void describeSegmentStrokes(const Figure& figure, int segmentId,
                            std::vector<StrokeDescriptor>& descriptors) {
    descriptors.clear();
    const Segment* segment = segmentOf(figure, segmentId);
    if (!segment)
        return;
    descriptors.reserve(segment->drawingStrokes.size());
    for (std::size_t index = 0; index < segment->drawingStrokes.size(); ++index) {
        const DrawingStroke& stroke = segment->drawingStrokes[index];
        // Every cubic gives four samples or more.
        if (stroke.cubics.empty())
            continue;
        StrokeDescriptor& d = descriptors.emplace_back();
        d.stroke = &stroke;
        d.figure = &figure;
        d.segment = segment;
        d.index = int(index);
    }
}

void resampleStrokeSamples(const std::vector<QPointF>& points, const std::vector<double>& widths,
                           int count, std::vector<QPointF>& outPoints,
                           std::vector<double>& outWidths) {
    outPoints.clear();
    outWidths.clear();
    if (points.empty() || widths.empty() || count <= 0)
        return;
    if (points.size() == 1 || widths.size() == 1 || count == 1) {
        outPoints.push_back(points.front());
        outWidths.push_back(widths.front());
        return;
    }
    const std::size_t usable = std::min(points.size(), widths.size());
    std::vector<double> lengths{0.0};
    for (std::size_t i = 1; i < usable; ++i)
        lengths.push_back(lengths.back() + distance(points[i - 1], points[i]));
    const double total = lengths.back();
    if (total <= 1e-6) {
        outPoints.assign(std::size_t(count), points.front());
        outWidths.assign(std::size_t(count), widths.front());
        return;
    }
    std::size_t e = 1;
    for (int k = 0; k < count; ++k) {
        const double d = double(k) / (count - 1) * total;
        while (e < usable - 1 && lengths[e] < d)
            ++e;
        const double f = (d - lengths[e - 1]) / std::max(lengths[e] - lengths[e - 1], 1e-6);
        outPoints.push_back(points[e - 1] + (points[e] - points[e - 1]) * f);
        outWidths.push_back(widths[e - 1] + (widths[e] - widths[e - 1]) * f);
    }
}

void interpolateDrawingSegment(Figure& c, const Figure& a, const Figure& b, int segmentId, double t,
                               bool baking, FigureHandlePolars* polarsA,
                               FigureHandlePolars* polarsB) {
    if (c.segmentIndex(segmentId) < 0)
        return;
    const int indexA = a.segmentIndex(segmentId);
    const int indexB = b.segmentIndex(segmentId);
    const Segment* sa = indexA < 0 ? nullptr : &a.segments[std::size_t(indexA)];
    const Segment* sb = indexB < 0 ? nullptr : &b.segments[std::size_t(indexB)];
    const bool hasA = sa && !sa->drawingStrokes.empty() && !sa->polyfillPlaceholder;
    const bool hasB = sb && !sb->drawingStrokes.empty() && !sb->polyfillPlaceholder;
    if (!hasA && !hasB)
        return;
    const bool bothRef =
        hasA && hasB && sa->hasDrawingReferenceRect() && sb->hasDrawingReferenceRect();
    Segment* target = c.drawingSegmentById(segmentId);
    if (!target)
        return;
    // The strokes C copied from A, each at its place in A's segment, hand
    // their cubics' room to the blended strokes, which mostly need as many:
    // a segment of many strokes then blends without freeing and allocating
    // one block per stroke. The lists of the blend stay from one segment to
    // the next: an in-between of many figures allocates them once.
    thread_local SegmentBlendLists lists;
    const ListsInUse inUse(lists);
    std::vector<DrawingStroke>& givenUp = lists.givenUp;
    std::swap(givenUp, target->drawingStrokes);

    std::vector<StrokeDescriptor>& da = lists.strokesA;
    std::vector<StrokeDescriptor>& db = lists.strokesB;
    if (hasA)
        describeSegmentStrokes(a, segmentId, da);
    if (hasB)
        describeSegmentStrokes(b, segmentId, db);

    // One figure's memo serves one side: laying out the second segment could
    // move the first.
    if (polarsB == polarsA)
        polarsB = nullptr;
    SegmentHandlePolars* segmentPolarsA =
        polarsA && hasA ? polarsA->segment(std::size_t(indexA), *sa) : nullptr;
    SegmentHandlePolars* segmentPolarsB =
        polarsB && hasB ? polarsB->segment(std::size_t(indexB), *sb) : nullptr;
    std::vector<int>& matchA = lists.matchA;
    std::vector<int>& matchB = lists.matchB;
    // A pairing by id the segment's memo kept stands while both sides hold
    // the same ids; one made anew is kept when every stroke paired by id.
    const bool whole = hasA && hasB && da.size() == sa->drawingStrokes.size() &&
                       db.size() == sb->drawingStrokes.size();
    if (whole && segmentPolarsA &&
        segmentPolarsA->idPairing().holds(sa->drawingStrokes, sb->drawingStrokes)) {
        matchA = segmentPolarsA->idPairing().partners;
        matchB = segmentPolarsA->idPairing().partnersOfPartner;
    } else {
        pairStrokesById(da, db, lists);
        const auto paired = [](const std::vector<int>& match) {
            return std::find(match.begin(), match.end(), -1) == match.end();
        };
        if (whole && segmentPolarsA && paired(matchA) && paired(matchB)) {
            StrokeIdPairing pairing;
            for (const DrawingStroke& stroke : sa->drawingStrokes)
                pairing.ids.push_back(stroke.strokeId);
            for (const DrawingStroke& stroke : sb->drawingStrokes)
                pairing.partnerIds.push_back(stroke.strokeId);
            pairing.partners = matchA;
            pairing.partnersOfPartner = matchB;
            polarsA->keepIdPairing(*segmentPolarsA, std::move(pairing));
        }
    }
    matchCheapestPairs(
        da.size(), db.size(),
        [&](std::size_t j, std::size_t k) {
            const StrokeSamples& x = da[j].samples();
            const StrokeSamples& y = db[k].samples();
            const double ends = std::min(distance(x.start, y.start) + distance(x.end, y.end),
                                         distance(x.start, y.end) + distance(x.end, y.start));
            return 0.4 * ends + distance(x.centroid, y.centroid) +
                   0.35 * std::abs(x.length - y.length) +
                   12.0 * std::abs(da[j].index - db[k].index);
        },
        [&](std::size_t j, std::size_t k, double cost) {
            return !(cost > 2.0 * std::max(da[j].samples().length, db[k].samples().length) + 80.0);
        },
        matchA, matchB);

    std::vector<StrokeBlendEntry>& entries = lists.entries;
    for (std::size_t j = 0; j < da.size(); ++j) {
        const int k = matchA[j];
        const double order =
            k == -1 ? da[j].index : db[std::size_t(k)].index * t + da[j].index * (1.0 - t);
        entries.push_back({order, int(j), k});
    }
    for (std::size_t k = 0; k < db.size(); ++k) {
        if (matchB[k] == -1)
            entries.push_back({db[k].index + 0.25, -1, int(k)});
    }
    const auto byOrder = [](const StrokeBlendEntry& x, const StrokeBlendEntry& y) {
        return x.order < y.order;
    };
    // Strokes that keep their places come in order already: a stable sort
    // would leave them as they are, after taking a buffer for it. (A t that
    // is not finite can make orders NaN, which no order sorts.)
    if (!std::isfinite(t) || !std::is_sorted(entries.begin(), entries.end(), byOrder))
        std::stable_sort(entries.begin(), entries.end(), byOrder);

    const QColor colorA = a.effectiveColor();
    const QColor colorB = b.effectiveColor();
    const QColor fallbackColor = c.effectiveColor();
    const StrokeFallbacks fallbacks(colorA, colorB, a.brush, b.brush, a.thickness, b.thickness);
    const GradientData& fillA = a.effectiveFillGradient();
    const GradientData& fillB = b.effectiveFillGradient();
    for (const StrokeBlendEntry& entry : entries) {
        const StrokeDescriptor* pa =
            entry.strokeA == -1 ? nullptr : &da[std::size_t(entry.strokeA)];
        const StrokeDescriptor* pb =
            entry.strokeB == -1 ? nullptr : &db[std::size_t(entry.strokeB)];
        const DrawingStroke* sa = pa ? pa->stroke : nullptr;
        const DrawingStroke* sb = pb ? pb->stroke : nullptr;
        if (sa && sb && sa->cubics.size() == sb->cubics.size()) {
            // Kept or built straight into the result: a segment of many
            // strokes holds no second copy of them. Strokes in the segment's
            // own space go in as they are, and are blended where they stay.
            const bool kept = keptAsDrawn(*sa, *sb, fallbacks);
            if (bothRef && kept) {
                target->drawingStrokes.push_back(*sa);
            } else if (bothRef) {
                blendPairedStrokes(target->drawingStrokes.emplace_back(), *pa, *pb, t, fallbacks,
                                   givenUp, segmentPolarsA, segmentPolarsB);
            } else {
                DrawingStroke stroke;
                if (kept)
                    stroke = *sa;
                else
                    blendPairedStrokes(stroke, *pa, *pb, t, fallbacks, givenUp, segmentPolarsA,
                                       segmentPolarsB);
                addDrawingStroke(c, std::move(stroke), &Utilities::instance(), segmentId, false,
                                 -1);
            }
            continue;
        }
        const StrokeBlendPlan plan = pa && pb ? sampledBlend(*pa, *pb, a, b, colorA, colorB, t)
                                     : pa     ? planOf(*pa, a, colorA, 1.0 - t)
                                              : planOf(*pb, b, colorB, t);
        appendInterpolatedStroke(c, plan, baking, fallbackColor, bothRef, segmentId, sa, sb, t,
                                 fillA, fillB);
    }
}

DrawingSegmentIds drawingSegmentIds(const Figure& figure) {
    DrawingSegmentIds ids;
    for (const Segment& segment : figure.segments) {
        if (!segment.drawingStrokes.empty() && !segment.polyfillPlaceholder)
            ids.push_back(segment.id);
    }
    return ids;
}

DrawingSegmentIds unionDrawingSegmentIds(const DrawingSegmentIds& idsA,
                                         const DrawingSegmentIds& idsB) {
    DrawingSegmentIds ids;
    ids.reserve(idsA.size() + idsB.size());
    for (const DrawingSegmentIds* list : {&idsA, &idsB}) {
        for (const int id : *list) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    return ids;
}

bool drawingSegmentsEqual(const Figure& a, const Figure& b, int segmentId) {
    const Segment* sa = segmentOf(a, segmentId);
    const Segment* sb = segmentOf(b, segmentId);
    if (!sa || !sb || sa->drawingStrokes.size() != sb->drawingStrokes.size())
        return false;
    const auto& strokesA = sa->drawingStrokes;
    const auto& strokesB = sb->drawingStrokes;
    const auto allIds = [](const std::vector<DrawingStroke>& strokes) {
        return std::all_of(strokes.begin(), strokes.end(),
                           [](const DrawingStroke& s) { return s.hasStrokeId(); });
    };
    const bool byId = allIds(strokesA) && allIds(strokesB);
    for (std::size_t i = 0; i < strokesA.size(); ++i) {
        const DrawingStroke* other = &strokesB[i];
        if (byId) {
            const auto match =
                std::find_if(strokesB.begin(), strokesB.end(), [&](const DrawingStroke& s) {
                    return s.strokeId == strokesA[i].strokeId;
                });
            if (match == strokesB.end())
                return false;
            other = &*match;
        }
        if (!drawingStrokesEqual(strokesA[i], a, *other, b))
            return false;
    }
    return true;
}

bool drawingsEqual(const Figure& a, const Figure& b, const DrawingSegmentIds& idsA,
                   const DrawingSegmentIds& idsB) {
    if (idsA.size() != idsB.size())
        return false;
    if (idsA.empty())
        return a.brush->brushIndex == b.brush->brushIndex;
    return std::all_of(idsA.begin(), idsA.end(), [&](int id) {
        return std::find(idsB.begin(), idsB.end(), id) != idsB.end() &&
               drawingSegmentsEqual(a, b, id);
    });
}
