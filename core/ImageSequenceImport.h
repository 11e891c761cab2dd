#pragma once

#include "model/Figure.h"
#include "model/Layer.h"

#include <QString>

class Utilities;

// A layer an image sequence may take over: no stop-motion layer, no key
// holding a figure or a clip-only change.
bool isBlankLayer(const Layer& layer);
// The figure of one imported frame: a single segment of the given length
// pointing down from its top, showing the image at imageIndex of the group.
Figure buildImageSequenceFigure(int figureId, int segmentId, int imageGroupId, int imageIndex,
                                double length, Utilities& utilities);
