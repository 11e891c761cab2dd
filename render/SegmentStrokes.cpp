/*
 * Packs the placement decisions into one integer; a group warp with a reference rectangle and no
 * valid mapping gives 2 + 8 + 32 = 42.
 */
#include "render/SegmentStrokes.h"

int SegmentStrokePlacement::modeBits() const {
    int bits = 0;
    if (anchorPlacement)
        bits |= 1;
    if (groupWarp)
        bits |= 2;
    if (spinePlacement)
        bits |= 4;
    if (worldSpace())
        bits |= 8;
    if (groupWarp && mapping.valid)
        bits |= 16;
    if (referenceRect)
        bits |= 32;
    return bits;
}

bool SegmentStrokePlacement::worldSpace() const {
    return anchorPlacement || spinePlacement || (groupWarp && referenceRect);
}
