#pragma once

#include <QString>

#include <vector>

// One extra shape of a channel, reached in full at channel value `pos`.
struct MorphStop {
    double pos = 0.0;

    friend bool operator==(const MorphStop&, const MorphStop&) = default;
};

// What drives a channel's value from a segment property instead of a slider.
struct MorphDriver {
    bool enabled = false;
    int fig = -1;
    int seg = -1;
    int prop = 0;
    double inMin = 0.0; // input mapped to the channel's `min`
    double inMax = 1.0; // input mapped to the channel's `max`

    friend bool operator==(const MorphDriver&, const MorphDriver&) = default;
};

// A named slider of a drawing whose value bends it towards extra shapes.
struct MorphChannel {
    QString name;
    double min = 0.0;
    double max = 1.0;
    std::vector<MorphStop> stops; // ascending by position
    MorphDriver driver;

    friend bool operator==(const MorphChannel&, const MorphChannel&) = default;
};
