#pragma once

#include "geometry/StrokeFitOptions.h"

#include <QPointF>

#include <vector>

// One fitted cubic Bézier piece and the span of the input chain it covers, as
// chord-length parameters over the whole chain (0..1).
struct FittedCubic {
    QPointF p0;
    QPointF p1;
    QPointF p2;
    QPointF p3;
    double t0 = 0.0;
    double t1 = 0.0;
};

// Recursive least-squares fit with fixed end tangents; every input point lies
// within tolerance of the result. Empty for fewer than two points.
std::vector<FittedCubic> fitOpenChainCubics(const std::vector<QPointF>& points, double tolerance);
// points is the loop without a repeated closing point; the fit starts and ends
// at the sharpest corner. Empty for fewer than three points or tolerance <= 0.
std::vector<FittedCubic> fitClosedChainCubics(const std::vector<QPointF>& points, double tolerance);
// Indices of a chain's corners, first and last point included: points where
// the chain turns by more than angleThreshold radians between neighbours up
// to maxRadius away (at most maxSamples on each side), the sharpest of each
// neighbourhood. Empty for an empty chain.
std::vector<int> detectChainCorners(const std::vector<QPointF>& points, double maxRadius,
                                    int maxSamples, double angleThreshold);
std::vector<FittedCubic> fitAndMergeCubics(const std::vector<QPointF>& points,
                                           const StrokeFitOptions& options);
// Joins neighbouring pieces wherever one cubic can stand for both.
std::vector<FittedCubic> mergeAdjacentCubics(const std::vector<FittedCubic>& pieces,
                                             double tolerance);
