#pragma once

#include "strokes/AnchorEditing.h"
#include "strokes/StrokeEditSpace.h"
#include "strokes/StrokeEditTarget.h"

#include <QPointF>

#include <vector>

class Figure;

// Pressures stay within 0..16.
constexpr double kMaxPumpPressure = 16.0;

// The bell of the width tool along a chain's arc length.
double pumpWeightAt(double s, double centre, const ChainArcTable& table, bool closed,
                    double radius);
bool pumpReaches(double s, double centre, const ChainArcTable& table, bool closed, double radius);
// The piece's pressure at u raised (or thinned) by the bell at its arc position.
double pumpedPressureAt(const ThickCubic& piece, double pieceStart, double pieceLength, double u,
                        double centre, const ChainArcTable& table, bool closed, double radius,
                        double amount);

// Restores the chain from the snapshot and pumps it by the total amount.
bool applyPumpToStroke(Figure& figure, const DrawingStrokeChainHit& hit,
                       const ThickCubicChain& snapshot, double radius, double amount);
bool applyPumpGaussianToChain(const Figure& figure, const DrawingStrokeEditTarget& target,
                              ThickCubicChain& chain, bool closed, int piece, double t,
                              double radius, double amount);
// Splits long pieces under the bell so it can be represented; the hit is
// moved onto the refined chain.
bool refineChainForPump(Figure& figure, DrawingStrokeChainHit& hit, double radius);
// World polyline of the part of the chain the pump reaches.
std::vector<QPointF> pumpRegionPolyline(const Figure& figure, const DrawingStrokeChainHit& hit,
                                        double radius, QPointF* centre = nullptr);
