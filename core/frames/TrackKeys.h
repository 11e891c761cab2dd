#pragma once

#include "model/SceneFx.h"

#include <QPointF>

#include <iterator>
#include <vector>

// Lookups on one keyed track (a map from total frame to a key).
// The greatest key at or before the frame; -1 when there is none.
template <typename Map> int keyAtOrBefore(const Map& track, int frame) {
    const auto after = track.upper_bound(frame);
    return after == track.begin() ? -1 : std::prev(after)->first;
}

// The least key after the frame; -1 when there is none.
template <typename Map> int keyAfter(const Map& track, int frame) {
    const auto after = track.upper_bound(frame);
    return after == track.end() ? -1 : after->first;
}

// True with the key that starts it when the frame lies strictly inside a
// span between two keys of the track.
template <typename Map> bool spanAround(const Map& track, int frame, int& spanKey) {
    const int first = keyAtOrBefore(track, frame);
    const int next = keyAfter(track, frame);
    if (first < 0 || next < 0 || first >= frame)
        return false;
    spanKey = first;
    return true;
}

inline QPointF lerpPoint(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

// Effects a stack's tween type does not govern: they run on their own timing.
inline bool isUntweenedSceneFx(const SceneFx& fx) {
    return fx.kind == SceneFx::Invert || fx.kind == SceneFx::Particles ||
           fx.kind == SceneFx::Light;
}

// The tween type a scene-effect stack shows: its first tweened effect's, 0
// when it has none.
inline int sceneFxStackTweenType(const std::vector<SceneFx>& stack) {
    for (const SceneFx& fx : stack) {
        if (!isUntweenedSceneFx(fx))
            return fx.tweenType;
    }
    return 0;
}
