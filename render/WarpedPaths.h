#pragma once

#include "render/GroupWarp.h"

#include <QPainterPath>

struct SegmentShape;

// Paths and segment shapes carried through a warp chain. Every operation
// returns its input unchanged while the warp is not active. `coarse` is set
// while playing or while the user drags: coarser steps keep the canvas live.

// A drawn path: a spine warp without parents keeps cubics as cubics with
// exact end points; skin warps and chains flatten adaptively (at most 256
// lines per input line or curve).
QPainterPath mapGroupWarpPath(const GroupWarpData& warp, const QPainterPath& path, bool coarse);
// A path to be filled, through its fill polygons (winding fill); a step of 0
// or less means 8 when coarse, 4 otherwise.
QPainterPath mapGroupWarpFilledPath(const GroupWarpData& warp, const QPainterPath& path,
                                    bool coarse, double step);
// A path resampled at even arc-length steps (same step rule), then mapped.
QPainterPath mapGroupWarpResampledPath(const GroupWarpData& warp, const QPainterPath& path,
                                       bool coarse, double step);
// The shape as seen through the warp: its points mapped, its paths placed
// and resampled, so the result needs no placement of its own.
SegmentShape mapGroupWarpSegmentShape(const GroupWarpData& warp, const SegmentShape& shape,
                                      bool coarse);
