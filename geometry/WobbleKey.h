#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

class Figure;

// Identifies a figure's wobble (line boil) for a frame: the same key always gives
// the same displacement, so meshes cached under its hash stay valid.
struct WobbleKey {
    double amplitude = 0.0;
    std::int32_t seed = 0;
    std::int32_t phase = 0;

    bool isActive() const { return amplitude > 0; }
    // 0 for an inactive key; part of the canvas's mesh cache keys.
    std::uint64_t hash() const;
    // Outlines are wobbled with this variant so they do not move in lockstep with
    // the sample chains of the same stroke.
    WobbleKey closedVariant() const;

    friend bool operator==(const WobbleKey&, const WobbleKey&) = default;
};

// Signed sideways offset at t (0..1) along a polyline of arc length `length`;
// it fades to 0 at both ends.
double wobbleDisplacement(double t, const WobbleKey& key, double length);

// Displaces a closed polyline along its vertex normals; `index` is the polyline's
// position in its stroke and salts the seed. A repeated closing point is removed.
void applyClosedPolylineWobble(std::vector<QPointF>& polyline, const WobbleKey& key,
                               unsigned index);

// Wobble (line boil) for a frame. The figure's wobble identity: 0 when wobble is off.
int wobbleSeed(const Figure& figure, int frame);
// The zero key when wobble is off; with boil on the phase steps every
// wobbleBoilHoldFrames frames.
WobbleKey wobbleKey(const Figure& figure, int frame, int salt);
