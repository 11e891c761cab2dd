#pragma once

class Hub;

// Which clip frame a clip segment, or which image an image segment, shows
// at frame key + offset of a layer, where key is the layer's key that owns
// the frame. A clip loops from 0 at the layer's first key and wherever its
// segment appears or switches clip, and from a fixed clip frame at the key
// that holds one; keys that keep playing let the count run on. Stored values
// beyond the clip read as 0 and are never written back: drawing a clip that
// is briefly shorter must not lose the user's fixed frames.

// The clip frame; -1 when the key, figure, segment or clip is missing.
// liveFrame >= 0 asks the live motion drive first. Memoised while playing.
int getGroupFrameIndex(const Hub& hub, int key, int offset, int layerIndex, int figureId,
                       int segmentId, int liveFrame = -1);
// The clip frame with blending between two keys holding fixed clip frames
// when the segment asks for it; getGroupFrameIndex otherwise.
double getGroupFrameBlend(const Hub& hub, int key, int offset, int layerIndex, int figureId,
                          int segmentId);
// The index within the segment's image group; -1 when none.
int resolveImageIndexAt(const Hub& hub, int key, int offset, int layerIndex, int figureId,
                        int segmentId, int liveFrame = -1);
