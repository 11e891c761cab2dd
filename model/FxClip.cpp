#include "model/FxClip.h"

#include "model/GlobalConstants.h"

#include "model/KeyFrameRemap.h"

#include <algorithm>

bool FxPropertyValue::operator==(const FxPropertyValue& o) const {
    if (kind != o.kind)
        return false;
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

namespace {

int shifted(int frame, int at, int delta) {
    if (frame < at)
        return frame;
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
