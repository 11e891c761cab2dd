/*
 * Turns gamepad readings and held keys into changes of a MotionPose: pupil offsets, morph weights,
 * limb angles and mouth drawings. The apply functions return without touching the pose when their
 * input is not bound, and set pose.active once they have written something. What must last from
 * tick to tick (eased values, smoothed axes, the tick length) lives in LiveMotionState.
 * applyKeyControls has to run first in a tick, because applyExpressions and applyMouthKeys ease
 * with the keyStep it stores. Most writes replace the earlier value, so call order decides which
 * source wins; expressions add onto what is there.
 */
#include "motion/InputMapping.h"

#include "model/Figure.h"
#include "model/MouthSetupLookup.h"
#include "motion/BodyPoseMapping.h"
#include "motion/FaceMapping.h"
#include "motion/MotionMappingServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Input codes share one integer range: 1 to 18 belong to the controller, with 9 to 18 its buttons,
// and 32 upwards are key codes. Negative codes name whole key groups and are matched one by one
// where they are used.
bool isPadInput(int input) {
    return input >= 1 && input <= 18;
}

bool isButton(int input) {
    return input >= 9 && input <= 18;
}

// Qt's key codes begin at 32 with the space bar, so they cannot collide with the controller codes
// below.
bool isKey(int input) {
    return input >= 32;
}

// +1, -1 or 0 (both or neither held) for a pair of keys.
float keyAxis(const MotionMappingServices& services, int plus, int minus) {
    const bool up = services.isMotionKeyHeld(plus);
    const bool down = services.isMotionKeyHeld(minus);
    return up == down ? 0.0f : (up ? 1.0f : -1.0f);
}

// Each axis is smoothed under its own name, since the smoothing memory is looked up by name and a
// shared one would mix x with y. With a range of 10 by 6, strength 0.5 and a stick at (1, 0.5),
// the pupil moves by (5, -1.5).
void applyPadEye(MotionPose& pose, const Figure& figure, int eye, int input, const QString& name,
                 double strength, double smooth, const GamepadState& pad, LiveMotionState& state,
                 const MotionMappingServices* services) {
    if (eye < 0 || !isPadInput(input))
        return;
    const QPointF range = eyeLookRange(figure, eye, services);
    const float x = smoothTrackedValue(state, name + QLatin1Char('X'), pad.axisX(input), smooth);
    const float y = smoothTrackedValue(state, name + QLatin1Char('Y'), pad.axisY(input), smooth);
    // A range below 1 counts as 1, so a tiny eye still reacts. The vertical axis is flipped, just
    // as the up key gives a negative offset in applyKeyEye.
    pose.offsets[eye] =
        QPointF(std::max(range.x(), 1.0) * strength * x, std::max(range.y(), 1.0) * strength * -y);
    pose.active = true;
}

// Turn or nod from a stick axis or trigger; buttons are eased with the keys.
void applyPadHead(MotionPose& pose, int segment, const QString& channel, int input,
                  const QString& name, double strength, double smooth, const GamepadState& pad,
                  LiveMotionState& state) {
    if (segment < 0 || channel.isEmpty() || !isPadInput(input) || isButton(input))
        return;
    // Inputs 4 and 6 read the vertical axis, negated; the others read axisX. Strength is applied
    // after the smoothing, so a change of strength shows at once instead of being smoothed in.
    const float raw = input == 4 || input == 6 ? -pad.axisY(input) : pad.axisX(input);
    pose.morphWeights[segment][channel] = smoothTrackedValue(state, name, raw, smooth) * strength;
    pose.active = true;
}

