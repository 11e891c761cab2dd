/*
 * Builds the in-between of two key strokes at a fraction t: geometry, pressures, attributes, fill
 * and holes. Each cubic's handles go to polar form, the angles and lengths are blended, and sine
 * and cosine turn them back into points, through single or paired loops that must agree bit for
 * bit. Stroke blending runs this over the cubics, then settles colour, brush, thickness and fill,
 * leaving unset what both sides take alike from their figures. Holes are paired by cost and
 * blended as closed chains, which are resampled, aligned and refitted when their cubic counts
 * differ. What cannot be blended switches sides at t = 0.5, where the second side already counts
 * as the nearer.
 */
#include "core/frames/StrokeInterpolation.h"

#include "core/frames/CheapestPairs.h"
#include "core/frames/Interpolation.h"
#include "geometry/CubicFitting.h"
#include "geometry/FigureDrawingStrokes.h"
#include "geometry/SinCosPair.h"
#include "geometry/StrokeBuilding.h"
#include "geometry/ThickCubicGeometry.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/LazyRecord.h"

#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// A handle no longer than this has no direction of its own.
constexpr double shortestHandle = 1e-9;

double distance(const QPointF& a, const QPointF& b) {
    return QLineF(a, b).length();
}

QPointF lerpPoint(const QPointF& a, const QPointF& b, double t) {
    return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)};
}

// A handle in polar form about its end point; a zero handle takes the chord.
// CubicHandleMemo keeps what this gives by the handle's vector alone.
std::pair<double, double> handlePolar(const QPointF& handle, const QPointF& end,
                                      const QPointF& otherEnd) {
    // This must stay the same subtraction that CubicHandleMemo::of makes, since the memo compares
    // its stored vectors with that result bit for bit.
    const QPointF v = handle - end;
    const double length = std::hypot(v.x(), v.y());
    if (length > shortestHandle)
        return {std::atan2(v.y(), v.x()), length};
    // The angle comes from the chord but the length stays the handle's own. With end (0, 0),
    // otherEnd (3, 4) and a zero handle this gives atan2(4, 3), about 0.927, and length 0, so a
    // handle growing out of nothing starts along the chord. If the ends coincide too, the angle is
    // 0.
    const QPointF chord = otherEnd - end;
    if (std::hypot(chord.x(), chord.y()) > 1e-9)
        return {std::atan2(chord.y(), chord.x()), length};
    return {0.0, length};
}

// handleTurnAngle of both handles at once, bit for bit: a signed zero the
// wrap adds to turns into the same angle.
[[gnu::always_inline]] inline SinCosPair::Pair handleTurnAngles(SinCosPair::Pair from,
                                                                SinCosPair::Pair to, double t) {
    using Bits = std::uint64_t __attribute__((vector_size(16)));
    constexpr double pi = std::numbers::pi;
    // Adding pi before the wrap and taking it off after brings the turn into -pi to pi. From 3.0
    // to -3.0, d is -2.858, wraps to 3.425, and leaves a turn of 0.283 across pi instead of one of
    // -6.
    SinCosPair::Pair d = to - from + pi;
    // Within one turn fmod would change nothing, so the lanes can skip it. A difference of pi or
    // more goes to the scalar function: from -3.0 to 3.0, d is 9.14. The negated test sends NaN
    // there as well.
    if (!(std::abs(d[0]) < 2.0 * pi && std::abs(d[1]) < 2.0 * pi))
        return SinCosPair::Pair{handleTurnAngle(from[0], to[0], t),
                                handleTurnAngle(from[1], to[1], t)};
    // A vector comparison yields all one bits in a true lane and zero bits in a false one, so the
    // mask below picks 2 pi or 0.0 for each lane without a branch.
    const Bits below = Bits(d < 0.0);
    d += SinCosPair::Pair(below & Bits(SinCosPair::Pair{2.0 * pi, 2.0 * pi}));
    return from + (d - pi) * t;
}

// Two doubles side by side, as a point or a pair of pressures holds them.
SinCosPair::Pair loadPair(const double* values) {
    SinCosPair::Pair pair;
    // Copying bytes reads the two doubles without asking for the alignment of a vector or breaking
    // the aliasing rules. The second double must lie directly after the first.
    std::memcpy(&pair, values, sizeof pair);
    return pair;
}

void storePair(double* values, SinCosPair::Pair pair) {
    std::memcpy(values, &pair, sizeof pair);
}

