/*
 * Turns a precision into fitting tolerances, where a higher precision above 20 means a finer
 * simplification, and lets certain tools override curve fitting.
 */
#include "geometry/StrokeFitOptions.h"

#include "model/ToolId.h"

#include <algorithm>

StrokeFitOptions strokeFitOptions(double precision) {
    StrokeFitOptions options;
    // Precision 15 gives 5, 20 gives 1 and 24 gives 0.2; 0.01 is the floor.
    options.simplifyTolerance =
        std::max(0.01, precision >= 20 ? 1.0 / (precision - 19.0) : 20.0 - precision);
    options.fitTolerance = precision > 10 ? std::max(0.55 * options.simplifyTolerance, 0.75) : 2.0;
    options.fitCurves = precision > 10;
    return options;
}

StrokeFitOptions strokeFitOptions(int toolId, double precision) {
    StrokeFitOptions options = strokeFitOptions(precision);
    if (toolId == ToolId::Draw)
        options.fitCurves = true;
    else if (toolId == ToolId::Pencil)
        options.fitCurves = false;
    return options;
}
