/*
 * Holds one shared BrushAssetSources, created on first use with null pointers.
 */
#include "assets/BrushAssetSources.h"

BrushAssetSources& brushAssetSources() {
    static BrushAssetSources sources;
    return sources;
}