void applyKeyEye(MotionPose& pose, const Figure& figure, int eye, int input, QPointF& look,
                 double strength, float dt, const MotionMappingServices& services) {
    if (eye < 0 || (input != -10 && input != -11))
        return;
    const bool wasd = input == -10;
    const int right = wasd ? Qt::Key_D : Qt::Key_Right, left = wasd ? Qt::Key_A : Qt::Key_Left;
    const int up = wasd ? Qt::Key_W : Qt::Key_Up, down = wasd ? Qt::Key_S : Qt::Key_Down;
    const float x = keyAxis(services, right, left);
    const float y = keyAxis(services, up, down);
    const bool held = services.isMotionKeyHeld(right) || services.isMotionKeyHeld(left) ||
                      services.isMotionKeyHeld(up) || services.isMotionKeyHeld(down);
    const QPointF range = eyeLookRange(figure, eye, &services);
    look.setX(easeToward(float(look.x()), float(strength * range.x() * x), dt, 0.1f));
    look.setY(easeToward(float(look.y()), float(strength * range.y() * -y), dt, 0.1f));
    // Once both axes are within 0.05 of the centre and no key is held, the offset is no longer
    // written, which leaves the pupil to other sources. Opposite keys held together still count as
    // held and keep it at the centre.
    if (std::abs(look.x()) > 0.05 || std::abs(look.y()) > 0.05 || held) {
        pose.offsets[eye] = look;
        pose.active = true;
    }
}

// Turn or nod by a key pair or a held button, eased at the binding's speed.
void applyKeyHead(MotionPose& pose, int segment, const QString& channel, int input, int speed,
                  int plusKeys, int arrowKeys, int plus, int minus, int arrowPlus, int arrowMinus,
                  float& value, double strength, float dt, const MotionMappingServices& services) {
    // Empty means that the input is not one this function handles, so the pose stays as it is.
    // Zero means bound but not pressed, which must still be written for the head to ease back.
    std::optional<float> direction;
    if (input == plusKeys)
        direction = keyAxis(services, plus, minus);
    else if (input == arrowKeys)
        direction = keyAxis(services, arrowPlus, arrowMinus);
    else if (isButton(input))
        direction = services.gamepad().isDown(input) ? 1.0f : 0.0f;
    if (!direction || segment < 0 || channel.isEmpty())
        return;
    value = easeToward(value, float(*direction * strength), dt, easeDurationOfSpeed(speed));
    pose.morphWeights[segment][channel] = value;
    pose.active = true;
}

// What the mouth writers need to know about a morph-driven mouth, looked up afresh for each call
// by morphMouthOf.
struct MorphMouth {
    QString channel;
    double rest = 0.0;
    double closed = 0.0;
    bool shapeStops = false;

    // A value at rest is moved off it, so that a shape stop there still shows.
    double written(double value) const {
        // With shape stops, a value of 0 at rest 0 becomes 0.001. Without them the value passes
        // through unchanged.
        return shapeStops && std::abs(value - rest) < 1e-4 ? rest + 0.001 : value;
    }
};

// The mouth's morph channel with its rest and closed positions; none unless
// the set-up drives a morph channel.
std::optional<MorphMouth> morphMouthOf(const MotionBinding& binding, const Figure& figure,
                                       const MotionMappingServices& services) {
    // Callers check that binding.mouth is not negative before they come here, as the segment is
    // looked up by that id.
    const MouthSetup setup = services.mouthSetupForSegment(figure, binding.mouth);
    if (!liveMouthDrivesMorph(setup))
        return std::nullopt;
    const int clip = figure.segmentById(binding.mouth).segGroupId;
    MorphMouth mouth;
    mouth.channel = setup.morphChannel;
    mouth.rest = services.morphChannelRest(clip, mouth.channel);
    // Closed starts out as the rest position; only a set-up with shape set 1 goes on to look for a
    // stop named "closed".
    mouth.closed = mouth.rest;
    if (setup.shapeSet == 1)
        morphStopPosition(setup, QStringLiteral("closed"), &mouth.closed);
    mouth.shapeStops = services.morphChannelHasShapeStops(clip, mouth.channel);
    return mouth;
}

// Tells applyMouthKeys that a button is holding the mouth, so that it does not close it again. A
// pad of 0 marks an unassigned button.
bool anyMouthButtonDown(const MotionBinding& binding, const GamepadState& pad) {
    return pad.connected && std::any_of(binding.mouthButtons.begin(), binding.mouthButtons.end(),
                                        [&](const MotionBinding::MouthButton& b) {
                                            return b.pad != 0 && pad.isDown(b.pad);
                                        });
}

} // namespace

