#include "geometry/Utilities.h"

#include "geometry/ClipPlacement.h"
#include "geometry/TextFigureFont.h"
#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/Group.h"

#include <QFontMetrics>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <set>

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
    if (figure.segments.empty() && !figure.text.isEmpty()) {
        QRectF box = QRectF(QFontMetrics(textFigureFont(figure)).boundingRect(figure.text))
                         .translated(figure.location);
        if (figure.rotation != 0.0)
            box = turnedTextBox(box, figure.rotation).boundingRect();
        return {QRectF(int(box.left()), int(box.top()), int(box.width()), int(box.height())),
                QPointF(box.width() - box.right(), box.height() - box.bottom())};
    }
    // Drawings and pictures join these bounds with the code that draws them;
    // until then a figure measures its segment shapes and shown clips.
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
        if (content && segment.segGroupId != -1 && !isRubberFollower(figure, segment)) {
            const QRectF clip = clipSegmentBounds(figure, segment);
            if (clip.isValid() && !clip.isEmpty()) {
                grow(clip);
                continue;
            }
        }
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

QRectF Utilities::clipSegmentBounds(const Figure& figure, const Segment& segment) const {
    // Clips being measured on this thread: a clip inside itself counts as nothing.
    thread_local std::vector<int> measuring;
    const Group* clip =
        m_host && segment.segGroupId != -1 ? m_host->clipById(segment.segGroupId) : nullptr;
    if (!clip ||
        std::find(measuring.begin(), measuring.end(), segment.segGroupId) != measuring.end())
        return {};
    const ClipPlacement placement = imageSegmentTransform(figure, segment, *clip);
    if (!placement.valid)
        return {};
    QRectF content;
    measuring.push_back(segment.segGroupId);
    for (const Layer& layer : clip->clipLayers)
        for (const auto& [number, key] : layer.frames)
            for (const Figure& inner : key.figures) {
                const QRectF box = figureBoundingRect(inner, true).rectangle;
                if (box.isValid() && !box.isEmpty())
                    content = content.isValid() ? content.united(box) : box;
            }
    measuring.pop_back();
    if (!content.isValid() || content.isEmpty() ||
        (content.width() <= 1 && content.height() <= 1)) {
        const double side = std::max(clip->length, clip->width);
        if (side <= 1e-6)
            return {};
        content = QRectF(-side / 2, -side / 2, side, side);
    }
    QPolygonF corners;
    for (const QPointF& corner :
         {content.topLeft(), content.topRight(), content.bottomRight(), content.bottomLeft()})
        corners << applyRotatedScale(placement, corner);
    const QRectF placed = corners.boundingRect();
    return placed.width() == 0.0 && placed.height() == 0.0 ? QRectF() : placed;
}

std::pair<QPointF, QPointF> Utilities::perpendicularThroughMidpoint(QPointF a, QPointF b,
                                                                    double factor) {
    const QPointF middle = midpoint(a, b);
    const double half = factor * distance(a, b) / 2;
    const double across = 1 / pointSlope(a, b);
    return {pointAlongSlope(middle, across, half), pointAlongSlope(middle, across, -half)};
}

bool Utilities::hasNoPlainLimbSegment(const Figure& figure) {
    return std::none_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
        return s.type == Segment::Line && s.drawingStrokes.empty() && !s.polyfillPlaceholder;
    });
}

bool Utilities::isUnbranchedFigure(const Figure& figure) {
    int roots = 0;
    std::set<int> parents;
    for (const Segment& segment : figure.segments) {
        if (segment.parent == -1)
            ++roots;
        else if (!parents.insert(segment.parent).second)
            return false;
    }
    return roots <= 2;
}

std::vector<int> Utilities::leafSegmentIds(const Figure& figure) {
    std::set<int> parents;
    for (const Segment& segment : figure.segments)
        parents.insert(segment.parent);
    std::vector<int> leaves;
    for (const Segment& segment : figure.segments)
        if (!parents.contains(segment.id))
            leaves.push_back(segment.id);
    return leaves;
}

Figure Utilities::unbranchedSegmentOrder(Figure figure) {
    if (figure.segments.empty() || !isUnbranchedFigure(figure))
        return figure;
    const std::vector<int> leaves = leafSegmentIds(figure);
    if (leaves.empty() || leaves.size() > 2)
        return figure;
    // From the leaf up to its root; parents from a file may loop, so each
    // segment is passed once.
    const auto armOf = [&figure](int leaf) {
        std::vector<Segment> arm;
        std::set<int> seen;
        for (int id = leaf; id != -1 && seen.insert(id).second;) {
            const int index = figure.segmentIndex(id);
            if (index < 0)
                break;
            arm.push_back(figure.segments[std::size_t(index)]);
            id = arm.back().parent;
        }
        return arm;
    };
    std::vector<Segment> ordered;
    if (leaves.size() == 2) {
        const std::vector<Segment> second = armOf(leaves[1]);
        ordered.assign(second.rbegin(), second.rend());
        const std::vector<Segment> first = armOf(leaves[0]);
        ordered.insert(ordered.end(), first.begin(), first.end());
    } else {
        std::set<std::size_t> taken;
        for (int last = -1; ordered.size() < figure.segments.size();) {
            const auto next = std::find_if(figure.segments.begin(), figure.segments.end(),
                                           [&](const Segment& s) { return s.parent == last; });
            if (next == figure.segments.end() ||
                !taken.insert(std::size_t(next - figure.segments.begin())).second)
                return figure;
            ordered.push_back(*next);
            last = next->id;
        }
    }
    figure.segments = std::move(ordered);
    return figure;
}