SinCosPair::Pair pairOf(const QPointF& point) {
    return SinCosPair::Pair{point.x(), point.y()};
}

void storePoint(QPointF& point, SinCosPair::Pair pair) {
    point = QPointF(pair[0], pair[1]);
}

// What the handles of a cubic turn to: the angles each takes, and their
// lengths.
struct HandleTurn {
    // Lane 0 belongs to cp1, turning about p0, and lane 1 to cp2, turning about p3. The lengths
    // keep the same order.
    SinCosPair::Pair angles;
    SinCosPair::Pair lengths;
};

[[gnu::always_inline]] inline HandleTurn handleTurn(const CubicHandlePolars& polarsA,
                                                    const CubicHandlePolars& polarsB, double t) {
    return {handleTurnAngles(SinCosPair::Pair{polarsA.angle1, polarsA.angle2},
                             SinCosPair::Pair{polarsB.angle1, polarsB.angle2}, t),
            (SinCosPair::Pair{polarsB.length1, polarsB.length2} -
             SinCosPair::Pair{polarsA.length1, polarsA.length2}) *
                    t +
                SinCosPair::Pair{polarsA.length1, polarsA.length2}};
}

// Written where the cubic is kept, two lanes at a time, each lane the sum
// and products lerp and the point arithmetic take one by one. Each handle
// turns the short way about its end point, by the sine and cosine given of
// its turned angle, and takes its lerped length.
[[gnu::always_inline]] inline void blendCubicInto(ThickCubic& r, const ThickCubic& a,
                                                  const ThickCubic& b, SinCosPair::Pair lengths,
                                                  const SinCosPair::Result& turned, double t) {
    // Written as (to - from) * t + from so that t = 0 gives back the first key's finite values
    // exactly. Another arrangement of the terms could round differently.
    const auto lerpPair = [t](SinCosPair::Pair from, SinCosPair::Pair to) {
        return (to - from) * t + from;
    };
    const SinCosPair::Pair p0 = lerpPair(pairOf(a.p0), pairOf(b.p0));
    const SinCosPair::Pair p3 = lerpPair(pairOf(a.p3), pairOf(b.p3));
    storePoint(r.p0, p0);
    storePoint(r.p3, p3);
    // Cosine and sine of one lane form the unit direction of that handle. With p0 at (2, 1), an
    // angle of pi / 2 and a length of 5, cp1 lands at about (2, 6).
    storePoint(r.cp1, p0 + SinCosPair::Pair{turned.cos[0], turned.sin[0]} * lengths[0]);
    storePoint(r.cp2, p3 + SinCosPair::Pair{turned.cos[1], turned.sin[1]} * lengths[1]);
    // The pair loads and stores below run from one pressure into its neighbour. Moving these
    // fields apart in ThickCubic would blend the wrong memory, so the build stops instead.
    static_assert(offsetof(ThickCubic, pressureCp1) == offsetof(ThickCubic, pressure0) + 8 &&
                  offsetof(ThickCubic, pressure1) == offsetof(ThickCubic, pressureCp2) + 8);
    storePair(&r.pressure0, lerpPair(loadPair(&a.pressure0), loadPair(&b.pressure0)));
    storePair(&r.pressureCp2, lerpPair(loadPair(&a.pressureCp2), loadPair(&b.pressureCp2)));
    const ThickCubic& near = t < 0.5 ? a : b;
    r.cornerP0 = near.cornerP0;
    r.cornerP3 = near.cornerP3;
}

// A memo pointer is touched only where its flag is true, so it may be null otherwise. Where the
// flag is true, the memo array needs an entry for every index up to the run's count, and asking it
// may rewrite that entry.
template <bool memoOfA, bool memoOfB>
[[gnu::always_inline]] inline HandleTurn cubicTurn(const ThickCubic* x, CubicHandleMemo* memoA,
                                                   const ThickCubic* y, CubicHandleMemo* memoB,
                                                   std::size_t i, double t) {
    return handleTurn(memoOfA ? memoA[i].of(x[i]) : cubicHandlePolars(x[i]),
                      memoOfB ? memoB[i].of(y[i]) : cubicHandlePolars(y[i]), t);
}

