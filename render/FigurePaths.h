#pragma once

#include <QPainterPath>
#include <QRectF>

// The path united with its outline stroked 1.5 wide, so adjacent fills leave
// no hairline gap; an empty path stays empty.
QPainterPath padFillPath(const QPainterPath& path);
// The path's bounds grown by a stroke of that width and cap (round joins).
QRectF strokedPathBounds(const QPainterPath& path, double width, Qt::PenCapStyle cap);
// The path united with its own outline of that width (round caps and joins),
// winding fill; an empty path or a width of 0 or less comes back unchanged.
QPainterPath growPathByStroke(const QPainterPath& path, double width);
