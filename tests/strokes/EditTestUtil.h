#pragma once

#include "geometry/FigureFixtures.h"
#include "model/Figure.h"
#include "model/ThickCubic.h"

#include <QPointF>

using fixtures::straightPiece;

// An open polyline chain of straight pieces through the points.
inline std::vector<ThickCubic> straightChain(const std::vector<QPointF>& points) {
    std::vector<ThickCubic> chain;
    for (std::size_t i = 1; i < points.size(); ++i)
        chain.push_back(straightPiece(points[i - 1], points[i]));
    return chain;
}

// A figure whose one segment (id 1) holds the given strokes in world
// coordinates (no drawing space, so the maps are the identity).
inline Figure figureWithStrokes(std::vector<DrawingStroke> strokes) {
    Figure figure;
    figure.id = 7;
    Segment segment;
    segment.id = 1;
    segment.drawingStrokes = std::move(strokes);
    figure.segments.push_back(segment);
    return figure;
}

inline DrawingStroke strokeOf(std::vector<ThickCubic> chain, bool closed = false) {
    DrawingStroke stroke;
    stroke.cubics = std::move(chain);
    stroke.closed = closed;
    return stroke;
}
