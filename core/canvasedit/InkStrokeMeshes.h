#pragma once

#include "brushes/StampDabs.h"
#include "geometry/WobbleKey.h"

#include <QColor>
#include <QPointF>

#include <optional>
#include <vector>

struct StrokeBrushSettings;

// The dab mesh of a stroke being drawn, from its live points and pressure
// profile at the thickness times the width scale; the commit builds the
// committed stroke's mesh with the same call. The mesh is reset first; true
// when it has dabs (at least two points and a stamp brush).
bool buildLiveStrokeDabMesh(InkStrokeMesh& mesh, const std::vector<QPointF>& points,
                            const std::vector<double>& pressures, double thickness,
                            double widthScale, const StrokeBrushSettings& brush,
                            const QColor& colour, int seedId, int wobbleSeed,
                            const std::optional<WobbleKey>& chainWobble = std::nullopt);
