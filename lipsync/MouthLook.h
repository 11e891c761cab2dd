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

    friend bool operator==(const MouthLook&, const MouthLook&) = default;
};
