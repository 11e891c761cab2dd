/*
 * Sorts a figure's stroke anchors into selected, corner and plain lists, then adds the target's
 * handle lines and returns an outline of the edited piece. Both halves work from the same target:
 * the first compares it with every anchor marker, the second looks up its chain. Without a usable
 * chain only the anchors are collected.
 */
#include "render/StrokeEditMarks.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "render/CanvasHandleLists.h"
#include "strokes/AnchorEditing.h"
#include "strokes/StrokeEditOverlay.h"
#include "strokes/StrokeEditSpace.h"

namespace {

// A handle target stands for the anchor it belongs to.
int anchorPart(int part) {
    return part == OutHandle ? Anchor : part == InHandle ? EndAnchor : part;
}

// A whole piece selects both of its end anchors. Any other target selects one, so dragging
// OutHandle lights up the marker whose part is Anchor.
bool isTargetAnchor(const DrawingStrokeEditTarget& marker, const DrawingStrokeEditTarget& target) {
    if (marker.segmentId != target.segmentId || marker.strokeIndex != target.strokeIndex ||
        marker.contourIndex != target.contourIndex || marker.anchorIndex != target.anchorIndex)
        return false;
    return target.part == Piece ? marker.part == Anchor || marker.part == EndAnchor
                                : marker.part == anchorPart(target.part);
}

// A marker whose chain or stroke can't be found counts as a plain anchor. Closedness is passed
// along because it bears on the joint test.
bool isCornerMarker(const Figure& figure, const DrawingStrokeEditTarget& marker) {
    const std::vector<ThickCubic>* chain = editTargetChain(figure, marker);
    const DrawingStroke* stroke =
        segmentDrawingStroke(figure, marker.segmentId, marker.strokeIndex);
    return chain && stroke &&
           isCornerJoint(*chain, marker.joint(), isClosedChain(*stroke, marker.contourIndex));
}

} // namespace

StrokeEditOutline collectStrokeEditMarks(const Figure& figure,
                                         const DrawingStrokeEditTarget& target,
                                         CanvasHandleLists& lists) {
    // The target test comes first, so a selected sharp corner goes into the target list alone.
    for (const DrawingStrokeAnchorMarker& marker : drawingStrokeAnchorMarkers(figure)) {
        if (isTargetAnchor(marker.target, target))
            lists.strokeEditTargetAnchors.push_back(marker.position);
        else if (isCornerMarker(figure, marker.target))
            lists.strokeEditCornerAnchors.push_back(marker.position);
        else
            lists.strokeEditAnchors.push_back(marker.position);
    }

    StrokeEditOutline outline;
    const std::vector<ThickCubic>* chain =
        target.isComplete() ? editTargetChain(figure, target) : nullptr;
    // An index equal to the chain's size is already past the last piece; the outline then keeps
    // its empty path.
    if (!chain || target.anchorIndex >= int(chain->size()))
        return outline;
    // Handle lines are looked up by anchor, so grabbing a handle shows the same lines as selecting
    // its anchor.
    DrawingStrokeEditTarget anchor = target;
    anchor.part = anchorPart(target.part);
    const std::vector<QLineF> handles = target.part == Piece
                                            ? pieceHandleLines(figure, target)
                                            : editTargetHandleLines(figure, anchor);
    for (const QLineF& line : handles)
        lists.strokeEditSegments.emplace_back(line.p1(), line.p2());

    // The chain is stored in drawing space, so all four control points are converted to world
    // units.
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    const ThickCubic& piece = (*chain)[std::size_t(target.anchorIndex)];
    outline.path.moveTo(space.drawingToWorld(piece.p0));
    outline.path.cubicTo(space.drawingToWorld(piece.cp1), space.drawingToWorld(piece.cp2),
                         space.drawingToWorld(piece.p3));
    outline.colour = target.part == Piece       ? QColor(Qt::green)
                     : target.contourIndex >= 0 ? QColor(Qt::cyan)
                                                : QColor(Qt::yellow);
    return outline;
}
