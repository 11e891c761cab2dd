#pragma once

#include <QPointF>

#include <vector>

class Figure;
struct FigureFx;

// One sampled, measured segment outline that the energy effect walks along.
struct AuraChain {
    std::vector<QPointF> points;
    std::vector<double> cumulativeLengths; // the first is 0
    // Includes the closing edge of a closed chain.
    double totalLength = 0.0;
    bool closed = false;
    int segmentId = -1;
};

// The lighter copy of a chain handed to the canvas handles and effect cards.
struct AuraTarget {
    // The point at an arc length along the chain rebuilt from `points`, and the
    // unit direction there. An unusable chain gives its first point ((0, 0)
    // without points) and the direction (1, 0).
    void pointAndDirectionAt(double distance, QPointF& point, QPointF& direction) const;

    int segmentId = -1;
    double totalLength = 0.0;
    bool closed = false;
    std::vector<QPointF> points;
};

// Builds `chain` from the points, dropping each closer than 0.45 to the last
// one kept. False when fewer than two points stay or the chain is shorter
// than 3.
bool buildAuraChain(std::vector<QPointF> points, bool closed, int segmentId, AuraChain& chain);

// The point and unit direction at an arc length: a closed chain wraps the
// length around, an open one clamps it to its ends.
void auraChainPointAt(const AuraChain& chain, double distance, QPointF& point, QPointF& direction);

// The figure's usable segments as chains in scene coordinates, in segment
// order: each limb sampled about every 5 units (2 to 80 points); polyfill
// placeholders, rubber followers, ellipse segments and limbs shorter than 3
// left out, static segments only when asked.
std::vector<AuraChain> figureAuraChains(const Figure& figure, bool includeStatic);
// The same chains as the lighter copies the handles and cards use.
std::vector<AuraTarget> figureSegmentChains(const Figure& figure, bool includeStatic);
// The fraction (0..1) of the chain's length at its point nearest to q; writes
// that point and the chain's unit direction there. 1 for an empty chain.
double nearestPointOnChain(const AuraTarget& chain, QPointF q, QPointF& nearest,
                           QPointF& direction);
// The end of an Energy effect starting at origin, where the chain runs along
// direction: the placed target, else the effect's length along its angle.
QPointF auraTargetEndPoint(const FigureFx& effect, QPointF origin, QPointF direction);
// Where the shot of an entry on the figure ends: from its target segment (the
// first one for all segments); false without a chain of length 4 or more.
bool auraShootHandlePoint(const Figure& figure, const FigureFx& effect, QPointF& end);
