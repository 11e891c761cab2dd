#pragma once

#include "model/FigureFx.h"

#include <vector>

// A layer's effects in force at a frame: the stack of its last effect key and
// that key's opacity (1.0 without a key).
struct LayerFxResolved {
    std::vector<FigureFx> stack;
    double stackOpacity = 1.0;
};