// Cubic by cubic through plain pointers, the memos' presence fixed for the
// run: the stores into the result leave nothing to read again.
template <bool memoOfA, bool memoOfB>
void blendCubicRun(ThickCubic* __restrict out, const ThickCubic* x, CubicHandleMemo* memoA,
                   const ThickCubic* y, CubicHandleMemo* memoB, std::size_t count, double t) {
    // The result must not overlap x or y: __restrict lets the compiler assume that a store to out
    // changes no cubic still to be read.
    for (std::size_t i = 0; i < count; ++i) {
        const HandleTurn turn = cubicTurn<memoOfA, memoOfB>(x, memoA, y, memoB, i, t);
        blendCubicInto(out[i], x[i], y[i], turn.lengths, SinCosPair::of(turn.angles), t);
    }
}

// The same, two cubics at a time, their four turned angles in one vector of
// four lanes: each cubic's sine and cosine is a long chain of dependent
// steps, and the second one beside it fills the gaps. Without AVX the state
// of two cubics spills from the registers and costs more than it saves.
template <bool memoOfA, bool memoOfB>
__attribute__((target("avx"))) void
blendCubicPairs(ThickCubic* __restrict out, const ThickCubic* x, CubicHandleMemo* memoA,
                const ThickCubic* y, CubicHandleMemo* memoB, std::size_t count, double t) {
    std::size_t i = 0;
    // Comparing i + 1 with count, rather than i with count - 1, keeps an empty stroke out of the
    // loop, because the unsigned subtraction would wrap. With five cubics the loop takes 0 and 1,
    // then 2 and 3, and leaves 4 to the step after it.
    for (; i + 1 < count; i += 2) {
        const HandleTurn turn = cubicTurn<memoOfA, memoOfB>(x, memoA, y, memoB, i, t);
        const HandleTurn next = cubicTurn<memoOfA, memoOfB>(x, memoA, y, memoB, i + 1, t);
        SinCosPair::Result turned;
        SinCosPair::Result nextTurned;
        SinCosPair::of(turn.angles, next.angles, turned, nextTurned);
        blendCubicInto(out[i], x[i], y[i], turn.lengths, turned, t);
        blendCubicInto(out[i + 1], x[i + 1], y[i + 1], next.lengths, nextTurned, t);
    }
    if (i < count) {
        const HandleTurn turn = cubicTurn<memoOfA, memoOfB>(x, memoA, y, memoB, i, t);
        blendCubicInto(out[i], x[i], y[i], turn.lengths, SinCosPair::of(turn.angles), t);
    }
}

// Both runs give the same bits: AVX alone (without FMA) rounds every step
// as the baseline's instructions do.
template <bool memoOfA, bool memoOfB>
void blendCubics(ThickCubic* __restrict out, const ThickCubic* x, CubicHandleMemo* memoA,
                 const ThickCubic* y, CubicHandleMemo* memoB, std::size_t count, double t) {
    // The processor is asked once per instantiation, on its first call. The choice has to be made
    // at run time, as the paired loop is compiled to AVX instructions that a processor without
    // them cannot execute.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        blendCubicPairs<memoOfA, memoOfB>(out, x, memoA, y, memoB, count, t);
    else
        blendCubicRun<memoOfA, memoOfB>(out, x, memoA, y, memoB, count, t);
}

const DrawingStroke& nearer(const DrawingStroke& a, const DrawingStroke& b, double t) {
    return t < 0.5 ? a : b;
}

// A perimeter of 0 marks a contour with fewer than three samples, which the hole pairing gives the
// highest possible cost.
struct ContourSummary {
    QPointF centroid;
    double perimeter = 0.0;
};

ContourSummary summarize(const std::vector<ThickCubic>& contour) {
    const std::vector<QPointF> points = sampleCubicChain(contour);
    ContourSummary summary;
    if (points.size() < 3)
        return summary;
    QPointF sum;
    for (std::size_t i = 0; i < points.size(); ++i) {
        sum += points[i];
        if (i > 0)
            summary.perimeter += distance(points[i - 1], points[i]);
    }
    // A chain that does not end where it starts has the missing side counted: three sides of 10
    // along a square give 30, and the closing gap brings the perimeter to 40.
    const double closing = distance(points.back(), points.front());
    if (closing > 0.001)
        summary.perimeter += closing;
    // The centroid is the mean of the sampled points and not of the enclosed area, so it leans
    // toward stretches where samples lie closer together.
    summary.centroid = sum / double(points.size());
    return summary;
}

} // namespace

// The second handle is measured from p3 with p0 as its other end, so its fallback direction points
// back along the cubic. For p0 (0, 0), p3 (10, 0) and two zero handles, the angles are 0 and pi.
CubicHandlePolars cubicHandlePolars(const ThickCubic& cubic) {
    const auto [angle1, length1] = handlePolar(cubic.cp1, cubic.p0, cubic.p3);
    const auto [angle2, length2] = handlePolar(cubic.cp2, cubic.p3, cubic.p0);
    return {angle1, length1, angle2, length2};
}

