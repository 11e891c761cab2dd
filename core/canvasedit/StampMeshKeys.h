#pragma once

#include "brushes/StampDabs.h"

#include <cstdint>
#include <tuple>

// Keys of the Director's stamp meshes. The frame pair is (owning key, offset
// into its tween) for a figure without drawing strokes on a key, else
// (frame, -1), so that an in-between can fall back on its key's mesh.

// (frame, offset, layer index, figure id)
using FigureStampMeshKey = std::tuple<int, int, int, int>;
// (frame, offset, layer index, figure id, segment id, stroke index; -1 for a limb)
using StrokeStampMeshKey = std::tuple<int, int, int, int, int, int>;
// (layer index, figure id, render hash, wobble hash, colour): the same
// content drawn on another frame takes the mesh found here.
using FigureStampContentKey = std::tuple<int, int, std::uint64_t, std::uint64_t, std::uint32_t>;
// (layer index, figure id, segment id, stroke index, render hash, wobble hash, colour)
using StrokeStampContentKey =
    std::tuple<int, int, int, int, std::uint64_t, std::uint64_t, std::uint32_t>;
