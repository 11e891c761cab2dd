#include "geometry/Utilities.h"

#include "model/Figure.h"
#include "model/Frame.h"

#include <QPainterPathStroker>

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
    // Text, drawings, pictures and clips join these bounds with the code that
    // draws them; until then a figure measures its segment shapes.
    double left = figure.location.x();
    double top = figure.location.y();
    double right = left;
    double bottom = top;
    const auto grow = [&](const QRectF& box) {
        left = std::min(left, box.left());
        top = std::min(top, box.top());
        right = std::max(right, box.right());
        bottom = std::max(bottom, box.bottom());
    };
    const bool several = figure.segments.size() > 1;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder || segment.shape.path.isEmpty())
            continue;
        // Long invisible guides would swamp the bounds of a figure.
        if ((several && segment.length > 3000.0 && segment.thickness == 0.0) ||
            isRubberFollower(figure, segment))
            continue;
        const QPainterPath path = segment.shape.needsPlacement()
                                      ? segment.shape.placement().map(segment.shape.path)
                                      : segment.shape.path;
        double width = segment.thickness * figure.thickness * figure.scale;
        if (figure.strokeText)
            width += figure.textStrokeWidth * figure.scale;
        // A tapered limb's path is already its outline.
        if (segment.type == Segment::Line && !segment.bendy && segment.hasTaper())
            width = figure.strokeText ? figure.textStrokeWidth * figure.scale : 0.0;
        grow(path.boundingRect());
        if (width > 0.0) {
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            stroker.setCapStyle(segment.capStyle == Segment::SquareCap ? Qt::SquareCap
                                : segment.capStyle == Segment::FlatCap ? Qt::FlatCap
                                                                       : Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            grow(stroker.createStroke(path).boundingRect());
        }
    }
    QRectF box(QPointF(left, top), QPointF(right, bottom));
    if (content)
        box.adjust(-1.0, -1.0, 1.0, 1.0);
    return {box, QPointF(box.width() - box.right(), box.height() - box.bottom())};
}

void Utilities::updateAttachmentsInFrame(Frame& frame, int layer, bool rebuildShapes,
                                         bool includePhysicsFigures) {
    Q_UNUSED(layer);
    // Parents first: a figure is placed once its parent is, so chains follow
    // in any frame order; a cycle leaves its figures where they are.
    std::vector<bool> placed(frame.figures.size(), false);
    for (std::size_t i = 0; i < frame.figures.size(); ++i)
        placed[i] = frame.figures[i].attachedFigure == -1;
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t i = 0; i < frame.figures.size(); ++i) {
            if (placed[i])
                continue;
            Figure& figure = frame.figures[i];
            const int parentIndex = frame.figureIndex(figure.attachedFigure);
            if (parentIndex < 0 || parentIndex == int(i)) {
                placed[i] = true;
                continue;
            }
            if (!placed[std::size_t(parentIndex)])
                continue;
            placed[i] = true;
            progress = true;
            if (figure.physicsEnabled && !includePhysicsFigures)
                continue;
            const Figure& parent = frame.figures[std::size_t(parentIndex)];
            const int segment = parent.segmentIndex(figure.attachedSegment);
            const QPointF point = segment >= 0
                                      ? segmentPosition(parent, parent.segments[std::size_t(segment)])
                                      : parent.location;
            if (point == figure.location)
                continue;
            figure.setLocation(point);
            if (rebuildShapes) {
                for (Segment& own : figure.segments)
                    own.shape = segmentPath(figure, own);
                figure.invalidateRenderCache();
            }
        }
    }
}
