#pragma once

#include <QPainterPath>
#include <QRectF>

// The path united with its outline stroked 1.5 wide, so adjacent fills leave
// no hairline gap; an empty path stays empty.
QPainterPath padFillPath(const QPainterPath& path);
// The path's bounds grown by a stroke of that width and cap (round joins).
QRectF strokedPathBounds(const QPainterPath& path, double width, Qt::PenCapStyle cap);
