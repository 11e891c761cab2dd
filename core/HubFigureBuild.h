#pragma once

#include "core/FigureBuild.h"

class Hub;

// What a figure rebuild needs of the hub: its shapes, selection, stamp
// notices and union outlines.
FigureBuildServices figureBuildServices(Hub& hub);
