/*
 * Turns the face scores and head angles of a tracked sample into eye offsets and morph weights of
 * a pose. Raw scores are read by name, scaled to the bound segment or channel, and passed through
 * smoothValue, which remembers the last result per name in the LiveMotionState. That state is
 * shared by all the mappings and carried from sample to sample, so each smoothed output needs a
 * name of its own. Inputs that are missing leave their part of the pose unwritten or hold the last
 * value.
 */
#include "motion/FaceMapping.h"

#include "model/Figure.h"
#include "motion/BodyPoseMapping.h"
#include "motion/MotionMappingServices.h"

#include <algorithm>
#include <cmath>

// A score the tracker didn't deliver reads as 0, the same as a neutral face.
float blendshapeScore(const MotionSample& sample, const QString& name) {
    return sample.blendshapes.value(name, 0.0f);
}

float smoothValue(LiveMotionState& state, const QString& name, float value, double blend) {
    const auto found = state.namedValues.find(name);
    if (found == state.namedValues.end()) {
        state.namedValues.insert(name, value);
        return value;
    }
    if (blend >= 0.999) {
        *found = value;
        return value;
    }
    *found += float((value - *found) * blend);
    return *found;
}

// Takes the smoothing setting, not the share: smoothing 0 follows at once, while 1 still moves 15%
// of the way per call.
float smoothTrackedValue(LiveMotionState& state, const QString& name, float value, double smooth) {
    return smoothValue(state, name, value, smoothingBlend(smooth));
}

QPointF eyeLookRange(const Figure& figure, int segmentId, const MotionMappingServices* services) {
    const QPointF fallback(120.0, 120.0);
    const int index = segmentId < 0 ? -1 : figure.segmentIndex(segmentId);
    if (!services || index < 0)
        return fallback;
    const Segment& segment = figure.segments[std::size_t(index)];
    // A segment showing a clip uses the clip's full content size; otherwise half the parent's
    // bounds serve as the range.
    if (segment.segGroupId >= 0) {
        const QSizeF size = services->clipContentSize(segment.segGroupId);
        return {size.width(), size.height()};
    }
    if (segment.parent < 0 || figure.segmentIndex(segment.parent) < 0)
        return fallback;
    const QRectF bounds = services->segmentBounds(figure, segment.parent);
    if (!bounds.isValid() || bounds.isEmpty())
        return fallback;
    // Dividing by the scale brings the bounds back to the figure's unscaled units: a parent 200
    // wide at scale 2 gives 50. The lower limit keeps a scale of 0 from dividing by zero.
    const double scale = std::max(std::abs(figure.scale), 1e-6);
    return {std::max(bounds.width() * 0.5 / scale, 1.0),
            std::max(bounds.height() * 0.5 / scale, 1.0)};
}

QPointF eyeLookFromBlendshapes(const MotionSample& sample, LiveMotionState& state, bool leftNames,
                               double scale, const QPointF& range) {
    const QString side = leftNames ? QStringLiteral("Left") : QStringLiteral("Right");
    const auto score = [&](const char* name) {
        const QString key = QLatin1String(name) + side;
        const float value = blendshapeScore(sample, key);
        state.namedValues.insert(key, value); // shown raw
        return double(value);
    };
    const double in = score("eyeLookIn");
    const double out = score("eyeLookOut");
    const double up = score("eyeLookUp");
    const double down = score("eyeLookDown");
    const double fx = std::max(range.x(), 1.0) * scale;
    const double fy = std::max(range.y(), 1.0) * scale;
    // In and out point opposite ways for the two eyes, so the difference is flipped for one of
    // them and both move together. With fx 100, left out 0.6 and in 0.1 give 50, and so do right
    // in 0.6 and out 0.1.
    const double x = (leftNames ? out - in : in - out) * fx;
    const double y = (down - up) * fy;
    return {std::clamp(x, -fx, fx), std::clamp(y, -fy, fy)};
}

