/*
 * Picks the one look that counts when a segment has several: the tests run in order and the first
 * match wins, so a group outranks strokes and strokes outrank the ellipse.
 */
#include "model/MouthHost.h"

#include "model/Segment.h"

#include <algorithm>

SegmentLook segmentOwnLook(const Segment& segment) {
    if (segment.segGroupId >= 0)
        return ClipLook;
    if (segment.imageGroupId >= 0)
        return PictureLook;
    // One stroke without the prefix is enough.
    if (std::any_of(segment.drawingStrokes.begin(), segment.drawingStrokes.end(),
                    [](const DrawingStroke& stroke) {
                        return !stroke.strokeId.startsWith(mouthStrokePrefix);
                    }))
        return DrawingLook;
    if (segment.type == Segment::Ellipse && (segment.thickness > 0.0 || segment.filled))
        return CircleLook;
    return NoOwnLook;
}
