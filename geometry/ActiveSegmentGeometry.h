#pragma once

class Frame;

// The selected segment's angle and length follow its vector again after a
// drag moved it; nothing when the figure or the segment is missing.
void syncActiveSegmentGeometry(Frame& frame, int figureId, int segmentId);
