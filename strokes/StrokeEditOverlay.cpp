/*
 * Derives the edit overlay's geometry from a figure, with all results in world coordinates.
 * Markers come from walking the chains and carry the target they stand for, and such a target can
 * be passed to editTargetHandleLines to get its handles.
 */
#include "strokes/StrokeEditOverlay.h"

#include "model/DrawingStroke.h"
#include "model/Figure.h"
#include "strokes/StrokeEditSpace.h"

std::vector<DrawingStrokeAnchorMarker> drawingStrokeAnchorMarkers(const Figure& figure) {
    std::vector<DrawingStrokeAnchorMarker> markers;
    forEachStrokeEditChain(figure, StrokeChains::FilledHoles, [&](const StrokeEditChain& c) {
        const bool hole = c.contourIndex >= 0;
        for (std::size_t j = 0; j < c.chain.size(); ++j) {
            const DrawingStrokeEditTarget start{c.segmentId, c.strokeIndex, c.contourIndex, int(j),
                                                Anchor};
            markers.push_back({c.space.drawingToWorld(c.chain[j].p0), start, hole});
            // Inner joints are covered by the next piece's start, so just the last piece adds its
            // end: 3 pieces give 4 markers. The end marker reuses the last piece's index and
            // differs in its part.
            if (j + 1 == c.chain.size()) {
                DrawingStrokeEditTarget end = start;
                end.part = EndAnchor;
                markers.push_back({c.space.drawingToWorld(c.chain[j].p3), end, hole});
            }
        }
    });
    return markers;
}

std::vector<QLineF> editTargetHandleLines(const Figure& figure,
                                          const DrawingStrokeEditTarget& target) {
    std::vector<QLineF> lines;
    if (target.segmentId < 0 || target.strokeIndex < 0 || target.anchorIndex < 0 ||
        (target.part != Anchor && target.part != EndAnchor))
        return lines;
    const std::vector<ThickCubic>* chainPtr = editTargetChain(figure, target);
    if (!chainPtr)
        return lines;
    const auto& chain = *chainPtr;
    // The stroke pointer is dereferenced unchecked because a chain was already found for the same
    // segment and stroke.
    const bool closed = isClosedChain(
        *segmentDrawingStroke(figure, target.segmentId, target.strokeIndex), target.contourIndex);
    const StrokeEditSpace space = strokeEditSpace(figure, target.segmentId);
    const auto line = [&space](const QPointF& a, const QPointF& b) {
        return QLineF(space.drawingToWorld(a), space.drawingToWorld(b));
    };
    const int n = int(chain.size());
    const int b = target.anchorIndex;
    const ThickCubic& piece = chain[std::size_t(b)];
    if (target.part == Anchor) {
        lines.push_back(line(piece.p0, piece.cp1));
        // The handle on the far side of the anchor belongs to the neighbouring piece; a negative
        // index means there is none, as at the start of an open chain.
        if (const int prev = previousPiece(b, n, closed); prev >= 0)
            lines.push_back(line(piece.p0, chain[std::size_t(prev)].cp2));
    } else {
        lines.push_back(line(piece.p3, piece.cp2));
        if (const int next = nextPiece(b, n, closed); next >= 0)
            lines.push_back(line(piece.p3, chain[std::size_t(next)].cp1));
    }
    return lines;
}

std::vector<QLineF> pieceHandleLines(const Figure& figure, const DrawingStrokeEditTarget& target) {
    if (target.part != Piece)
        return {};
    // Both anchors share the piece's index, so an inner piece yields four lines: its own two
    // handles and one from each neighbour.
    DrawingStrokeEditTarget anchor{target.segmentId, target.strokeIndex, target.contourIndex,
                                   target.anchorIndex, Anchor};
    std::vector<QLineF> lines = editTargetHandleLines(figure, anchor);
    anchor.part = EndAnchor;
    const std::vector<QLineF> end = editTargetHandleLines(figure, anchor);
    lines.insert(lines.end(), end.begin(), end.end());
    return lines;
}