// v1 and v2 must be this cubic's own handle vectors, since they become the key under which its
// polars are found later. When a handle is too short the entry stays as it was, which is harmless
// to later lookups: of() serves it only for the vectors it was taken from.
CubicHandlePolars CubicHandleMemo::take(const ThickCubic& cubic, const QPointF& v1,
                                        const QPointF& v2) {
    const CubicHandlePolars taken = cubicHandlePolars(cubic);
    // Both handles long enough (NaN is not): their arc tangents, which their
    // vectors alone decide.
    if (taken.length1 > shortestHandle && taken.length2 > shortestHandle) {
        // Vectors and polars change together. Updating one without the other would make of()
        // return angles that belong to a different shape.
        vector1 = v1;
        vector2 = v2;
        polars = taken;
    }
    return taken;
}

ThickCubic interpolateThickCubic(const ThickCubic& a, const ThickCubic& b, double t) {
    return interpolateThickCubic(a, cubicHandlePolars(a), b, cubicHandlePolars(b), t);
}

ThickCubic interpolateThickCubic(const ThickCubic& a, const CubicHandlePolars& polarsA,
                                 const ThickCubic& b, const CubicHandlePolars& polarsB, double t) {
    const HandleTurn turn = handleTurn(polarsA, polarsB, t);
    ThickCubic r;
    blendCubicInto(r, a, b, turn.lengths, SinCosPair::of(turn.angles), t);
    return r;
}

// The brush members are references, so both brushes must outlive this object. The comparisons are
// made once here, and later changes to a colour or brush are not seen by the two flags.
StrokeFallbacks::StrokeFallbacks(const QColor& colorA, const QColor& colorB,
                                 const StrokeBrushSettings& brushA,
                                 const StrokeBrushSettings& brushB, double thicknessA,
                                 double thicknessB)
    : colorA(colorA)
    , colorB(colorB)
    , brushA(brushA)
    , brushB(brushB)
    , thicknessA(thicknessA)
    , thicknessB(thicknessB)
    , colorsAlike(colorA == colorB)
    , brushesAlike(brushA == brushB) {}

DrawingStroke interpolateDrawingStroke(const DrawingStroke& a, const DrawingStroke& b, double t,
                                       const QColor& fallbackColorA, const QColor& fallbackColorB,
                                       const StrokeBrushSettings& fallbackBrushA,
                                       const StrokeBrushSettings& fallbackBrushB,
                                       double fallbackThicknessA, double fallbackThicknessB,
                                       std::vector<ThickCubic> cubicStorage) {
    DrawingStroke r;
    // Handing the storage over first lets the resize in the overload below reuse its room.
    r.cubics = std::move(cubicStorage);
    interpolateDrawingStroke(r, a, b, t,
                             StrokeFallbacks(fallbackColorA, fallbackColorB, fallbackBrushA,
                                             fallbackBrushB, fallbackThicknessA,
                                             fallbackThicknessB));
    return r;
}