namespace {

// The blink score of the face: 0 open, 1 shut; with skew toward open, wide
// eyes reach toward -1.
float blinkScore(const MotionSample& sample, int skew) {
    // The stronger eye decides, so one shut eye is enough to raise the score.
    const double closed = std::max(blendshapeScore(sample, QStringLiteral("eyeBlinkRight")),
                                   blendshapeScore(sample, QStringLiteral("eyeBlinkLeft")));
    const double wide = std::max(blendshapeScore(sample, QStringLiteral("eyeWideRight")),
                                 blendshapeScore(sample, QStringLiteral("eyeWideLeft")));
    const double k = std::clamp(skew / 100.0, -1.0, 1.0);
    const double t = 0.16 * k;
    // Positive skew raises the point where closing begins. At skew 100, t is 0.16, so a closed
    // score of 0.28 gives 0.12 / 0.24 = 0.5. The wide score competes with it and wins, as a
    // negative result, only when it is larger.
    if (k > 0.0) {
        const double shut =
            closed <= t ? 0.0 : std::clamp((closed - t) / std::max(0.4 - t, 0.05), 0.0, 1.0);
        const double opened = std::clamp((wide - 0.015) / 0.055, 0.0, 1.0);
        return float(k * opened > shut ? -(k * opened) : shut);
    }
    // Here t is negative and lifts the score: at skew -100 even a closed score of 0 gives 0.16 /
    // 0.4 = 0.4.
    if (k < 0.0)
        return float(std::clamp((closed - t) / 0.4, 0.0, 1.0));
    return float(std::clamp(closed / 0.4, 0.0, 1.0));
}

void mapEye(MotionPose& pose, const MotionSample& sample, const Figure& figure, int segment,
            bool leftNames, const QString& xName, const QString& yName, double strength,
            double blend, LiveMotionState& state, const MotionMappingServices* services) {
    // Strength goes in as the scale, so the smoothed values already contain it, unlike blink, turn
    // and nod, where it is applied after smoothing.
    const QPointF look = eyeLookFromBlendshapes(sample, state, leftNames, strength,
                                                eyeLookRange(figure, segment, services));
    pose.offsets[segment] = QPointF(smoothValue(state, xName, float(look.x()), blend),
                                    smoothValue(state, yName, float(look.y()), blend));
}

// A head angle as a -1..1 score: 0.4 rad is full scale.
void mapHeadChannel(MotionPose& pose, int segment, const QString& channel, int pad, bool has,
                    float angle, float& value, bool& valid, const QString& name, double strength,
                    double blend, LiveMotionState& state) {
    if (segment < 0 || channel.isEmpty() || pad != 0)
        return;
    // value and valid live in the caller's state. When the angle is lost, the last score is held
    // and smoothing goes on toward it; before the first angle arrives nothing is written. An angle
    // of 0.2 rad scores 0.5, which at strength 0.8 settles at a weight of 0.4.
    if (has) {
        value = std::clamp(angle / 0.4f, -1.0f, 1.0f);
        valid = true;
    }
    if (valid)
        pose.morphWeights[segment][channel] = smoothValue(state, name, value, blend) * strength;
}

} // namespace

void mapTrackedEyesAndBlink(MotionPose& pose, const MotionSample& sample,
                            const MotionBinding& binding, const Figure& figure, double strength,
                            double blend, LiveMotionState& state, bool mirror,
                            const MotionMappingServices* services) {
    // Without a face the smoothed values stay in the state, and tracking resumes from them.
    if (!sample.hasFace)
        return;
    strength = std::clamp(strength, 0.0, 1.0);
    // Mirroring swaps which side's scores drive the eye, while the smoothing names stay with the
    // bound eye.
    if (binding.leftEye >= 0 && binding.leftEyePad == 0)
        mapEye(pose, sample, figure, binding.leftEye, !mirror, QStringLiteral("lookLeftX"),
               QStringLiteral("lookLeftY"), strength, blend, state, services);
    if (binding.rightEye >= 0 && binding.rightEyePad == 0)
        mapEye(pose, sample, figure, binding.rightEye, mirror, QStringLiteral("lookRightX"),
               QStringLiteral("lookRightY"), strength, blend, state, services);
    if (binding.blink >= 0 && !binding.blinkChannel.isEmpty() && binding.blinkPad == 0) {
        const float value = smoothValue(state, QStringLiteral("blinkScore"),
                                        blinkScore(sample, binding.blinkSkew), blend);
        // With positive skew the weight can be negative, for wide eyes.
        pose.morphWeights[binding.blink][binding.blinkChannel] = value * strength;
    }
}

void mapTrackedTurnAndNod(MotionPose& pose, const MotionSample& sample,
                          const MotionBinding& binding, double strength, double blend,
                          LiveMotionState& state) {
    strength = std::clamp(strength, 0.0, 1.0);
    // Turn and nod depend on their own flags and not on hasFace, so one can keep moving while the
    // other holds.
    mapHeadChannel(pose, binding.turn, binding.turnChannel, binding.turnPad, sample.hasTurn,
                   sample.turnAngle, state.turnValue, state.turnValid, QStringLiteral("turnScore"),
                   strength, blend, state);
    mapHeadChannel(pose, binding.nod, binding.nodChannel, binding.nodPad, sample.hasNod,
                   sample.nodAngle, state.nodValue, state.nodValid, QStringLiteral("nodScore"),
                   strength, blend, state);
}
