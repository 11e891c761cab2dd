/*
 * Builds the figure shown between two key figures. The public entries lead to interpolateFigure,
 * which first gives both sides the same skin bones where they differ, and then to
 * interpolateReconciled, which copies A and moves the copy toward B: placement and colours,
 * effects, segments, drawing strokes and last the one-sided Bezier curves. Segments are matched by
 * id, not by position. The inputs are never changed; reconciling works on copies.
 */
#include "core/frames/FigureInterpolation.h"

#include "core/BoneServices.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxStackBlend.h"

#include "core/Hub.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SegmentInterpolation.h"
#include "core/frames/StrokePairing.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether two doubles differ (unordered counts as different).
bool differ(double a, double b) {
    return !(a == b);
}

// Equal values are returned as they are, so an unchanged property picks up no rounding error from
// the blend.
double lerpIfDiffer(double a, double b, double t) {
    return differ(a, b) ? lerp(a, b, t) : a;
}

// Null when the figure has no segment with that id; the pointer refers into the figure and must
// not outlive it.
const Segment* twinOf(const Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// Segments drawn as a Bezier curve in one state only take the curve in the
// in-between, their handles lerped from what the other side stands for.
void reconcileBezierSegments(Figure& c, const Figure& a, const Figure& b, double t) {
    // True only when both figures have the segment and exactly one draws it as a Bezier curve. A
    // segment missing on either side is left out, which lets the loop below dereference both
    // twins.
    const auto oneSided = [&](int segmentId) {
        const Segment* sa = twinOf(a, segmentId);
        const Segment* sb = twinOf(b, segmentId);
        return sa && sb && ((sa->curveGeometry == 2) != (sb->curveGeometry == 2));
    };
    // Looking through A's segments is enough, as a one-sided segment must exist in both figures.
    // Leaving here spares the bone handle lookups when no curve needs them.
    if (std::none_of(a.segments.begin(), a.segments.end(),
                     [&](const Segment& s) { return oneSided(s.id); }))
        return;
    const auto handlesA = boneServices().skinBoneHandles(a);
    const auto handlesB = boneServices().skinBoneHandles(b);
    const auto handlesOf = [](const Segment& side,
                              const std::map<int, std::pair<QPointF, QPointF>>& bones) {
        // The handles come from the first source that has them: the segment's own curve, then its
        // bone, then a straight line.
        if (side.curveGeometry == 2)
            return std::pair(side.bezierHandles().cp1, side.bezierHandles().cp2);
        const auto bone = bones.find(side.id);
        if (bone != bones.end())
            return bone->second;
        // Control points at one and two thirds make a cubic curve run as a straight line. For dx =
        // 36 and dy = 48 the length is 60, giving handles at (20, 0) and (40, 0).
        const double length = std::hypot(side.dx, side.dy);
        return std::pair(QPointF(length / 3.0, 0.0), QPointF(2.0 * length / 3.0, 0.0));
    };
    for (Segment& r : c.segments) {
        if (!oneSided(r.id))
            continue;
        // Both ends are read from A and B, not from the blended copy, so the result does not
        // depend on what earlier steps wrote there.
        const auto [a1, a2] = handlesOf(*twinOf(a, r.id), handlesA);
        const auto [b1, b2] = handlesOf(*twinOf(b, r.id), handlesB);
        r.setCurveGeometry(2);
        r.editBezierHandles().cp1 = QPointF(lerp(a1.x(), b1.x(), t), lerp(a1.y(), b1.y(), t));
        r.editBezierHandles().cp2 = QPointF(lerp(a2.x(), b2.x(), t), lerp(a2.y(), b2.y(), t));
        r.setBezierHandleMode(2);
    }
}

} // namespace

std::vector<FigureFx> interpolateFigureFxStack(const std::vector<FigureFx>& a,
                                               const std::vector<FigureFx>& b, double t) {
    return mixPairedFx(a, b, t, FxMix::KeyedFigure);
}

// Clamps t, unlike interpolateFigure, which takes it as given.
Figure FrameService::blendFigures(const Figure& a, const Figure& b, double t) {
    return interpolateFigure(a, b, std::clamp(t, 0.0, 1.0), false);
}

Figure FrameService::interpolateFigure(const Figure& a, const Figure& b, double t, bool baking) {
    return interpolateFigure(a, b, t, baking, nullptr, nullptr);
}