// Attributes are set on r only where a side has its own or the sides differ, and whatever else r
// held stays. It therefore has to arrive without attributes, and it must be neither a nor b,
// because its cubics are resized and overwritten while theirs are read.
void interpolateDrawingStroke(DrawingStroke& r, const DrawingStroke& a, const DrawingStroke& b,
                              double t, const StrokeFallbacks& fallbacks, CubicHandleMemo* memoA,
                              CubicHandleMemo* memoB) {
    // With unequal counts the surplus cubics of the longer stroke are left out, which also bounds
    // the reads from both strokes.
    const std::size_t count = std::min(a.cubics.size(), b.cubics.size());
    r.cubics.resize(count);
    // The pointer is taken after the resize, which may move the cubics to new memory.
    ThickCubic* out = r.cubics.data();
    const ThickCubic* x = a.cubics.data();
    const ThickCubic* y = b.cubics.data();
    if (memoA && memoB)
        blendCubics<true, true>(out, x, memoA, y, memoB, count, t);
    else if (memoA)
        blendCubics<true, false>(out, x, memoA, y, memoB, count, t);
    else if (memoB)
        blendCubics<false, true>(out, x, memoA, y, memoB, count, t);
    else
        blendCubics<false, false>(out, x, memoA, y, memoB, count, t);

    // Strokes with no colour or brush of their own take their figures': the
    // comparison of those is the segment's.
    if (a.hasColor || b.hasColor || a.colorLink->linked || b.colorLink->linked) {
        const QColor colorA = a.effectiveColor(fallbacks.colorA);
        const QColor colorB = b.effectiveColor(fallbacks.colorB);
        // Links that resolve to the same colour on both sides leave the result without one of its
        // own, so it goes on following its figure. A colour set directly on either side is always
        // written, even when the two are equal.
        if (colorA != colorB || a.hasColor || b.hasColor)
            r.setColor(lerpColor(colorA, colorB, t));
    } else if (!fallbacks.colorsAlike) {
        r.setColor(lerpColor(fallbacks.colorA, fallbacks.colorB, t));
    }
    if (a.hasBrush || b.hasBrush)
        r.setBrushSettings(t < 0.5 ? (a.hasBrush ? *a.brush : fallbacks.brushA)
                                   : (b.hasBrush ? *b.brush : fallbacks.brushB));
    else if (!fallbacks.brushesAlike)
        r.setBrushSettings(t < 0.5 ? fallbacks.brushA : fallbacks.brushB);
    // Thickness follows the rule for colour: equal inherited values are left unset, otherwise the
    // blend is stored. From 4 to 8 at t = 0.25 it becomes 5.
    const double thicknessA = a.effectiveThickness(fallbacks.thicknessA);
    const double thicknessB = b.effectiveThickness(fallbacks.thicknessB);
    if (thicknessA != thicknessB || a.hasThickness || b.hasThickness)
        r.setThickness(lerp(thicknessA, thicknessB, t));
    // The id does not depend on t: the first side's wins whenever it has one, so the stroke keeps
    // one identity through the whole in-between.
    r.setStrokeId(!a.strokeId.isEmpty() ? a.strokeId : b.strokeId);
    r.joinStyle = nearer(a, b, t).joinStyle;
    // Neither side filled leaves the fill alone: skip building the fallbacks.
    if (a.filled || b.filled)
        interpolateStrokeFill(r, &a, &b, t, GradientData::fromColor(fallbacks.colorA),
                              GradientData::fromColor(fallbacks.colorB));
}

void appendInterpolatedStroke(Figure& figure, const StrokeBlendPlan& plan, bool baking,
                              const QColor& fallbackColor, bool intoDrawingSegment, int segmentId,
                              const DrawingStroke* a, const DrawingStroke* b, double t,
                              const GradientData& fallbackFillA,
                              const GradientData& fallbackFillB) {
    if (plan.points.size() < 2 || plan.widths.size() < 2)
        return;
    // A plan thickness of practically zero means none was given, and the figure's is used in its
    // place.
    const double thickness = plan.thickness > 1e-6 ? plan.thickness : figure.thickness;
    const int segmentIndex = figure.segmentIndex(segmentId);
    // An id of -1 asks for the figure's current drawing target. An id that is not found gives no
    // segment, and the thickness factor is then 1.
    const Segment* segment = segmentId == -1     ? figure.drawingTargetSegment(-1)
                             : segmentIndex >= 0 ? &figure.segments[std::size_t(segmentIndex)]
                                                 : nullptr;
    const double factor =
        segment && !segment->polyfillPlaceholder ? segment->drawingThicknessFactor() : 1.0;
    // The unit is the world width that a pressure of 1 stands for. With factor 1, thickness 4 and
    // scale 2 it is 8, so a width of 6 becomes 0.75, a width of 0.1 is raised to 0.05 and a width
    // of 20 is capped at 1. The floor of 1e-6 keeps the division defined when thickness or scale
    // is 0.
    const double unit = std::max(factor * thickness * figure.scale, 1e-6);
    std::vector<double> pressures;
    for (const double width : plan.widths)
        pressures.push_back(std::clamp(width / unit, 0.05, 1.0));

    const std::vector<FittedCubic> pieces = fitOpenChainCubics(plan.points, baking ? 3.0 : 8.0);
    // When the fit yields no pieces, the points themselves are made into a stroke, so a usable
    // plan still gives a result.
    DrawingStroke stroke = pieces.empty() ? drawingStrokeFromPolyline(plan.points, pressures)
                                          : drawingStrokeFromFittedCubics(pieces, pressures);
    stroke.setColor(plan.colourSet ? plan.colour : fallbackColor);
    if (plan.thicknessSet)
        stroke.setThickness(thickness);
    if (plan.brushSet)
        stroke.setBrushSettings(plan.brush);
    stroke.setJoinStyle(plan.joinStyle);
    if (!plan.strokeId.isEmpty())
        stroke.strokeId = plan.strokeId;
    interpolateStrokeFill(stroke, a, b, t, fallbackFillA, fallbackFillB);
    // Both branches move the stroke away, so its attributes and fill have to be complete before
    // this point.
    if (intoDrawingSegment)
        figure.appendStrokeToDrawingSegment(std::move(stroke), segmentId);
    else
        addDrawingStroke(figure, std::move(stroke), &Utilities::instance(), segmentId, false, -1);
}

