/*
 * Reads and edits the key tracks of a scene effect and works out the geometry of its lights.
 * Values are read through keysAt, with the effect's stored fields as the fallback for an empty
 * track. The setters that take a SceneFx write those stored fields while the track is empty and
 * key the frame once it has keys, so they never start a track; setEmitterMotionKey and
 * setEmitterPairKey do that. Reading needs keys sorted by frame, which the key setters restore
 * after each addition.
 */
#include "model/EmitterKeys.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// These overloads let one set of templates serve both tracks: size keys as a and b, area keys as
// width and height.
std::pair<double, double> valuesOf(const EmitterSizeKey& key) {
    return {key.a, key.b};
}
std::pair<double, double> valuesOf(const EmitterAreaKey& key) {
    return {key.width, key.height};
}
void assign(EmitterSizeKey& key, double a, double b) {
    key.a = a;
    key.b = b;
}
void assign(EmitterAreaKey& key, double a, double b) {
    key.width = a;
    key.height = b;
}

// Linear between keys, held outside them; the fallback without keys.
template <std::size_t N, typename Key, typename Values>
std::array<double, N> keysAt(const std::vector<Key>& keys, double x, std::array<double, N> fallback,
                             Values values) {
    if (keys.empty())
        return fallback;
    // A single key is caught by one of these two tests, so the search below has at least two keys
    // to work with.
    if (x <= keys.front().frame)
        return values(keys.front());
    if (x >= keys.back().frame)
        return values(keys.back());
    std::size_t i = 1;
    // Stops at the first key at or after x, which leaves x between keys i - 1 and i.
    while (i < keys.size() && keys[i].frame < x)
        ++i;
    const Key& before = keys[i - 1];
    const Key& after = keys[i];
    const int span = after.frame - before.frame;
    // With 2 at frame 10 and 6 at frame 20, x = 12.5 gives t = 0.25 and the value 3. Since x is a
    // double, the division keeps its fraction.
    const double t = span > 0 ? (x - before.frame) / span : 1.0;
    const std::array<double, N> from = values(before);
    const std::array<double, N> to = values(after);
    std::array<double, N> out{};
    for (std::size_t k = 0; k < N; ++k)
        out[k] = from[k] + (to[k] - from[k]) * t;
    return out;
}

template <typename Key>
std::pair<double, double> pairAt(const std::vector<Key>& keys, double x,
                                 std::pair<double, double> fallback) {
    const auto v = keysAt<2>(keys, x, {fallback.first, fallback.second}, [](const Key& key) {
        const auto [a, b] = valuesOf(key);
        return std::array<double, 2>{a, b};
    });
    return {v[0], v[1]};
}

template <typename Key> int indexOf(const std::vector<Key>& keys, int frame) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].frame == frame)
            return int(i);
    return -1;
}

template <typename Key> void setPair(std::vector<Key>& keys, int frame, double a, double b) {
    // Overwriting an existing key keeps one key a frame, which indexOf counts on, as it returns
    // the first match.
    if (const int i = indexOf(keys, frame); i >= 0) {
        assign(keys[std::size_t(i)], a, b);
        return;
    }
    Key key;
    key.frame = frame;
    assign(key, a, b);
    keys.push_back(key);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& l, const Key& r) { return l.frame < r.frame; });
}

} // namespace

std::pair<double, double> emitterPairKeysAt(const std::vector<EmitterSizeKey>& keys, double frame,
                                            std::pair<double, double> fallback) {
    return pairAt(keys, frame, fallback);
}

std::pair<double, double> emitterPairKeysAt(const std::vector<EmitterAreaKey>& keys, double frame,
                                            std::pair<double, double> fallback) {
    return pairAt(keys, frame, fallback);
}

int emitterMotionKeyIndex(const std::vector<EmitterMotionKey>& keys, int frame) {
    return indexOf(keys, frame);
}

int emitterPairKeyIndex(const std::vector<EmitterSizeKey>& keys, int frame) {
    return indexOf(keys, frame);
}

int emitterPairKeyIndex(const std::vector<EmitterAreaKey>& keys, int frame) {
    return indexOf(keys, frame);
}

void setEmitterMotionKey(std::vector<EmitterMotionKey>& keys, int frame, double x, double y,
                         double x2, double y2) {
    if (const int i = indexOf(keys, frame); i >= 0) {
        keys[std::size_t(i)] = {frame, x, y, x2, y2};
        return;
    }
    keys.push_back({frame, x, y, x2, y2});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& l, const auto& r) { return l.frame < r.frame; });
}

void setEmitterPairKey(std::vector<EmitterSizeKey>& keys, int frame, double a, double b) {
    setPair(keys, frame, a, b);
}

void setEmitterPairKey(std::vector<EmitterAreaKey>& keys, int frame, double width, double height) {
    setPair(keys, frame, width, height);
}

