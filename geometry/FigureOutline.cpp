#include "geometry/FigureOutline.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"

QPainterPath figureOutlinePath(const Figure& figure, const std::vector<int>& memberIds,
                               const Utilities& utilities) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    bool first = true;
    for (int id : memberIds) {
        QPointF corner = figure.location;
        if (id != -1) {
            const int index = figure.segmentIndex(id);
            if (index < 0)
                continue;
            corner = utilities.segmentPosition(figure, figure.segments[std::size_t(index)]);
        }
        if (first)
            path.moveTo(corner);
        else
            path.lineTo(corner);
        first = false;
    }
    if (!first)
        path.closeSubpath();
    return path;
}
