#pragma once

#include "strokes/InkMesh.h"

// Splits triangles until no edge is longer than the target, so a deformed
// segment bends smoothly. targetEdge > 0 refines adaptively toward that length;
// targetEdge <= 0 subdivides uniformly by the mesh's own size. The input's
// vertices keep their indices; new midpoints follow them.
InkMesh refineInkMesh(const InkMesh& mesh, double targetEdge);
