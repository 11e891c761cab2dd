#include "geometry/Utilities.h"

#include "geometry/SegmentGeometry.h"
#include "model/Frame.h"

#include <QLineF>

#include <algorithm>
#include <set>

int Utilities::attachmentRootId(const Frame& frame, int figureId) {
    std::set<int> seen{figureId};
    int id = figureId;
    for (const Figure* figure = frame.findFigure(id); figure && figure->attachedFigure != -1;) {
        const Figure* parent = frame.findFigure(figure->attachedFigure);
        if (!parent || !seen.insert(parent->id).second)
            break;
        id = parent->id;
        figure = parent;
    }
    return id;
}

std::vector<int> Utilities::attachmentGroupIds(const Frame& frame, int figureId) {
    std::vector<int> ids{figureId};
    if (!frame.findFigure(figureId))
        return ids;
    const int root = attachmentRootId(frame, figureId);
    if (root != figureId)
        ids.push_back(root);
    for (const Figure& figure : frame.figures) {
        if (figure.id == figureId || figure.id == root || figure.attachedFigure == -1)
            continue;
        if (attachmentRootId(frame, figure.id) == root)
            ids.push_back(figure.id);
    }
    return ids;
}

void Utilities::detachFigure(Figure& figure) {
    figure.attachedFigure = -1;
    figure.attachedSegment = -1;
}

void Utilities::removeFigures(Frame& frame, const std::vector<int>& figureIds) {
    for (const int id : figureIds) {
        const int index = frame.figureIndex(id);
        if (index >= 0)
            frame.figures.erase(frame.figures.begin() + index);
        for (Figure& other : frame.figures) {
            if (other.attachedFigure == id)
                detachFigure(other);
        }
    }
}

void Utilities::moveAttachedFigures(Frame& frame, int parentId) {
    std::vector<int> pending{parentId};
    std::set<int> moved{parentId};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        const Figure* parent = frame.findFigure(id);
        if (!parent)
            continue;
        const Figure parentCopy = *parent;
        for (Figure& child : frame.figures) {
            if (child.attachedFigure != id || !moved.insert(child.id).second)
                continue;
            const int segment = parentCopy.segmentIndex(child.attachedSegment);
            if (child.attachedSegment != -1 && segment < 0) {
                detachFigure(child);
                continue;
            }
            child.setLocation(
                segment >= 0
                    ? segmentPosition(parentCopy, parentCopy.segments[std::size_t(segment)])
                    : parentCopy.location);
            for (Segment& own : child.segments)
                own.shape = segmentPath(child, own);
            child.invalidateRenderCache();
            pending.push_back(child.id);
        }
    }
}

FigurePick Utilities::pickInFigure(QPointF point, const Figure& figure) const {
    FigurePick pick;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        const double d = QLineF(point, segmentPosition(figure, segment)).length();
        if (d <= 12.0 && d < pick.distance)
            pick = {segment.id, d};
    }
    const double origin = QLineF(point, figure.location).length();
    if (origin <= 10.0 && origin < pick.distance)
        pick = {-1, origin};
    return pick;
}

int Utilities::pickSegmentAt(QPointF point, const Figure& figure) {
    for (int i = int(figure.segments.size()) - 1; i >= 0; --i) {
        const SegmentShape& shape = figure.segments[std::size_t(i)].shape;
        const QPainterPath path =
            shape.needsPlacement() ? shape.placement().map(shape.path) : shape.path;
        if (!path.isEmpty() && path.contains(point))
            return i;
    }
    return -1;
}

void Utilities::syncActiveSegmentGeometry(Frame& frame, int figureId, int segmentId) {
    Figure* figure = frame.findFigure(figureId);
    if (!figure)
        return;
    const int index = figure->segmentIndex(segmentId);
    if (index >= 0 && index < int(figure->segments.size()))
        figure->segments[std::size_t(index)].updateAngleAndLength();
}

int Utilities::ripOffSegment(Frame& frame, int figureId, int segmentId) {
    Figure* figure = frame.findFigure(figureId);
    const int index = figure ? figure->segmentIndex(segmentId) : -1;
    if (index < 0)
        return -1;
    // The torn part: the segment and every segment whose parent chain reaches it.
    std::set<int> torn{segmentId};
    for (bool grew = true; grew;) {
        grew = false;
        for (const Segment& segment : figure->segments) {
            if (!segment.polyfillPlaceholder && torn.contains(segment.parent) &&
                torn.insert(segment.id).second)
                grew = true;
        }
    }
    const auto isTorn = [&](const Segment& segment) {
        return !segment.polyfillPlaceholder && torn.contains(segment.id);
    };
    if (std::all_of(figure->segments.begin(), figure->segments.end(), [&](const Segment& segment) {
            return isTorn(segment) || segment.polyfillPlaceholder;
        }))
        return -1;

    Figure part = *figure;
    // Ids read from a file were noted; this only guards against ids made by hand.
    do
        part.id = nextFigureId();
    while (frame.findFigure(part.id));
    // The new figure starts where the segment starts, so nothing moves on the canvas.
    part.location = segmentBasePoint(*figure, figure->segments[std::size_t(index)], this);
    part.attachedFigure = -1;
    part.attachedSegment = -1;
    part.polyfills.clear();
    std::erase_if(part.segments, [&](const Segment& segment) { return !isTorn(segment); });
    part.segments[std::size_t(part.segmentIndex(segmentId))].parent = -1;
    std::erase_if(figure->segments, isTorn);
    // A fill with a corner on a torn segment follows neither figure: it goes
    // with its placeholder rather than point at segments that left.
    std::vector<int> brokenFills;
    for (const Polyfill& fill : figure->polyfills)
        if (std::any_of(fill.segmentIds.begin(), fill.segmentIds.end(),
                        [&](int id) { return torn.contains(id); }))
            brokenFills.push_back(fill.id);
    for (const int fillId : brokenFills) {
        figure->removePolyfillPlaceholders(fillId);
        figure->polyfills.erase(figure->polyfills.begin() + figure->polyfillIndex(fillId));
    }
    for (Figure* side : {figure, &part}) {
        for (std::vector<int>& group : side->coMoveGroups)
            std::erase_if(group, [&](int id) { return side->segmentIndex(id) < 0; });
        side->normalizeCoMoveGroups();
        if (side->segmentIndex(side->tempRootSegmentId) < 0)
            side->tempRootSegmentId = -1;
        side->invalidateRenderCache();
        side->fillUnionPathStale = true;
    }
    const int partId = part.id;
    frame.figures.push_back(std::move(part));
    // Figures hanging from a torn segment follow it into the new figure.
    for (Figure& other : frame.figures) {
        if (other.attachedFigure == figureId && torn.contains(other.attachedSegment))
            other.attachedFigure = partId;
    }
    return partId;
}
