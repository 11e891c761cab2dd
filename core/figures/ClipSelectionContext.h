#pragma once

#include "model/Figure.h"

// The image group or clip the selected segment shows, for the panels that
// pick its frames.
struct ClipSelectionContext {
    bool valid = false;
    int layerIndex = -1;
    int figureId = -1;
    int segmentId = -1;
    bool isImageGroup = false;
    int groupId = -1;
    int frameCount = 0;
    int currentFrame = -1;
    Figure figure; // as the key owning the playhead holds it
};
