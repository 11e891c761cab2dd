#pragma once

#include "model/MouthLook.h"

// The look a generated mouth of a style (1..10) starts with; the plain
// default look for any other style.
MouthLook defaultMouthLook(int style);
