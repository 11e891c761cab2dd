#pragma once

#include "model/StrokeBrushSettings.h"

#include <QColor>

#include <array>

// How a generated mouth is drawn: its outline, the colours of its parts and
// the factors that shape it.
struct MouthLook {
    double thickness = 1.1;
    QColor lineColor{146, 34, 44};
    QColor fillColor{192, 54, 66};
    QColor insideColor{20, 16, 18};
    QColor teethColor{250, 250, 244};
    QColor tongueColor{222, 96, 112};
    StrokeBrushSettings brush;
    std::array<double, 3> shapeFactors{1.0, 1.0, 1.0};

    // The shaping the lip-sync dialog's look page edits besides the three
    // factors above (exaggerate, max open, upper lip).
    double taper = 0.0;
    double smirk = 1.0;
    double mood = 0.0;
    bool accents = false;

    friend bool operator==(const MouthLook&, const MouthLook&) = default;
};
