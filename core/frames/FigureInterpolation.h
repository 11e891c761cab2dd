#pragma once

#include <QPointF>

#include <map>
#include <utility>
#include <vector>

class Figure;
struct FigureFx;

// A's effect stack moved toward B's: effects paired by kind and occurrence;
// A's order and unpaired effects kept, B's extra effects not added.
std::vector<FigureFx> interpolateFigureFxStack(const std::vector<FigureFx>& a,
                                               const std::vector<FigureFx>& b, double t);
// The Bezier handles, in segment-local coordinates, that the skin bones of
// the figure's skinned segments give their bone segments, by segment id.
std::map<int, std::pair<QPointF, QPointF>> skinBoneHandles(const Figure& figure);
// point in the frame of the chord start -> end, scaled to the segment's length.
QPointF chordLocalPoint(const QPointF& start, const QPointF& end, const QPointF& segmentVector,
                        const QPointF& point);
