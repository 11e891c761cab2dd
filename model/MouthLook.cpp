/*
 * Moves each out-of-range number to its nearest bound, so a thickness of 100 becomes 40 and 0.1
 * becomes 0.5.
 */
#include "model/MouthLook.h"

#include <algorithm>

void MouthLook::clamp() {
    thickness = std::clamp(thickness, 0.5, 40.0);
    exaggerate = std::clamp(exaggerate, 0.2, 3.0);
    maxOpen = std::clamp(maxOpen, 0.05, 1.0);
    upperLift = std::clamp(upperLift, 0.0, 1.0);
    taper = std::clamp(taper, 0.0, 1.0);
    smirk = std::clamp(smirk, 0.0, 2.0);
    mood = std::clamp(mood, -1.0, 1.0);
}
