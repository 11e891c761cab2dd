#include "geometry/DrawingAnchors.h"

#include "geometry/SegmentGeometry.h"
#include "model/Figure.h"
#include "tools/Utilities.h"

DrawingAnchorMapping computeDrawingAnchorMapping(const Figure& figure, const Segment& segment,
                                                 const Utilities* utilities) {
    DrawingAnchorMapping mapping;
    if (!segment.hasDrawingReferenceRect() || !utilities)
        return mapping;
    const double w = segment.inkRestBounds.width();
    const double h = segment.inkRestBounds.height();
    mapping.localStart = QPointF(w * segment.imageStart.x(), h * segment.imageStart.y());
    mapping.localEnd = QPointF(w * segment.imageEnd.x(), h * segment.imageEnd.y());
    mapping.worldStart = segmentBasePoint(figure, segment, utilities);
    mapping.worldEnd = utilities->segmentPosition(figure, segment);
    const double local = Utilities::distance(mapping.localStart, mapping.localEnd);
    const double world = Utilities::distance(mapping.worldStart, mapping.worldEnd);
    if (local <= 1e-6 || world <= 1e-6)
        return mapping;
    mapping.scale = world / local;
    mapping.flipH = segment.flippedH;
    mapping.flipV = segment.flippedV;
    mapping.valid = true;
    return mapping;
}
