#pragma once

#include "motion/MotionBinding.h"

#include <QString>

#include <functional>

class Figure;

// The display name of the clip with the id, as the clip lists show it.
using ClipNameLookup = std::function<QString(int clipId)>;

// Maps each unmapped body part to the first segment, in segment order, whose
// clip is named after it (letter case aside, in English or translated). A
// segment already mapped is not taken again. Newly found limbs get the input
// off, so that the live drive leaves them still until the user picks one.
// A figure of the default shape is then mapped by its shape.
// True when a part changed.
bool mapLimbsByName(MotionBinding& binding, const Figure& figure, const ClipNameLookup& clipName);

// The default jointed figure by its shape alone: eleven segments, one head
// circle on a neck on the torso, two arms on the neck and two legs at the
// root. Fills only unmapped parts; hands and feet stay as they are. False
// when the figure has another shape.
bool mapDefaultFigure(MotionBinding& binding, const Figure& figure);
bool hasDefaultFigureShape(const Figure& figure);

// Keeps each segment on its first body part only.
void dropRepeatedPartSegments(MotionBinding& binding);