Figure FrameService::interpolateFigure(const Figure& a, const Figure& b, double t, bool baking,
                                       FigureHandlePolars* polarsA, FigureHandlePolars* polarsB) {
    // Bones are reconciled once: the reconciled pair has the same bone lists.
    if (boneServices().skinBonesDiffer(a, b)) {
        Figure reconciledA = a;
        Figure reconciledB = b;
        const bool addedToA = boneServices().reconcileBoneSegments(reconciledA, b);
        // B is matched against the already completed A, so that it also receives what A has just
        // gained.
        const bool addedToB = boneServices().reconcileBoneSegments(reconciledB, reconciledA);
        // The reconciled pair is interpolated without reconciling again, so
        // bone lists that never agree cannot recurse without end. Its
        // segments are not the keys': it takes no memo.
        if (addedToA || addedToB)
            return interpolateReconciled(reconciledA, reconciledB, t, baking, nullptr, nullptr);
    }
    // Also reached when the bones differ but neither side gained a segment; the figures are then
    // still the keys' own, and their memos apply.
    return interpolateReconciled(a, b, t, baking, polarsA, polarsB);
}

Figure FrameService::interpolateReconciled(const Figure& a, const Figure& b, double t, bool baking,
                                           FigureHandlePolars* polarsA,
                                           FigureHandlePolars* polarsB) {
    // Whatever is not set below keeps A's value, including segments that B lacks.
    Figure c = a;
    c.setLocation(
        QPointF(lerp(a.location.x(), b.location.x(), t), lerp(a.location.y(), b.location.y(), t)));
    c.scale = lerp(a.scale, b.scale, t);
    c.rotation = lerpIfDiffer(a.rotation, b.rotation, t);

    if (a.effectiveColor() != b.effectiveColor())
        c.setColor(lerpColor(a.effectiveColor(), b.effectiveColor(), t));
    if (a.effectiveFillColor() != b.effectiveFillColor())
        c.setFillColor(lerpColor(a.effectiveFillColor(), b.effectiveFillColor(), t));
    if (!(a.effectiveFillGradient() == b.effectiveFillGradient()))
        c.setFillGradient(lerpGradient(a.effectiveFillGradient(), b.effectiveFillGradient(), t));
    c.wobbleAmplitude = lerpIfDiffer(a.wobbleAmplitude, b.wobbleAmplitude, t);
    c.thickness = lerpIfDiffer(a.thickness, b.thickness, t);
    if (a.strokeText() && b.strokeText()) {
        const GradientData& strokeA = a.effectiveTextStrokeGradient();
        const GradientData& strokeB = b.effectiveTextStrokeGradient();
        if (strokeA.firstColor() != strokeB.firstColor())
            c.setTextStrokeColor(lerpColor(strokeA.firstColor(), strokeB.firstColor(), t));
        if (!(strokeA == strokeB))
            c.setTextStrokeGradient(lerpGradient(strokeA, strokeB, t));
        // The width is a whole number and the cast cuts off the fraction: from 3 to 6 at t = 0.5
        // the blend is 4.5 and the width 4.
        if (a.textStrokeWidth() != b.textStrokeWidth())
            c.setTextStrokeWidth(int(lerp(a.textStrokeWidth(), b.textStrokeWidth(), t)));
    }
    if (!(a.effectiveGradient() == b.effectiveGradient()))
        c.setGradient(lerpGradient(a.effectiveGradient(), b.effectiveGradient(), t));

    c.fxStack = interpolateFigureFxStack(a.fxStack, b.fxStack, t);

    // C's segments are copies of A's, in A's order: each blends where it is.
    for (std::size_t index = 0; index < c.segments.size(); ++index) {
        Segment& segment = c.segments[index];
        const int twin = b.segmentIndex(segment.id);
        if (twin >= 0)
            interpolateSegmentInto(segment, a.segments[index], b.segments[std::size_t(twin)], t);
    }

    // When only one side has drawing strokes, this step is skipped and the copy keeps what it took
    // from A.
    if (figureHasDrawingStrokes(a) && figureHasDrawingStrokes(b)) {
        // Each side's ids are read once: the union and the comparison share them.
        const DrawingSegmentIds idsA = drawingSegmentIds(a);
        const DrawingSegmentIds idsB = drawingSegmentIds(b);
        const DrawingSegmentIds drawingIds = unionDrawingSegmentIds(idsA, idsB);
        // Done for each id found on either side, even when the drawings turn out equal; only the
        // stroke blend below depends on a difference.
        for (const int id : drawingIds)
            interpolateDrawingSegmentFrame(c, a, b, id, t);
        if (!drawingsEqual(a, b, idsA, idsB)) {
            // The outline was copied from A and no longer fits once the strokes are blended.
            c.cachedOutline = QPainterPath();
            c.cachedOutlineValid = false;
            // Since t may lie outside 0 to 1, the blend can overshoot: from 80 to 100 at t = 1.5
            // it gives 110, which is held at 100.
            c.drawingStrokeSmoothing = std::min(
                100.0, std::max(0.0, lerp(a.drawingStrokeSmoothing, b.drawingStrokeSmoothing, t)));
            for (const int id : drawingIds)
                interpolateDrawingSegment(c, a, b, id, t, baking, polarsA, polarsB);
        }
    }
    // Comes last so that the curve type and handles it sets are not overwritten by the segment
    // blends above.
    reconcileBezierSegments(c, a, b, t);
    return c;
}
