/*
 * Starts a binding with preset mouth looks and unmapped parts at -1, since 0 counts as mapped.
 */
#include "core/motion/MotionBinding.h"

#include "core/DefaultMouthLook.h"

MotionBinding::MotionBinding() {
    partSegment.fill(-1);
    limbEnabled.fill(true);
    mouthFrames.fill(-1);
    for (int style = 0; style < int(mouthLooks.size()); ++style)
        mouthLooks[std::size_t(style)] = defaultMouthLook(style);
}
