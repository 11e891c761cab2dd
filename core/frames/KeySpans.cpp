/*
 * Turns edited or moved keys into one range of frames and announces it. For each key the stretch
 * between the full keys around it is found, and the stretches are merged into a single range that
 * covers them all, along with any frames between them. For moves they are read from the places
 * before and after, so a caller has to take keyPlacesOf before it edits the layer.
 */
#include "core/frames/KeySpans.h"

#include "core/Hub.h"
#include "core/PhysicsServices.h"
#include "core/SceneNotices.h"
#include "model/Layer.h"

#include <algorithm>
#include <climits>

namespace {

struct FrameSpan {
    int first = 0;
    int last = 0;
};

bool clipOnly(const KeyPlaces::value_type& place) {
    return place.second;
}

bool clipOnly(const std::map<int, Frame>::value_type& key) {
    return key.second.clipOnlyChange;
}

// Read on the places or on the layer's keys themselves, which spares a walk
// over every key of a long layer for an edit of a few.
template <typename Keys> FrameSpan spanIn(const Keys& keys, int key) {
    // The neighbouring full keys are left out of the span. With full keys 0, 10 and 20, key 10
    // gives 1 to 19, and key 20 gives 11 to INT_MAX because no full key follows.
    FrameSpan span{0, INT_MAX};
    for (auto it = std::make_reverse_iterator(keys.lower_bound(key)); it != keys.rend(); ++it) {
        if (!clipOnly(*it)) {
            span.first = it->first + 1;
            break;
        }
    }
    for (auto it = keys.upper_bound(key); it != keys.end(); ++it) {
        if (!clipOnly(*it)) {
            span.last = it->first - 1;
            break;
        }
    }
    return span;
}

void widen(FrameSpan& span, FrameSpan more) {
    span.first = std::min(span.first, more.first);
    span.last = std::max(span.last, more.last);
}

void tellSpan(const Hub& hub, int layer, FrameSpan span) {
    if (!hub.isValidLayer(layer) || physicsServices().simulationCarriesEdits())
        tellOnionSkinsChanged();
    else
        tellFramesChanged(layer, span.first, span.last);
}

} // namespace

KeyPlaces keyPlacesOf(const Hub& hub, int layer) {
    KeyPlaces places;
    if (hub.isValidLayer(layer)) {
        for (const auto& [frame, key] : hub.layers[std::size_t(layer)].frames)
            places.emplace_hint(places.end(), frame, key.clipOnlyChange);
    }
    return places;
}

void tellKeyPicturesChanged(const Hub& hub, int layer, const std::vector<int>& keys) {
    // Stands in for the keys of an invalid layer; tellSpan then sends the onion-skin notice
    // instead of a range.
    static const std::map<int, Frame> none;
    const std::map<int, Frame>& frames =
        hub.isValidLayer(layer) ? hub.layers[std::size_t(layer)].frames.map() : none;
    // An inverted range means nothing yet: the first widen replaces both ends, and without keys it
    // stays inverted and nothing is told.
    FrameSpan changed{INT_MAX, -1};
    for (const int key : keys)
        widen(changed, spanIn(frames, key));
    if (changed.first <= changed.last)
        tellSpan(hub, layer, changed);
}

void tellKeysMoved(const Hub& hub, int layer, const KeyPlaces& before,
                   const std::vector<std::pair<int, int>>& moves) {
    const KeyPlaces after = keyPlacesOf(hub, layer);
    FrameSpan changed{INT_MAX, -1};
    for (const auto& [from, to] : moves) {
        if (from != to) {
            widen(changed, spanIn(before, from));
            widen(changed, spanIn(after, to));
        }
    }
    // Finds keys that went without being listed in the moves, such as one that was deleted; the
    // next loop does so for keys that came.
    for (const auto& [frame, clipOnly] : before) {
        if (!after.contains(frame))
            widen(changed, spanIn(before, frame));
    }
    for (const auto& [frame, clipOnly] : after) {
        if (!before.contains(frame))
            widen(changed, spanIn(after, frame));
    }
    if (changed.first <= changed.last)
        tellSpan(hub, layer, changed);
}
