#pragma once

#include "model/ColorPalette.h"

// The project's own palette, the target of every linked colour, held by the
// Director's palette service. Links that name no palette resolve against it.
ColorPalette& projectPalette();