EmitterLocation emitterLocationAt(const SceneFx& fx, double frame) {
    const std::array<double, 4> fallback =
        fx.kind == SceneFx::Light
            ? std::array<double, 4>{fx.lightStartX, fx.lightStartY, fx.lightEndX, fx.lightEndY}
            : std::array<double, 4>{fx.particlePosX, fx.particlePosY, 0.0, 0.0};
    const auto v = keysAt<4>(fx.emitterMotion, frame, fallback, [](const EmitterMotionKey& key) {
        return std::array<double, 4>{key.x, key.y, key.x2, key.y2};
    });
    return {v[0], v[1], v[2], v[3]};
}

QPointF emitterAreaAt(const SceneFx& fx, double frame) {
    const auto [w, h] =
        pairAt(fx.emitterArea, frame, {fx.particleAreaWidth, fx.particleAreaHeight});
    // The point is used as a pair: x holds the width, y the height.
    return {w, h};
}

void setEmitterStaticLocation(SceneFx& fx, const EmitterLocation& location) {
    if (fx.kind == SceneFx::Light) {
        fx.lightStartX = location.x;
        fx.lightStartY = location.y;
        fx.lightEndX = location.x2;
        fx.lightEndY = location.y2;
    } else {
        fx.particlePosX = location.x;
        fx.particlePosY = location.y;
    }
}

namespace {

bool moved(double a, double b) {
    // The tolerance absorbs rounding, so a value read from the track and written back does not
    // count as moved.
    return std::abs(a - b) >= 1e-9;
}

// An unchanged value adds no key: loading and saving a card keeps the track.
template <typename Key>
void setPairAt(std::vector<Key>& keys, int frame, double a, double b, double& staticA,
               double& staticB) {
    if (keys.empty()) {
        staticA = a;
        staticB = b;
        return;
    }
    // Compares with the interpolated value, not just with a key at this frame. If a runs from 0 at
    // frame 0 to 10 at frame 10, writing 5 at frame 5 adds nothing when b is unchanged too, while
    // 6 adds a key.
    const auto [shownA, shownB] = pairAt(keys, frame, {staticA, staticB});
    if (moved(a, shownA) || moved(b, shownB))
        setPair(keys, frame, a, b);
}

} // namespace

void setEmitterLocation(SceneFx& fx, int frame, const EmitterLocation& location) {
    if (fx.emitterMotion.empty()) {
        setEmitterStaticLocation(fx, location);
        return;
    }
    const EmitterLocation shown = emitterLocationAt(fx, frame);
    if (moved(location.x, shown.x) || moved(location.y, shown.y) || moved(location.x2, shown.x2) ||
        moved(location.y2, shown.y2))
        setEmitterMotionKey(fx.emitterMotion, frame, location.x, location.y, location.x2,
                            location.y2);
}

void setEmitterSizeAt(SceneFx& fx, int frame, double start, double end) {
    setPairAt(fx.emitterSize, frame, start, end, fx.particleSizeStart, fx.particleSizeEnd);
}

void setEmitterAreaAt(SceneFx& fx, int frame, double width, double height) {
    setPairAt(fx.emitterArea, frame, width, height, fx.particleAreaWidth, fx.particleAreaHeight);
}

int lightModeOf(const SceneFx& fx) {
    // Out-of-range modes go to the nearest end: -1 reads as 0 and 7 as 3.
    return std::clamp(fx.lightMode, 0, 3);
}

bool lightHasEndPoint(const SceneFx& fx) {
    const int mode = lightModeOf(fx);
    return mode == 0 || (mode == 1 && !fx.lightArcCircle);
}

double lightRingRadius(const SceneFx& fx, int sceneWidth, int sceneHeight, bool& hasRing,
                       int& ringIndex) {
    // Half the shorter side, so a 1920 by 1080 scene gives 540 and an arc radius of 0.5 a ring of
    // 270 pixels. The inner maximum keeps the base positive for an empty scene.
    const double base = std::max(std::min(sceneWidth, sceneHeight), 1) * 0.5;
    hasRing = true;
    switch (lightModeOf(fx)) {
    case 1:
        if (fx.lightArcCircle) {
            ringIndex = 0;
            return std::max(base * fx.lightArcRadius, 1.0);
        }
        // An arc without the circle leaves the switch like mode 0 and has hasRing set back to
        // false below.
        break;
    case 2:
        ringIndex = 1;
        return std::max(base * fx.lightPulseRadius, 1.0);
    case 3:
        ringIndex = 2;
        // The orb radius is taken in pixels as it stands, not scaled by the base.
        return std::max(fx.lightOrbRadius, 1.0);
    default:
        break;
    }
    hasRing = false;
    ringIndex = -1;
    return 0.0;
}

double squaredLengthToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSq = QPointF::dotProduct(ab, ab);
    // Avoids dividing by a length near zero; so short a segment is treated as the point a.
    if (lengthSq < 1e-8) {
        const QPointF d = p - a;
        return QPointF::dotProduct(d, d);
    }
    // For a (0, 0), b (10, 0) and p (3, 4), t is 0.3 and the result 16. For p (13, 4), t is
    // clamped to 1, so the distance runs to b and the result is 25.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSq, 0.0, 1.0);
    const QPointF d = p - (a + ab * t);
    return QPointF::dotProduct(d, d);
}
