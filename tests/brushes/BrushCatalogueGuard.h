#pragma once

#include "brushes/BrushCatalogueState.h"

// Puts the process-wide brush catalogue back as it was when a test that
// registers stamps or textures ends: pack entries have no removal call, and
// numbers read from a file grow the slots, so later tests of the binary
// would find slots held and the next number moved.
class BrushCatalogueGuard {
public:
    BrushCatalogueGuard()
        : saved(brushCatalogueState()) {}
    ~BrushCatalogueGuard() { brushCatalogueState() = saved; }
    BrushCatalogueGuard(const BrushCatalogueGuard&) = delete;
    BrushCatalogueGuard& operator=(const BrushCatalogueGuard&) = delete;

private:
    BrushCatalogueState saved;
};
