#include "tools/Utilities.h"

#include "model/Figure.h"

#include <algorithm>

namespace {

constexpr double degreesPerRadian = 57.295779513;

// A segment of the default figure given by its angle in degrees and length.
Segment limb(int id, int parent, double degrees, double length) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.angle = degrees / degreesPerRadian;
    segment.length = length;
    segment.updateVector();
    return segment;
}

// A segment of the default figure given by its offset.
Segment offsetLimb(int id, int parent, const QPointF& offset) {
    Segment segment;
    segment.id = id;
    segment.parent = parent;
    segment.setVector(offset);
    segment.updateAngleAndLength();
    return segment;
}

} // namespace

int Utilities::nextSegmentId(const Figure& figure) {
    int largest = 0;
    for (const Segment& segment : figure.segments)
        largest = std::max(largest, segment.id);
    return largest + 1;
}

Figure Utilities::buildDefaultFigure() {
    Figure figure;
    const auto add = [&figure](Segment segment) {
        segment.id = nextSegmentId(figure);
        figure.segments.push_back(std::move(segment));
    };
    add(limb(1, -1, 60.0, 95.0));
    add(limb(2, -1, 120.0, 95.0));
    add(limb(3, 1, 80.0, 95.0));
    add(limb(4, 2, 100.0, 95.0));
    add(offsetLimb(5, -1, QPointF(0.0, -80.0)));
    add(offsetLimb(6, 5, QPointF(0.0, -80.0)));
    add(limb(7, 6, 135.0, 85.0));
    add(limb(8, 6, 45.0, 85.0));
    add(limb(9, 7, 120.0, 90.0));
    add(limb(10, 8, 60.0, 90.0));
    Segment head = offsetLimb(11, 6, QPointF(0.0, -70.0));
    head.type = Segment::Ellipse;
    head.filled = true;
    add(std::move(head));

    figure.location = QPointF(0.0, 0.0);
    figure.thickness = 22.0;
    figure.scale = 1.0;
    figure.id = nextFigureId();
    return figure;
}

FigureBounds Utilities::figureBoundingRect(const Figure& figure, bool content) const {
    // Clip and image content joins these bounds with the segments that show
    // it; until then both modes measure the segment shapes.
    Q_UNUSED(content);
    // The box starts as the figure's origin, so it always lies inside; a
    // plain QRectF union would drop that empty start.
    double left = figure.location.x();
    double top = figure.location.y();
    double right = left;
    double bottom = top;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder || segment.shape.path.isEmpty())
            continue;
        const QRectF shape = segment.shape.needsPlacement()
                                 ? segment.shape.placement().map(segment.shape.path).boundingRect()
                                 : segment.shape.path.boundingRect();
        left = std::min(left, shape.left());
        top = std::min(top, shape.top());
        right = std::max(right, shape.right());
        bottom = std::max(bottom, shape.bottom());
    }
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    return {box, QPointF(box.width() - box.right(), box.height() - box.bottom())};
}
