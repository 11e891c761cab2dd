#pragma once

#include "model/FxClip.h"

// The static value, or the keys eased into one another; clamped to the
// first and last key outside them.
FxPropertyValue valueAt(const FxProperty& property, double frame);
