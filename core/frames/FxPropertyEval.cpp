// The evaluation of effect property tracks: it eases between keys with the
// tween presets of the frames subsystem.

#include "core/frames/FxPropertyEval.h"

#include "core/frames/Interpolation.h"

FxPropertyValue valueAt(const FxProperty& property, double frame) {
    if (!property.animated || property.keys.empty())
        return property.staticValue;
    if (frame <= property.keys.front().frame)
        return property.keys.front().value;
    if (frame >= property.keys.back().frame)
        return property.keys.back().value;
    std::size_t i = 1;
    while (frame > property.keys[i].frame)
        ++i;
    const FxPropertyKey& a = property.keys[i - 1];
    const FxPropertyKey& b = property.keys[i];
    const int span = b.frame - a.frame;
    const double t = span > 0 ? (frame - a.frame) / span : 1.0;
    return interpolateFxValue(a.value, b.value, easeInterpolation(t, a.tween));
}
