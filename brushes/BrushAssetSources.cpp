/*
 * Holds the one process-wide set of pointers, built on first call.
 */
#include "brushes/BrushAssetSources.h"

BrushAssetSources& brushAssetSources() {
    static BrushAssetSources sources;
    return sources;
}
