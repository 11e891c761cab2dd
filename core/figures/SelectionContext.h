#pragma once

#include "model/Figure.h"

class Director;

// The clip or image segment selected at the playhead of the current layer,
// as the panels that pick its frames need it.
struct SelectionContext {
    bool valid = false;
    int layerIndex = -1;
    int figureId = -1;
    int segmentId = -1;
    // The segment shows an image group rather than a clip.
    bool imageMode = false;
    // The clip id, or the image group id in image mode.
    int sourceId = -1;
    // The clip's frame count or the group's number of images.
    int count = 0;
    // What the segment shows at the playhead; -1 for Next.
    int currentIndex = -1;
    Figure figure;
};

// Valid when the current layer has a key owning the playhead whose figure
// holds the selected segment (the first segment pair, else the first
// selected figure's current segment) and that segment shows a clip with
// frames or an image group with images.
SelectionContext resolveSelectionContext(const Director& director);
