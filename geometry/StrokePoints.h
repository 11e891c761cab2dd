#pragma once

#include "model/DrawingStroke.h"

#include <vector>

// Calls f on every point (ends and controls) of every piece of the stroke's
// outline and holes; pressures and flags are left alone.
template <typename F> void forEachStrokePoint(DrawingStroke& stroke, F&& f) {
    auto visit = [&](ThickCubic& c) {
        f(c.p0);
        f(c.cp1);
        f(c.cp2);
        f(c.p3);
    };
    for (ThickCubic& c : stroke.cubics)
        visit(c);
    for (auto& hole : stroke.holes)
        for (ThickCubic& c : hole)
            visit(c);
}

template <typename F> void forEachStrokePoint(std::vector<DrawingStroke>& strokes, F&& f) {
    for (DrawingStroke& stroke : strokes)
        forEachStrokePoint(stroke, f);
}
