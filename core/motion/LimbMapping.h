#pragma once

#include "core/motion/MotionBinding.h"

#include <QString>

#include <functional>

class Figure;

// The display name of the clip with the id, as the clip lists show it.
using ClipNameLookup = std::function<QString(int clipId)>;

// Maps each unmapped body part to the first segment, in segment order, whose
// clip is named after it (letter case aside, in English or translated). A
// segment already mapped is not taken again. Newly found limbs get the input
// off, so that the live drive leaves them still until the user picks one.
// True when a part changed.
bool mapLimbsByName(MotionBinding& binding, const Figure& figure, const ClipNameLookup& clipName);

// Keeps each segment on its first body part only.
void dropRepeatedPartSegments(MotionBinding& binding);
