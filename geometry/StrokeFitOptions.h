#pragma once

// Simplification and fit tolerances derived from a drawing tool's precision.
struct StrokeFitOptions {
    double simplifyTolerance = 0.0;
    double fitTolerance = 0.0;
    bool fitCurves = false;
};

StrokeFitOptions strokeFitOptions(double precision);
// The draw tool always fits curves, the pencil never does.
StrokeFitOptions strokeFitOptions(int toolId, double precision);
