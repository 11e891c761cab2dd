#pragma once

#include "model/MouthSetup.h"

#include <QString>

struct MouthValues;

// What live motion asks of a mouth's set-up. Shape names compare trimmed
// and in lower case.

// The drawing set for the shape, or -1 (always without drawings).
int mouthSetupFrameForShape(const MouthSetup& setup, const QString& shape, int drawingCount);
// The drawing whose shape best matches the tracked mouth, with its name;
// -1 when none is set.
int mouthSetupShapeFromTracking(const MouthSetup& setup, const MouthValues& values,
                                int drawingCount, QString& name);
// Some morph stop has a key.
bool mouthSetupHasKeyedStops(const MouthSetup& setup);
// The morph position of the shape; false, position untouched, when none.
bool mouthSetupPositionOfShape(const MouthSetup& setup, const QString& shape, double& position);
// The keyed stop that best matches the tracked mouth (the rest value
// standing for a shut mouth), with that stop's key.
double mouthSetupMorphFromTracking(const MouthSetup& setup, const MouthValues& values,
                                   double restValue, bool shapeStops, QString& key);
