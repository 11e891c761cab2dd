#pragma once

#include "../DirectorTestSupport.h"

// A clip of `frames` keys (0 .. frames - 1) on each of `layers` layers; the
// figure of layer l is 100 + l, placed at x = 10 x key so frames differ.
Group makeClip(int id, int frames, int layers = 1);
// Figure `figureId` whose segment 1 shows the clip at the fixed clip frame
// (-1: keep playing).
Figure makeHost(int figureId, int clipId, int clipFrame = -1);