void interpolateStrokeFill(DrawingStroke& result, const DrawingStroke* a, const DrawingStroke* b,
                           double t, const GradientData& fallbackFillA,
                           const GradientData& fallbackFillB) {
    // A missing side counts as unfilled, which makes the later reads through a and b valid
    // wherever these flags are true.
    const bool filledA = a && a->filled;
    const bool filledB = b && b->filled;
    // With one filled side the fill shows only while that side is the nearer. If only the first is
    // filled, t = 0.4 gives a fill and t = 0.5 returns without touching the result.
    const bool nearFilled = t < 0.5 ? filledA : filledB;
    if (!(filledA && filledB) && !nearFilled)
        return;
    result.setFilled(true);
    // With both sides present the nearer one decides, even if that leaves the stroke open. The
    // second branch matters when a side is missing, and the filled one then decides alone.
    if (a && b && (a->closed || b->closed))
        result.setClosed(t < 0.5 ? a->closed : b->closed);
    else if ((filledA && a->closed) || (filledB && b->closed))
        result.setClosed(true);

    if (filledA && filledB) {
        // Only the first colour of each side's gradient takes part, so between two filled keys the
        // fill is a single blended colour and further stops do not appear.
        result.setFillGradient(GradientData::fromColor(
            lerpColor(a->effectiveFillGradient(fallbackFillA).firstColor(),
                      b->effectiveFillGradient(fallbackFillB).firstColor(), t)));
        result.holes = interpolateHoleContours(a->holes, b->holes, t);
        if (a->hasFillTexture || b->hasFillTexture) {
            // Textures do not blend. If one side has none, its half of the in-between gets default
            // settings explicitly. The paint mode below works the same way, with 0 as its default.
            const DrawingStroke& near = t < 0.5 ? *a : *b;
            result.setFillTexture(near.hasFillTexture ? near.fillTexture : FillTextureSettings());
        }
        if (a->hasFillPaintMode || b->hasFillPaintMode) {
            const DrawingStroke& near = t < 0.5 ? *a : *b;
            result.setFillPaintMode(near.hasFillPaintMode ? near.fillPaintMode : 0);
        }
        return;
    }
    // Exactly one side is filled here, and it is the nearer one, so its fill is carried over
    // unblended.
    copyStrokeFill(result, filledA ? *a : *b);
}

void copyStrokeFill(DrawingStroke& result, const DrawingStroke& source) {
    result.setFilled(true);
    // Closing is only ever added: an open source leaves the result's closed flag as the caller set
    // it.
    if (source.closed)
        result.setClosed(true);
    // A linked fill is passed on with its swatch id, so that the copy stays linked. Otherwise the
    // fields are copied directly, hasFill included, and a source without a gradient of its own
    // does not gain one.
    if (source.fillLink->linked) {
        result.setLinkedFillGradient(source.fillLink->swatchId, source.fillGradient);
    } else {
        result.fillGradient = source.fillGradient;
        result.fillLink = source.fillLink;
        result.hasFill = source.hasFill;
    }
    if (source.hasFillTexture)
        result.setFillTexture(source.fillTexture);
    if (source.hasFillPaintMode)
        result.setFillPaintMode(source.fillPaintMode);
    result.holes = source.holes;
}

