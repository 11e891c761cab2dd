#pragma once

#include "model/StrokeBrushSettings.h"

#include <QColor>

// The eight values of a generated mouth, in this order everywhere: open
// 0..1, smile -1..1 (a frown below 0), pursed 0..1 (lips rounded into an O),
// lean -1..1 (one corner up, the other down), tongue 0..1 (raised), press
// 0..1 (lips pressed together), bite 0..1 (lower lip under the upper teeth),
// wide 0..1 (stretched).
struct CartoonMouth {
    double open = 0.0;
    double smile = 0.0;
    double pursed = 0.0;
    double lean = 0.0;
    double tongue = 0.0;
    double press = 0.0;
    double bite = 0.0;
    double wide = 0.0;
};

// The frame of a generated mouth clip that shows the rest mouth, the last
// of its ten.
constexpr int kMouthClipRestFrame = 9;

// How a generated mouth is drawn: its outline, the colours of its parts and
// the factors that shape it.
struct MouthLook {
    double thickness = 1.1; // 0.5..40
    QColor lineColor{146, 34, 44};
    QColor fillColor{192, 54, 66};
    // The opening of the two lip styles; a clear colour leaves it empty.
    QColor insideColor{20, 16, 18};
    QColor teethColor{250, 250, 244};
    QColor tongueColor{222, 96, 112};
    StrokeBrushSettings brush;
    double exaggerate = 1.0; // 0.2..3, scales the expression
    double maxOpen = 1.0;    // 0.05..1
    double upperLift = 0.0;  // 0..1: 0 drops the jaw, 1 lifts the upper lip as far
    double taper = 0.0;      // 0..1, thinner line toward the corners
    bool accents = false;    // dimples at smiling corners, a line under an open lip
    double smirk = 1.0;      // 0..2, gain on the face's smirk
    double mood = 0.0;       // -1..1, frown to smile

    // Brings the numbers into their ranges; colours and brush stay.
    void clamp();

    friend bool operator==(const MouthLook&, const MouthLook&) = default;
};
