#pragma once

#include <QString>

#include <array>

// The selected cell of the timeline. The meaning of the eight indexes depends
// on the kind; an unused index is -1.
struct TimelineCellSelection {
    enum Kind {
        None = 0,
        KeyFrame = 1,
        ScenePropertyKey = 2,
        LayerFrameCell = 3,
        ClipChangeKey = 4,
        EffectPropertyKey = 5,
        WindKey = 6,
        SoundClip = 7,
    };

    // Back to no selection.
    void clear() { *this = TimelineCellSelection(); }

    int kind = None;
    std::array<int, 8> indexes{-1, -1, -1, -1, -1, -1, -1, -1};
    // The effect property of an effect-property key.
    QString name;

    friend bool operator==(const TimelineCellSelection&, const TimelineCellSelection&) = default;
};