std::vector<std::vector<ThickCubic>>
interpolateHoleContours(const std::vector<std::vector<ThickCubic>>& a,
                        const std::vector<std::vector<ThickCubic>>& b, double t) {
    // With no holes on one side there is nothing to pair, so the other side's holes appear or
    // vanish whole at the midpoint.
    if (a.empty())
        return t >= 0.5 ? b : std::vector<std::vector<ThickCubic>>();
    if (b.empty())
        return t < 0.5 ? a : std::vector<std::vector<ThickCubic>>();

    std::vector<ContourSummary> summaryA;
    std::vector<ContourSummary> summaryB;
    for (const auto& contour : a)
        summaryA.push_back(summarize(contour));
    for (const auto& contour : b)
        summaryB.push_back(summarize(contour));
    // -1 stands for a hole without a partner, and the loops that build the result rely on that
    // value.
    std::vector<int> partnerOfA(a.size(), -1);
    std::vector<int> partnerOfB(b.size(), -1);
    matchCheapestPairs(
        a.size(), b.size(),
        [&](std::size_t i, std::size_t j) {
            const ContourSummary& sa = summaryA[i];
            const ContourSummary& sb = summaryB[j];
            // Centroids 10 apart, perimeters 100 and 120 and indices 0 and 1 cost 10 + 7 + 4 = 21.
            // The index term favours holes that keep their place in the list. An unmeasurable
            // contour gets the largest double, which the limit below turns down.
            return sa.perimeter <= 0.0 || sb.perimeter <= 0.0
                       ? std::numeric_limits<double>::max()
                       : distance(sa.centroid, sb.centroid) +
                             std::abs(sa.perimeter - sb.perimeter) * 0.35 +
                             std::abs(double(i) - double(j)) * 4.0;
        },
        [&](std::size_t i, std::size_t j, double cost) {
            // The limit grows with the larger hole, so big holes may travel further and still
            // pair. For perimeters 100 and 120 it is 120 * 0.75 + 60 = 150, and a cost of 21
            // passes.
            return !(cost > std::max(summaryA[i].perimeter, summaryB[j].perimeter) * 0.75 + 60.0);
        },
        partnerOfA, partnerOfB);
    std::vector<std::vector<ThickCubic>> result;
    // Results follow the order of a, with unpaired holes of b added at the end. The two time tests
    // exclude each other, so unpaired holes from both sides never appear together.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (partnerOfA[i] != -1)
            result.push_back(interpolateCubicChain(a[i], b[std::size_t(partnerOfA[i])], t));
        else if (t < 0.5)
            result.push_back(a[i]);
    }
    if (t >= 0.5) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (partnerOfB[j] == -1)
                result.push_back(b[j]);
        }
    }
    return result;
}

std::vector<ThickCubic> interpolateCubicChain(const std::vector<ThickCubic>& a,
                                              const std::vector<ThickCubic>& b, double t) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    // Equal counts are blended index by index with no search for a matching start or direction, so
    // the two chains need to begin at corresponding places and run the same way round.
    if (a.size() == b.size()) {
        std::vector<ThickCubic> result;
        for (std::size_t i = 0; i < a.size(); ++i)
            result.push_back(interpolateThickCubic(a[i], b[i], t));
        return result;
    }
    const std::vector<ThickCubic>& near = t < 0.5 ? a : b;
    const std::vector<QPointF> pointsA = sampleCubicChain(a);
    const std::vector<QPointF> pointsB = sampleCubicChain(b);
    if (pointsA.size() < 3 || pointsB.size() < 3)
        return near;
    // The larger sample count sets the detail within 8 to 64: counts of 20 and 90 give 64, and 5
    // and 6 give 8. The upper bound also limits the alignment, whose work grows with the square of
    // n.
    const int n = std::clamp(int(std::max(pointsA.size(), pointsB.size())), 8, 64);
    const std::vector<QPointF> ringA = resampleClosedPolyline(pointsA, n);
    const std::vector<QPointF> ringB = resampleClosedPolyline(pointsB, n);
    if (ringA.size() != ringB.size() || ringA.size() < 3)
        return near;
    const std::vector<QPointF> aligned = alignClosedPolyline(ringA, ringB);
    std::vector<QPointF> blended;
    for (std::size_t i = 0; i < ringA.size(); ++i)
        blended.push_back(lerpPoint(ringA[i], aligned[i], t));
    std::vector<ThickCubic> fitted = fitClosedContour(blended);
    // If the blended ring cannot be fitted, the nearer key's chain is used unchanged, as in the
    // earlier exits for chains too small to resample.
    return fitted.empty() ? near : fitted;
}

