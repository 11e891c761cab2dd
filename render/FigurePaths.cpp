// Fill and outline paths grown by a round stroke.
#include "render/FigurePaths.h"

#include <QPainterPathStroker>

QPainterPath padFillPath(const QPainterPath& path) {
    if (path.isEmpty())
        return path;
    // A stroke lies half on each side of the outline, so a width of 1.5 grows the path by 0.75.
    QPainterPathStroker stroker;
    stroker.setWidth(1.5);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath padded = path.united(stroker.createStroke(path));
    // Parts overlapping in the same direction stay filled, where the odd-even rule would cut them
    // out.
    padded.setFillRule(Qt::WindingFill);
    return padded;
}

QRectF strokedPathBounds(const QPainterPath& path, double width, Qt::PenCapStyle cap) {
    if (path.isEmpty())
        return QRectF();
    // Without a stroke the plain bounds are the answer.
    if (width <= 0)
        return path.boundingRect();
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // A square from 0 to 10 with width 4 gives bounds from -2 to 12.
    return path.boundingRect().united(stroker.createStroke(path).boundingRect());
}

QPainterPath growPathByStroke(const QPainterPath& path, double width) {
    if (path.isEmpty() || width <= 0)
        return path;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath grown = path.united(stroker.createStroke(path));
    grown.setFillRule(Qt::WindingFill);
    return grown;
}
