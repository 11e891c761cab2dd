// Whether a segment's drawing is placed along its limb's spine.
#include "tools/Utilities.h"

#include "geometry/DrawingAnchors.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>

bool Utilities::hasInkPlacement(const Figure& figure, const Segment& segment) {
    if (segment.drawingStrokes.empty() || isRubberFollower(figure, segment))
        return false;
    RubberChain chain;
    if (!figure.rubberChain(segment, chain) && !segment.needsSpine())
        return false;
    const SpineCacheEntry* spine = segmentSpine(figure, segment);
    if (!spine || spine->samples.points.size() < 2 || spine->totalLength <= 1e-6)
        return false;
    // The drawing's own axis: its anchors in drawing space, or in the world for
    // a free drawing. Rebasing the rest bounds keeps the anchors where they
    // are, so their distance needs no resync here.
    QPointF root, tip;
    if (segment.hasDrawingReferenceRect()) {
        const QRectF& rest = segment.inkRestBounds;
        root =
            QPointF(rest.width() * segment.imageStart.x(), rest.height() * segment.imageStart.y());
        tip = QPointF(rest.width() * segment.imageEnd.x(), rest.height() * segment.imageEnd.y());
    } else {
        root = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::Start);
        tip = drawingAnchorWorldPoint(figure, segment, DrawingAnchor::End);
    }
    return std::hypot(tip.x() - root.x(), tip.y() - root.y()) > 1e-6;
}

int Utilities::nextSegmentId(const Figure& figure) {
    int largest = 0;
    for (const Segment& s : figure.segments)
        largest = std::max(largest, s.id);
    return largest + 1;
}
