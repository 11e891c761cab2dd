#pragma once

#include "model/ColorPalette.h"

// The project's own palette, the target of every linked colour; the Director
// resets and edits it. Links that name no palette resolve against it. Never fails.
ColorPalette& projectPalette();