// Each call covers the share dt / duration of the remaining gap, at most all of it. From 0 to 1
// with dt 0.02 and duration 0.1 the results are 0.2, 0.36 and so on; a dt as long as the duration
// lands on the target. Gaps under 0.00001 snap, as shares alone would never quite arrive.
float easeToward(float current, float target, float dt, float duration) {
    const float gap = std::abs(target - current);
    if (duration <= 0.0f || gap < 1e-5f)
        return target;
    const float step = std::min(dt / duration, 1.0f) * gap;
    if (gap <= step)
        return target;
    return current + (target > current ? step : -step);
}

// Speeds outside 0 to 100 are clamped first, so 150 gives 0 seconds, which easeToward treats as a
// jump, and -20 gives one second. Speed 70 gives 0.3 seconds.
float easeDurationOfSpeed(int speed) {
    return float(100 - std::clamp(speed, 0, 100)) / 100.0f;
}

namespace {

// The smoothing names of each part's stick axes, made once: the drive asks
// for them on every tick.
const QString& padPartName(int part, bool y) {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned references stay valid. The part is used as an index unchecked and must lie within 0
    // to motionBodyPartCount - 1.
    static const auto names = [] {
        std::array<std::array<QString, 2>, motionBodyPartCount> made;
        for (int p = 0; p < motionBodyPartCount; ++p) {
            made[std::size_t(p)][0] = QStringLiteral("padPart%1X").arg(p);
            made[std::size_t(p)][1] = QStringLiteral("padPart%1Y").arg(p);
        }
        return made;
    }();
    return names[std::size_t(part)][y ? 1 : 0];
}

} // namespace

void applyControllerPads(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                         double strength, double smooth, LiveMotionState& state,
                         const MotionMappingServices* services) {
    // The controller is polled only for a binding that reads it.
    if (!services || !binding.usesController())
        return;
    // One copy of the reading serves the whole call, so eyes, head and limbs all act on the same
    // stick positions.
    const GamepadState pad = services->gamepad();
    if (!pad.connected)
        return;
    const double s = std::clamp(strength, 0.0, 1.0);
    applyPadEye(pose, figure, binding.leftEye, binding.leftEyePad, QStringLiteral("padLookLeft"), s,
                smooth, pad, state, services);
    applyPadEye(pose, figure, binding.rightEye, binding.rightEyePad, QStringLiteral("padLookRight"),
                s, smooth, pad, state, services);
    // Any controller input may blink here, buttons included, smoothed by the general setting. A
    // key bound to the blink fails isPadInput and is handled in applyKeyControls.
    if (binding.blink >= 0 && !binding.blinkChannel.isEmpty() && isPadInput(binding.blinkPad)) {
        const float v = smoothTrackedValue(state, QStringLiteral("padBlink"),
                                           pad.value(binding.blinkPad), smooth);
        pose.morphWeights[binding.blink][binding.blinkChannel] = v * s;
        pose.active = true;
    }
    applyPadHead(pose, binding.turn, binding.turnChannel, binding.turnPad,
                 QStringLiteral("padTurn"), s, smooth, pad, state);
    applyPadHead(pose, binding.nod, binding.nodChannel, binding.nodPad, QStringLiteral("padNod"), s,
                 smooth, pad, state);

    for (int part = 0; part < motionBodyPartCount; ++part) {
        // A limb needs both axes of a stick to get a direction, so the single-axis codes 3 and 4
        // count as stick 1, and 5 and 6 as stick 2.
        int input = binding.partPad[std::size_t(part)];
        if (input == 3 || input == 4)
            input = 1;
        else if (input == 5 || input == 6)
            input = 2;
        const int segmentId = binding.partSegment[std::size_t(part)];
        if ((input != 1 && input != 2) || segmentId < 0)
            continue;
        const int index = figure.segmentIndex(segmentId);
        if (index < 0)
            continue;
        const float x =
            smoothTrackedValue(state, padPartName(part, false), pad.axisX(input), smooth);
        const float y =
            smoothTrackedValue(state, padPartName(part, true), pad.axisY(input), smooth);
        // The limit is a squared length: 0.0016 is a deflection of 0.04. The axes are smoothed
        // before this test, so their stored values keep following the stick while it rests.
        if (x * x + y * y < 0.0016f)
            continue; // resting near the centre leaves the limb alone
        const Segment& segment = figure.segments[std::size_t(index)];
        const double current = std::atan2(segment.dy, segment.dx);
        // Strength moves the limb only part of the way from its direction in the figure to that of
        // the stick. From angle 0, with the stick at (0, 1) and strength 0.5, the result is a
        // quarter of pi in the negative direction. The difference goes through wrapAngle before it
        // is scaled, because angles a full turn apart mean the same direction.
        pose.angles[segmentId] = current + wrapAngle(std::atan2(-y, x) - current) * s;
        pose.partWeights[std::size_t(part)] = 1.0f;
        pose.active = true;
    }
}

