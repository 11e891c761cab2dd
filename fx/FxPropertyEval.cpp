// The evaluation of effect property tracks, declared with the clip model:
// it eases between keys with the tween presets of the frames subsystem.

#include "model/FxClip.h"

#include "core/frames/Interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest whole number before clamping to 0..255. From 10 to 20 at t 0.25 is 12.5,
// which lround takes to 13.
int mixChannel(int from, int to, double t) {
    return std::clamp(int(std::lround(from + (to - from) * t)), 0, 255);
}

} // namespace

FxPropertyValue interpolateFxValue(const FxPropertyValue& from, const FxPropertyValue& to,
                                   double t) {
    // An easing curve that leaves 0..1 holds at the nearer end value here instead of running past
    // it.
    t = std::clamp(t, 0.0, 1.0);
    // Values of two kinds share no field to mix, so the result switches whole; t of exactly 0.5
    // already gives the later one.
    if (from.kind != to.kind)
        return t < 0.5 ? from : to;
    FxPropertyValue value;
    value.kind = from.kind;
    switch (from.kind) {
    case FxPropertyValue::Number:
        value.number = from.number + (to.number - from.number) * t;
        break;
    case FxPropertyValue::Point:
        value.number = from.number + (to.number - from.number) * t;
        value.y = from.y + (to.y - from.y) * t;
        break;
    // Integers step instead of passing through the numbers between: 2 to 6 stays 2 until t reaches
    // 0.5, then is 6.
    case FxPropertyValue::Integer:
        value.integer = t < 0.5 ? from.integer : to.integer;
        break;
    case FxPropertyValue::Bool:
        value.flag = t < 0.5 ? from.flag : to.flag;
        break;
    case FxPropertyValue::Color:
        // Straight RGBA channels: a midpoint of the stored colours, not of a
        // perceptual space.
        value.color = QColor(mixChannel(from.color.red(), to.color.red(), t),
                             mixChannel(from.color.green(), to.color.green(), t),
                             mixChannel(from.color.blue(), to.color.blue(), t),
                             mixChannel(from.color.alpha(), to.color.alpha(), t));
        break;
    default:
        return from;
    }
    return value;
}

FxPropertyValue FxProperty::valueAt(double frame) const {
    // The empty test also protects front() and back() below.
    if (!animated || keys.empty())
        return staticValue;
    if (frame <= keys.front().frame)
        return keys.front().value;
    if (frame >= keys.back().frame)
        return keys.back().value;
    std::size_t i = 1;
    // Needs keys in ascending frame order. The two end checks guarantee a key at or after the
    // frame, so i stays inside the list.
    while (frame > keys[i].frame)
        ++i;
    const FxPropertyKey& a = keys[i - 1];
    const FxPropertyKey& b = keys[i];
    const int span = b.frame - a.frame;
    // With keys at 10 and 20, frame 15 gives 0.5, eased by the earlier key's tween.
    const double t = span > 0 ? (frame - a.frame) / span : 1.0;
    return interpolateFxValue(a.value, b.value, easeInterpolation(t, a.tween));
}
