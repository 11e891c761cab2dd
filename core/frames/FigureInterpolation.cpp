#include "core/frames/FigureInterpolation.h"

#include "core/Director.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SegmentInterpolation.h"
#include "core/frames/StrokePairing.h"
#include "geometry/DrawingSegments.h"
#include "rig/SkinBones.h"
#include "geometry/Utilities.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether two doubles differ (unordered counts as different).
bool differ(double a, double b) {
    return !(a == b);
}

double lerpIfDiffer(double a, double b, double t) {
    return differ(a, b) ? lerp(a, b, t) : a;
}

double foldOnce(double d) {
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

// A colour and the paint beside it, which becomes a solid paint of it.
void lerpPaintColor(QColor& color, GradientData& paint, const QColor& a, const QColor& b,
                    double t) {
    color = lerpColor(a, b, t);
    paint = GradientData::fromColor(color);
}

bool lerpFlag(bool a, bool b, double t) {
    return lerp(a ? 1.0 : 0.0, b ? 1.0 : 0.0, t) > 0.5;
}

void interpolateFx(FigureFx& r, const FigureFx& a, const FigureFx& b, double t) {
    const FigureFx& nearer = t < 0.5 ? a : b;
    const auto mix = [t](double& field, double x, double y) { field = lerp(x, y, t); };
    switch (a.kind) {
    case FigureFx::Blur:
        mix(r.blurRadius, a.blurRadius, b.blurRadius);
        mix(r.blurCenterX, a.blurCenterX, b.blurCenterX);
        mix(r.blurCenterY, a.blurCenterY, b.blurCenterY);
        r.blurAngle = a.blurAngle + t * foldOnce(b.blurAngle - a.blurAngle);
        r.blurZoom = lerpFlag(a.blurZoom, b.blurZoom, t);
        r.blurSpin = lerpFlag(a.blurSpin, b.blurSpin, t);
        r.blurDirectional = lerpFlag(a.blurDirectional, b.blurDirectional, t);
        break;
    case FigureFx::Glow:
        mix(r.glowBlurRadius, a.glowBlurRadius, b.glowBlurRadius);
        mix(r.glowStrength, a.glowStrength, b.glowStrength);
        lerpPaintColor(r.glowColor, r.glowGradient, a.glowColor, b.glowColor, t);
        break;
    case FigureFx::Outline:
        mix(r.outlineWidth, a.outlineWidth, b.outlineWidth);
        lerpPaintColor(r.outlineColor, r.outlineGradient, a.outlineColor, b.outlineColor, t);
        r.outlinePosition = nearer.outlinePosition;
        break;
    case FigureFx::DropShadow:
        mix(r.dropBlurRadius, a.dropBlurRadius, b.dropBlurRadius);
        mix(r.dropSpread, a.dropSpread, b.dropSpread);
        mix(r.dropXOffset, a.dropXOffset, b.dropXOffset);
        mix(r.dropYOffset, a.dropYOffset, b.dropYOffset);
        lerpPaintColor(r.dropColor, r.dropGradient, a.dropColor, b.dropColor, t);
        r.dropInner = nearer.dropInner;
        break;
    case FigureFx::Colorize:
        mix(r.colorizeStrength, a.colorizeStrength, b.colorizeStrength);
        lerpPaintColor(r.colorizeColor, r.colorizeGradient, a.colorizeColor, b.colorizeColor, t);
        break;
    case FigureFx::DirectionalBlur: {
        mix(r.motionBlurLength, a.motionBlurLength, b.motionBlurLength);
        double angle = a.motionBlurAngle + t * foldOnce(b.motionBlurAngle - a.motionBlurAngle);
        r.motionBlurAngle = foldOnce(angle);
        break;
    }
    case FigureFx::LightHighlight:
        mix(r.lightPosX, a.lightPosX, b.lightPosX);
        mix(r.lightPosY, a.lightPosY, b.lightPosY);
        mix(r.lightHeight, a.lightHeight, b.lightHeight);
        mix(r.lightIntensity, a.lightIntensity, b.lightIntensity);
        mix(r.ambientStrength, a.ambientStrength, b.ambientStrength);
        mix(r.specularStrength, a.specularStrength, b.specularStrength);
        mix(r.lightBevelRadius, a.lightBevelRadius, b.lightBevelRadius);
        mix(r.lightCoverage, a.lightCoverage, b.lightCoverage);
        mix(r.lightColorInfluence, a.lightColorInfluence, b.lightColorInfluence);
        r.lightColor = lerpColor(a.lightColor, b.lightColor, t);
        break;
    case FigureFx::ChromaKey:
        mix(r.chromaKeyTolerance, a.chromaKeyTolerance, b.chromaKeyTolerance);
        mix(r.chromaKeySoftness, a.chromaKeySoftness, b.chromaKeySoftness);
        r.chromaKeyColor = lerpColor(a.chromaKeyColor, b.chromaKeyColor, t);
        break;
    case FigureFx::TurbulentDisplace:
        mix(r.turbAmount, a.turbAmount, b.turbAmount);
        mix(r.turbSize, a.turbSize, b.turbSize);
        mix(r.turbOffsetX, a.turbOffsetX, b.turbOffsetX);
        mix(r.turbOffsetY, a.turbOffsetY, b.turbOffsetY);
        mix(r.turbSpeedX, a.turbSpeedX, b.turbSpeedX);
        mix(r.turbSpeedY, a.turbSpeedY, b.turbSpeedY);
        mix(r.turbComplexity, a.turbComplexity, b.turbComplexity);
        mix(r.turbEvolution, a.turbEvolution, b.turbEvolution);
        mix(r.turbEvolutionSpeed, a.turbEvolutionSpeed, b.turbEvolutionSpeed);
        break;
    case FigureFx::Pixelate:
        mix(r.pixelateSize, a.pixelateSize, b.pixelateSize);
        break;
    case FigureFx::Bloom:
        mix(r.bloomRadius, a.bloomRadius, b.bloomRadius);
        mix(r.bloomStrength, a.bloomStrength, b.bloomStrength);
        mix(r.bloomThreshold, a.bloomThreshold, b.bloomThreshold);
        lerpPaintColor(r.bloomColor, r.bloomGradient, a.bloomColor, b.bloomColor, t);
        r.bloomLimitOverflow = nearer.bloomLimitOverflow;
        break;
    case FigureFx::Energy:
        mix(r.auraColorVariance, a.auraColorVariance, b.auraColorVariance);
        mix(r.auraIntensity, a.auraIntensity, b.auraIntensity);
        mix(r.auraEnergy, a.auraEnergy, b.auraEnergy);
        mix(r.auraSpread, a.auraSpread, b.auraSpread);
        mix(r.auraLength, a.auraLength, b.auraLength);
        mix(r.auraOrigin, a.auraOrigin, b.auraOrigin);
        r.auraTarget = QPointF(lerp(a.auraTarget.x(), b.auraTarget.x(), t),
                               lerp(a.auraTarget.y(), b.auraTarget.y(), t));
        lerpPaintColor(r.auraColor, r.auraGradient, a.auraColor, b.auraColor, t);
        lerpPaintColor(r.auraLightningColor, r.auraLightningGradient, a.auraLightningColor,
                       b.auraLightningColor, t);
        r.auraAngle = lerpAngle(a.auraAngle, b.auraAngle, t);
        r.auraTargetSet = nearer.auraTargetSet;
        break;
    case FigureFx::Wave:
        mix(r.waveHeight, a.waveHeight, b.waveHeight);
        mix(r.waveWidth, a.waveWidth, b.waveWidth);
        mix(r.wavePhase, a.wavePhase, b.wavePhase);
        mix(r.waveSpeed, a.waveSpeed, b.waveSpeed);
        r.waveAngle = lerpAngle(a.waveAngle, b.waveAngle, t);
        break;
    default:
        break;
    }
}

const Segment* twinOf(const Figure& figure, int segmentId) {
    const int index = figure.segmentIndex(segmentId);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

// Segments drawn as a Bezier curve in one state only take the curve in the
// in-between, their handles lerped from what the other side stands for.
void reconcileBezierSegments(Figure& c, const Figure& a, const Figure& b, double t) {
    const auto oneSided = [&](int segmentId) {
        const Segment* sa = twinOf(a, segmentId);
        const Segment* sb = twinOf(b, segmentId);
        return sa && sb && ((sa->curveGeometry == 2) != (sb->curveGeometry == 2));
    };
    if (std::none_of(a.segments.begin(), a.segments.end(),
                     [&](const Segment& s) { return oneSided(s.id); }))
        return;
    const auto handlesA = skinBoneHandles(a);
    const auto handlesB = skinBoneHandles(b);
    const auto handlesOf = [](const Segment& side,
                              const std::map<int, std::pair<QPointF, QPointF>>& bones) {
        if (side.curveGeometry == 2)
            return std::pair(side.bezierCp1, side.bezierCp2);
        const auto bone = bones.find(side.id);
        if (bone != bones.end())
            return bone->second;
        const double length = std::hypot(side.dx, side.dy);
        return std::pair(QPointF(length / 3.0, 0.0), QPointF(2.0 * length / 3.0, 0.0));
    };
    for (Segment& r : c.segments) {
        if (!oneSided(r.id))
            continue;
        const auto [a1, a2] = handlesOf(*twinOf(a, r.id), handlesA);
        const auto [b1, b2] = handlesOf(*twinOf(b, r.id), handlesB);
        r.setCurveGeometry(2);
        r.bezierCp1 = QPointF(lerp(a1.x(), b1.x(), t), lerp(a1.y(), b1.y(), t));
        r.bezierCp2 = QPointF(lerp(a2.x(), b2.x(), t), lerp(a2.y(), b2.y(), t));
        r.setBezierHandleMode(2);
    }
}

} // namespace

std::vector<FigureFx> interpolateFigureFxStack(const std::vector<FigureFx>& a,
                                               const std::vector<FigureFx>& b, double t) {
    std::map<int, std::vector<std::size_t>> byKind;
    for (std::size_t i = 0; i < b.size(); ++i)
        byKind[b[i].kind].push_back(i);
    std::map<int, std::size_t> seen;
    std::vector<FigureFx> result = a;
    for (FigureFx& fx : result) {
        const std::size_t occurrence = seen[fx.kind]++;
        const auto& partners = byKind[fx.kind];
        if (occurrence < partners.size()) {
            const FigureFx from = fx;
            interpolateFx(fx, from, b[partners[occurrence]], t);
        }
    }
    return result;
}

QPointF chordLocalPoint(const QPointF& start, const QPointF& end, const QPointF& segmentVector,
                        const QPointF& point) {
    const double a = std::hypot(segmentVector.x(), segmentVector.y());
    const QPointF chord = end - start;
    const double d = std::hypot(chord.x(), chord.y());
    if (a <= 1e-8 || d <= 1e-8)
        return {a / 3.0, 0.0};
    const QPointF u = chord / d;
    const QPointF q = point - start;
    const double scale = d / a;
    return {(q.x() * u.x() + q.y() * u.y()) / scale, (-q.x() * u.y() + q.y() * u.x()) / scale};
}

std::map<int, std::pair<QPointF, QPointF>> skinBoneHandles(const Figure& figure) {
    std::map<int, std::pair<QPointF, QPointF>> handles;
    for (const Segment& skinned : figure.segments) {
        if (skinned.skinBones.empty() || !needsSkinDeform(skinned))
            continue;
        std::vector<SkinBonePose> poses;
        if (!computeSkinBonePoses(figure, skinned, QSize(1024, 1024), &Utilities::instance(),
                                  poses))
            continue;
        for (const SkinBonePose& pose : poses) {
            const Segment* bone = pose.skip || pose.segmentId < 0
                                      ? nullptr
                                      : twinOf(figure, pose.segmentId);
            if (!bone)
                continue;
            const QPointF vector(bone->dx, bone->dy);
            handles[pose.segmentId] =
                bone->curveGeometry == 2
                    ? std::pair(bone->bezierCp1, bone->bezierCp2)
                    : std::pair(chordLocalPoint(pose.start, pose.end, vector, pose.control1),
                                chordLocalPoint(pose.start, pose.end, vector, pose.control2));
        }
    }
    return handles;
}

Figure Director::blendFigures(const Figure& a, const Figure& b, double t) {
    return interpolateFigure(a, b, std::clamp(t, 0.0, 1.0), false);
}

Figure Director::interpolateFigure(const Figure& a, const Figure& b, double t, bool baking) {
    // Bones are reconciled once: the reconciled pair has the same bone lists.
    if (skinBonesDiffer(a, b)) {
        Figure reconciledA = a;
        Figure reconciledB = b;
        const bool addedToA = reconcileSkinBones(reconciledA, b);
        const bool addedToB = reconcileSkinBones(reconciledB, reconciledA);
        // The reconciled pair is interpolated without reconciling again, so
        // bone lists that never agree cannot recurse without end.
        if (addedToA || addedToB)
            return interpolateReconciled(reconciledA, reconciledB, t, baking);
    }
    return interpolateReconciled(a, b, t, baking);
}

Figure Director::interpolateReconciled(const Figure& a, const Figure& b, double t, bool baking) {
    Figure c = a;
    c.setLocation(QPointF(lerp(a.location.x(), b.location.x(), t),
                          lerp(a.location.y(), b.location.y(), t)));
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
    if (a.strokeText && b.strokeText) {
        const GradientData& strokeA = a.effectiveTextStrokeGradient();
        const GradientData& strokeB = b.effectiveTextStrokeGradient();
        if (strokeA.firstColor() != strokeB.firstColor())
            c.setTextStrokeColor(lerpColor(strokeA.firstColor(), strokeB.firstColor(), t));
        if (!(strokeA == strokeB))
            c.setTextStrokeGradient(lerpGradient(strokeA, strokeB, t));
        if (a.textStrokeWidth != b.textStrokeWidth)
            c.textStrokeWidth = int(lerp(a.textStrokeWidth, b.textStrokeWidth, t));
    }
    if (!(a.effectiveGradient() == b.effectiveGradient()))
        c.setGradient(lerpGradient(a.effectiveGradient(), b.effectiveGradient(), t));

    c.fxStack = interpolateFigureFxStack(a.fxStack, b.fxStack, t);

    for (Segment& segment : c.segments) {
        const int twin = b.segmentIndex(segment.id);
        if (twin >= 0)
            segment = interpolateSegment(segment, b.segments[std::size_t(twin)], t);
    }

    if (figureHasDrawingStrokes(a) && figureHasDrawingStrokes(b)) {
        for (const int id : unionDrawingSegmentIds(a, b))
            interpolateDrawingSegmentFrame(c, a, b, id, t);
        if (!drawingsEqual(a, b)) {
            c.cachedOutline = QPainterPath();
            c.cachedOutlineValid = false;
            c.drawingStrokeSmoothing =
                std::min(100.0, std::max(0.0, lerp(a.drawingStrokeSmoothing,
                                                   b.drawingStrokeSmoothing, t)));
            for (const int id : unionDrawingSegmentIds(a, b))
                interpolateDrawingSegment(c, a, b, id, t, baking);
        }
    }
    reconcileBezierSegments(c, a, b, t);
    return c;
}