void applyKeyControls(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                      double strength, LiveMotionState& state,
                      const MotionMappingServices* services) {
    if (!services)
        return;
    const double s = std::clamp(strength, 0.0, 1.0);
    const qint64 now = services->nowMs();
    // The first tick has nothing to measure from and counts as 0.016 s. Later ones are held to 0
    // to 0.05 s, so after a two-second pause the eased values take a small step instead of
    // jumping, and a clock set back gives no negative step. A second call in the same tick would
    // measure almost no time.
    const float dt = state.lastKeyTick != 0
                         ? float(std::clamp(double(now - state.lastKeyTick) / 1000.0, 0.0, 0.05))
                         : 0.016f;
    state.lastKeyTick = now;
    state.keyStep = dt;

    applyKeyEye(pose, figure, binding.leftEye, binding.leftEyePad, state.keyLookLeft, s, dt,
                *services);
    applyKeyEye(pose, figure, binding.rightEye, binding.rightEyePad, state.keyLookRight, s, dt,
                *services);
    if (isKey(binding.blinkPad) && binding.blink >= 0 && !binding.blinkChannel.isEmpty()) {
        const float target = services->isMotionKeyHeld(binding.blinkPad) ? 1.0f : 0.0f;
        // The lid eases with a very short duration: a tick of 0.016 s already covers about half
        // the gap, and one of 0.03 s or more closes it entirely.
        state.keyBlink = easeToward(state.keyBlink, float(target * s), dt, 0.03f);
        pose.morphWeights[binding.blink][binding.blinkChannel] = state.keyBlink;
        pose.active = true;
    }
    // For the turn, -14 stands for the D and A pair and -15 for the right and left arrows. The nod
    // uses -12 and -13 in the same way, with the downward key as the positive side.
    applyKeyHead(pose, binding.turn, binding.turnChannel, binding.turnPad, binding.turnSpeed, -14,
                 -15, Qt::Key_D, Qt::Key_A, Qt::Key_Right, Qt::Key_Left, state.keyTurn, s, dt,
                 *services);
    applyKeyHead(pose, binding.nod, binding.nodChannel, binding.nodPad, binding.nodSpeed, -12, -13,
                 Qt::Key_S, Qt::Key_W, Qt::Key_Down, Qt::Key_Up, state.keyNod, s, dt, *services);
}

