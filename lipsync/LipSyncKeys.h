#pragma once

#include <QString>

class Hub;

// The writes of lip sync into a layer's keys. Each does nothing (false) for
// no Director, an invalid layer, a layer without keys or a negative frame.

// Sets the drawing a segment shows from a frame on: on the key at the frame,
// else on a new clip-only-change key when a full key follows, else on the
// last full key itself.
bool writeDrawingIndexAt(Hub* hub, int layerIndex, int frame, int figureId, int segmentId,
                         int drawingIndex, bool isImageGroup);
// Sets a morph weight of a segment at a frame: on the key at the frame, else
// on a new clip-only-change key.
bool writeMorphWeightAt(Hub* hub, int layerIndex, int frame, int figureId, int segmentId,
                        const QString& channel, double value);
// Removes the segment's entries from the clip-only-change keys in
// [from, to) and the keys left empty.
void clearSegmentClipChanges(Hub* hub, int layerIndex, int figureId, int segmentId, int from,
                             int to);
