/*
 * Carries a segment's turn over to its child segments and to the figures attached at its end, one
 * level deep.
 */
#include "core/figures/SegmentTurns.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Frame.h"

#include <vector>

void turnWithSegment(Utilities& shapes, Frame& key, const Figure& figure, const Segment& segment,
                     double turn) {
    // Only the turn is dropped: with a turn of zero, attached figures are still moved to the
    // segment's end.
    if (segment.dontRotateChildren)
        turn = 0.0;
    shapes.rotateChildSegments(key, figure.id, segment.id, turn);
    const QPointF end = shapes.segmentPosition(figure, segment, false);
    std::vector<int> hanging;
    for (const Figure& other : key.figures) {
        if (other.id != figure.id && other.attachedFigure == figure.id &&
            other.attachedSegment == segment.id)
            hanging.push_back(other.id);
    }
    for (const int id : hanging) {
        key.findFigure(id)->setLocation(end);
        shapes.rotateChildSegments(key, id, -1, turn);
    }
}
