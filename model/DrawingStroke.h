#pragma once

#include "brushes/StrokeBrushSettings.h"
#include "model/FillTextureSettings.h"
#include "model/GradientData.h"
#include "model/StrokeJoinStyle.h"
#include "model/SwatchLink.h"
#include "model/ThickCubic.h"

#include <QColor>
#include <QString>

#include <vector>

// One freehand stroke of a drawing segment. Every attribute it does not set
// (the has-flags) comes from its figure; read them through the attribute
// resolution of the geometry code, never from these fields directly.
struct DrawingStroke {
    DrawingStroke();

    bool operator==(const DrawingStroke& other) const = default;

    std::vector<ThickCubic> cubics;
    QColor color;
    SwatchLink colorLink;
    bool hasColor = false;
    StrokeBrushSettings brush;
    bool hasBrush = false;
    double thickness = 0.0;
    bool hasThickness = false;
    QString strokeId;
    bool filled = false;
    bool closed = false;
    int joinStyle = StrokeJoinRound;
    GradientData fillGradient;
    SwatchLink fillLink;
    bool hasFill = false;
    FillTextureSettings fillTexture;
    bool hasFillTexture = false;
    int fillPaintMode = 0;
    bool hasFillPaintMode = false;
    // Closed contours cut out of the fill.
    std::vector<std::vector<ThickCubic>> holes;
};