void applyExpressions(MotionPose& pose, const MotionBinding& binding, double strength,
                      double smooth, LiveMotionState& state,
                      const MotionMappingServices* services) {
    if (binding.expressions.empty() || !services)
        return;
    const double s = std::clamp(strength, 0.0, 1.0);
    // Eased values are kept by the index of the expression, as are the smoothing names made below.
    // Resizing keeps the existing values and starts added ones at 0.
    if (state.expressionState.size() != binding.expressions.size())
        state.expressionState.resize(binding.expressions.size(), 0.0f);
    const GamepadState pad = services->gamepad();
    for (std::size_t i = 0; i < binding.expressions.size(); ++i) {
        const MotionBinding::Expression& expression = binding.expressions[i];
        if (expression.segment < 0 || expression.channel.isEmpty())
            continue;
        const int source = expression.source;
        const QString name = QStringLiteral("expr%1").arg(i);
        float v = 0.0f;
        if (source == 3 || source == 5) {
            v = smoothTrackedValue(state, name, pad.axisX(source), smooth);
        } else if (source == 4 || source == 6) {
            v = smoothTrackedValue(state, name, pad.axisY(source), smooth);
        } else if (source == 7 || source == 8) {
            v = smoothTrackedValue(state, name, pad.value(source), smooth);
        } else if (isKey(source) || isButton(source)) {
            // Keys and buttons are only on or off, so they are eased at the expression's own speed
            // with the step stored by applyKeyControls. Sticks and triggers go through the general
            // smoothing instead.
            const bool held =
                isKey(source) ? services->isMotionKeyHeld(source) : pad.isDown(source);
            const float target = held ? 1.0f : 0.0f;
            const float duration = easeDurationOfSpeed(expression.speed);
            v = duration <= 0.0f
                    ? target
                    : easeToward(state.expressionState[i], target, state.keyStep, duration);
            state.expressionState[i] = v;
        } else {
            // Other codes, such as 0, the whole-stick codes 1 and 2 or the negative key groups,
            // add nothing.
            continue;
        }
        double& entry = pose.morphWeights[expression.segment][expression.channel];
        // Two expressions on one channel add up, so 0.7 and 0.6 end at 1. Anything that assigns
        // the same channel afterwards would wipe out the sum.
        entry = std::clamp(entry + v * s, -1.0, 1.0);
        pose.active = true;
    }
}

void applyMouthButtons(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                       const MotionMappingServices* services) {
    if (!services || binding.mouthLips || binding.mouth < 0 || binding.mouthButtons.empty())
        return;
    const GamepadState pad = services->gamepad();
    if (!pad.connected)
        return;
    bool configured = false;
    std::optional<double> target;
    // When several buttons are held, the last one in the list wins. Unassigned entries are passed
    // over, and if there are no others the mouth is left alone.
    for (const MotionBinding::MouthButton& button : binding.mouthButtons) {
        if (button.pad == 0)
            continue;
        configured = true;
        if (pad.isDown(button.pad))
            target = button.pos;
    }
    const std::optional<MorphMouth> mouth =
        configured ? morphMouthOf(binding, figure, *services) : std::nullopt;
    if (!mouth)
        return;
    // With no button held the closed position is written on every tick, so releasing a button
    // shuts the mouth at once, without easing.
    pose.morphWeights[binding.mouth][mouth->channel] =
        mouth->written(target.value_or(mouth->closed));
    pose.active = true;
}

void applyMouthOpenButton(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                          const MotionMappingServices* services) {
    if (!services || binding.mouth < 0 || binding.mouthOpenButton == 0)
        return;
    const int input = binding.mouthOpenButton;
    const GamepadState pad = services->gamepad();
    const bool open =
        isKey(input) ? services->isMotionKeyHeld(input) : pad.connected && pad.isDown(input);
    const QString shape = open ? QStringLiteral("Open") : QStringLiteral("Closed");
    // Drawn lips are handled completely here. Outlines left in the pose by another source are
    // cleared, and the index of -1 selects no drawing, so that only the open value shapes the
    // mouth.
    if (binding.mouthLips && binding.mouthOpenClosed) {
        const int style = std::clamp(binding.mouthLipStyle, 0, int(binding.mouthLooks.size()) - 1);
        pose.hasLips = true;
        pose.outerLip.clear();
        pose.innerLip.clear();
        pose.lipStyle = style;
        pose.mouthLook = binding.mouthLooks[std::size_t(style)];
        pose.mouthValues = CartoonMouth{};
        pose.mouthValues.open = open ? 0.85 : 0.0;
        pose.imageSegment = binding.mouth;
        pose.imageIndex = -1;
        pose.text = shape;
        pose.active = true;
        return;
    }
    const MouthSetup setup = services->mouthSetupForSegment(figure, binding.mouth);
    if (!liveMouthSwapsDrawings(setup) || setup.shapeSet != 1)
        return;
    // The shape name doubles as the phoneme to look up among the mouth's drawings. A negative
    // frame means that there is none, and the pose keeps the mouth it had.
    const int frame =
        frameForPhoneme(setup, shape, services->motionSegmentImageCount(figure, binding.mouth));
    if (frame < 0)
        return;
    pose.hasLips = false;
    pose.imageSegment = binding.mouth;
    pose.imageIndex = frame;
    pose.imageIsGroup = binding.mouthImage;
    pose.text = shape;
    pose.active = true;
}

