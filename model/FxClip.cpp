/*
 * Decides when an effect clip is active, edits its properties' static values and keys, moves it
 * along the timeline and blends values between keys. A property is either static or animated:
 * setting a key turns animation on, removing the last one turns it off, and value edits go to
 * whichever side is in force. Adding a key re-sorts the list by frame.
 */
#include "model/FxClip.h"

#include "model/GlobalConstants.h"

#include "model/KeyFrameRemap.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool FxPropertyValue::operator==(const FxPropertyValue& o) const {
    if (kind != o.kind)
        return false;
    // Only the members the kind uses are compared, so leftovers in the others don't matter. A
    // point keeps its x in number.
    switch (kind) {
    case Number:
        return number == o.number;
    case Integer:
        return integer == o.integer;
    case Bool:
        return flag == o.flag;
    case Color:
        return color == o.color;
    case Point:
        return number == o.number && y == o.y;
    default:
        return true;
    }
}

bool fxClipActiveAt(const FxClip& clip, double frame) {
    const double f = std::floor(frame);
    // An out before in means no end: in 5 with out -1 is active from frame 5 on. Both ends are
    // inclusive, and flooring keeps a clip with out 7 active at 7.9.
    return f >= clip.in && (clip.out < clip.in || f <= clip.out);
}

int FxProperty::keyIndexAt(int frame) const {
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [frame](const FxPropertyKey& k) { return k.frame == frame; });
    return key == keys.end() ? -1 : int(key - keys.begin());
}

void FxProperty::setKey(int frame, const FxPropertyValue& value, int tween) {
    animated = true;
    const int index = keyIndexAt(frame);
    // A frame holds one key at most through this path: a second set overwrites value and tween
    // instead of adding a duplicate.
    if (index >= 0) {
        keys[std::size_t(index)].value = value;
        keys[std::size_t(index)].tween = tween;
        return;
    }
    keys.push_back({frame, value, tween});
    std::stable_sort(keys.begin(), keys.end(), [](const FxPropertyKey& a, const FxPropertyKey& b) {
        return a.frame < b.frame;
    });
}

bool FxProperty::removeKeyAt(int frame) {
    const int index = keyIndexAt(frame);
    if (index < 0)
        return false;
    keys.erase(keys.begin() + index);
    // Without keys the property falls back to its static value, which setStaticValue can then
    // write again.
    if (keys.empty())
        animated = false;
    return true;
}

const FxProperty* FxClip::findProp(const QString& propertyId) const {
    const auto prop = std::find_if(props.begin(), props.end(), [&propertyId](const FxProperty& p) {
        return p.id == propertyId;
    });
    return prop == props.end() ? nullptr : &*prop;
}

FxProperty* FxClip::findProp(const QString& propertyId) {
    return const_cast<FxProperty*>(std::as_const(*this).findProp(propertyId));
}

// Leaves an animated property's static value alone. The reference points into props, so a later
// call that adds a property may invalidate it.
FxProperty& FxClip::setStaticValue(const QString& propertyId, const FxPropertyValue& value) {
    FxProperty* prop = findProp(propertyId);
    if (!prop) {
        props.push_back({propertyId, value, false, {}});
        return props.back();
    }
    if (!prop->animated)
        prop->staticValue = value;
    return *prop;
}

void FxClip::setValueAt(const QString& propertyId, const FxPropertyValue& value, int frame) {
    FxProperty& prop = setStaticValue(propertyId, value);
    if (!prop.animated)
        return;
    const int index = prop.keyIndexAt(frame);
    // An existing key keeps its own tween; a new one takes the first key's tween, or 1 when there
    // are no keys.
    if (index >= 0)
        prop.keys[std::size_t(index)].value = value;
    else
        prop.setKey(frame, value, prop.keys.empty() ? 1 : prop.keys.front().tween);
}

namespace {

int shifted(int frame, int at, int delta) {
    if (frame < at)
        return frame;
    // Adds in 64 bits so a large delta can't overflow, then clamps. With at 10 and delta -20,
    // frame 12 lands on 0 and frame 9 stays.
    return int(std::clamp<std::int64_t>(std::int64_t(frame) + delta, 0, maxTotalFrame));
}

} // namespace

void FxClip::shiftFrames(int at, int delta) {
    if (delta == 0)
        return;
    // `out` is compared with `at` itself, not with the shifted `in`.
    if (out >= 0)
        out = shifted(out, at, delta);
    in = shifted(in, at, delta);
    for (FxProperty& prop : props) {
        if (prop.keys.empty())
            continue;
        prop.animated = true;
        remapKeyFrames(prop.keys, [at, delta](int frame) { return shifted(frame, at, delta); });
    }
}

namespace {

int mixChannel(int from, int to, double t) {
    // Rounds to nearest: from 0 to 255 at 0.5 gives 127.5, stored as 128.
    return std::clamp(int(std::lround(from + (to - from) * t)), 0, 255);
}

} // namespace

FxPropertyValue interpolateFxValue(const FxPropertyValue& from, const FxPropertyValue& to,
                                   double t) {
    // Positions outside the span hold the nearer end value instead of running past it.
    t = std::clamp(t, 0.0, 1.0);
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
