#include "FuzzEnvironment.h"

#include "motion/MotionLibrary.h"

// A skeleton animation file of the motion library, as its resource bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    MotionClipList clips;
    MotionLibrary::instance().readGlbBytes(fuzzInput(data, size), clips, true);
    return 0;
}