// A morph-driven mouth moves to the position of the held key; for other mouths a held key picks a
// drawing. In both cases the last held key in the list wins.
void applyMouthKeys(MotionPose& pose, const MotionBinding& binding, const Figure& figure,
                    LiveMotionState& state, const MotionMappingServices* services) {
    if (!services || binding.mouthLips || binding.mouth < 0)
        return;
    if (const std::optional<MorphMouth> mouth = morphMouthOf(binding, figure, *services)) {
        std::optional<double> target;
        for (const MotionBinding::MouthKey& key : binding.mouthKeys)
            if (key.key != 0 && services->isMotionKeyHeld(key.key))
                target = key.pos;
        if (!target) {
            // Without a held key the mouth closes, unless a button holds it or no mouth keys
            // exist. In those cases the value already in the pose, such as that of
            // applyMouthButtons, has to stay.
            if (anyMouthButtonDown(binding, services->gamepad()) || binding.mouthKeys.empty())
                return;
            target = mouth->closed;
        }
        double value = *target;
        // The first value is taken as it is, because there is no earlier position to ease from.
        // Channels with shape stops jump every time, since easing would pass through values
        // between the stops.
        if (!state.keyMouthSet || mouth->shapeStops) {
            state.keyMouth = float(*target);
            state.keyMouthSet = true;
            value = mouth->written(*target);
        } else {
            state.keyMouth = easeToward(state.keyMouth, float(*target), state.keyStep, 0.1f);
            value = state.keyMouth;
        }
        pose.morphWeights[binding.mouth][mouth->channel] = value;
        pose.active = true;
        return;
    }
    std::optional<int> frame;
    for (const MotionBinding::FrameKey& key : binding.frameKeys)
        if (key.key != 0 && services->isMotionKeyHeld(key.key))
            frame = key.frame;
    // No held key leaves the image in the pose untouched, so a drawing chosen by another source
    // stays visible.
    if (!frame)
        return;
    pose.imageSegment = binding.mouth;
    pose.imageIndex = *frame;
    pose.imageIsGroup = binding.mouthImage;
    pose.active = true;
}

bool liveMouthDrivesMorph(const MouthSetup& setup) {
    return setup.kind == MouthSetup::MorphChannelStops && !setup.morphChannel.isEmpty();
}

// A set-up of the morph kind whose channel name is empty satisfies neither this test nor
// liveMouthDrivesMorph.
bool liveMouthSwapsDrawings(const MouthSetup& setup) {
    return setup.present && setup.kind != MouthSetup::MorphChannelStops;
}

// Looks at what is bound, not at what is pressed, so the answer stays the same between key
// presses. The open button is tested before the lips are ruled out, because lips in open-closed
// mode are driven by that button. For a morph mouth the open button does not count, as
// applyMouthOpenButton does not write morphs.
bool mouthDrivenByInputs(const MotionBinding& binding, const Figure& figure,
                         const MotionMappingServices* services) {
    if (binding.mouth < 0)
        return false;
    const MouthSetup setup =
        services ? services->mouthSetupForSegment(figure, binding.mouth) : MouthSetup{};
    const bool morph = liveMouthDrivesMorph(setup);
    if (binding.mouthOpenButton != 0 && ((liveMouthSwapsDrawings(setup) && setup.shapeSet == 1) ||
                                         (binding.mouthLips && binding.mouthOpenClosed)))
        return true;
    if (binding.mouthLips)
        return false;
    if (morph)
        return std::any_of(binding.mouthButtons.begin(), binding.mouthButtons.end(),
                           [](const MotionBinding::MouthButton& b) { return b.pad != 0; }) ||
               !binding.mouthKeys.empty();
    return !binding.frameKeys.empty();
}