std::vector<QPointF> sampleCubicChain(const std::vector<ThickCubic>& chain) {
    std::vector<QPointF> points;
    for (const ThickCubic& cubic : chain) {
        const QPainterPath path = cubicPath(cubic);
        // A length of 20 gives ceil(3.33) = 4 steps, and a length of 5 is raised from 1 step to 3.
        // The minimum also keeps the division by steps defined for a cubic of no length.
        const int steps = std::max(int(std::ceil(path.length() / 6.0)), 3);
        for (int i = 0; i <= steps; ++i) {
            // The start of a later cubic is taken to be the end of the one before it, so it is not
            // sampled again.
            if (i == 0 && !points.empty())
                continue;
            const QPointF point = path.pointAtPercent(double(i) / steps);
            if (!points.empty() && distance(point, points.back()) < 0.001)
                continue;
            points.push_back(point);
        }
    }
    return points;
}

std::vector<QPointF> resampleClosedPolyline(std::vector<QPointF> points, int n) {
    if (points.size() < 3 || n <= 0)
        return {};
    // A closing point that repeats the first is dropped and the exact first point is appended
    // further down. Open and closed input thus end up in one form, and the loop's last edge is
    // measured once.
    if (distance(points.back(), points.front()) <= 0.001)
        points.pop_back();
    if (points.size() < 3)
        return {};
    if (n == 1)
        return {points.front()};
    points.push_back(points.front());
    std::vector<double> lengths{0.0};
    for (std::size_t i = 1; i < points.size(); ++i)
        lengths.push_back(lengths.back() + distance(points[i - 1], points[i]));
    const double total = lengths.back();
    // When all points practically coincide there is no length to divide, but the caller still gets
    // the n points it asked for.
    if (total <= 1e-6)
        return std::vector<QPointF>(std::size_t(n), points.front());
    std::vector<QPointF> result;
    std::size_t e = 1;
    for (int i = 0; i < n; ++i) {
        // The distance stops one step short of the full loop, so the start is not repeated: with a
        // total of 40 and n = 8 it runs 0, 5, 10 up to 35.
        const double s = double(i) / n * total;
        // Because s only grows, e carries on from the previous point and the edges are walked once
        // for the whole ring.
        while (e < lengths.size() - 1 && lengths[e] < s)
            ++e;
        // The floor keeps the division defined on an edge between coincident points. On a first
        // edge of length 10, s = 5 gives 0.5, its middle.
        const double f = (s - lengths[e - 1]) / std::max(lengths[e] - lengths[e - 1], 1e-6);
        result.push_back(points[e - 1] + (points[e] - points[e - 1]) * f);
    }
    return result;
}

std::vector<QPointF> alignClosedPolyline(const std::vector<QPointF>& a,
                                         const std::vector<QPointF>& b) {
    // Rings of different sizes cannot be compared point by point, so b comes back as it is.
    if (a.size() != b.size() || a.empty())
        return b;
    const std::size_t n = a.size();
    double best = std::numeric_limits<double>::max();
    std::size_t bestShift = 0;
    bool bestReversed = false;
    // Every start is tried in both directions, which takes 2 * n * n distances: 8192 for rings of
    // 64 points.
    for (std::size_t s = 0; s < n; ++s) {
        for (const bool reversed : {false, true}) {
            double cost = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t k = (s + j) % n;
                // For n = 4 and s = 1 the forward order reads b at 1, 2, 3, 0 and the reversed one
                // at 2, 1, 0, 3. The loop that builds the result must use this same formula, or it
                // would return an order other than the one measured.
                cost += distance(a[j], b[reversed ? n - 1 - k : k]);
            }
            // The strict comparison settles ties for the smaller shift, and for the forward
            // direction at the same shift.
            if (cost < best) {
                best = cost;
                bestShift = s;
                bestReversed = reversed;
            }
        }
    }
    std::vector<QPointF> result;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t k = (bestShift + j) % n;
        result.push_back(b[bestReversed ? n - 1 - k : k]);
    }
    return result;
}

std::vector<ThickCubic> fitClosedContour(const std::vector<QPointF>& points) {
    if (points.size() < 3)
        return {};
    const std::vector<FittedCubic> pieces = fitClosedChainCubics(points, 2.0);
    // The empty pressure list is passed because only the cubics' outline is wanted here, and the
    // rest of the stroke is discarded.
    if (!pieces.empty())
        return drawingStrokeFromFittedCubics(pieces, {}).cubics;
    // If the closed fit yields no pieces, the contour is built in polygon mode instead, so this
    // result is empty only if that step gives nothing either.
    ContourStrokeOptions options;
    options.mode = ContourStrokeOptions::Polygon;
    options.tolerance = 1.0;
    options.smoothing = 0.5;
    return strokeFromContour(points, options).cubics;
}
