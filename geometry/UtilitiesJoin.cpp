/*
 * Merges a dragged figure into another figure of the current key when its point is dropped near
 * one of that figure's segment ends or its origin. The check and the join share the same target
 * search and the same cycle test, so a drop can be tested before anything changes. The join edits
 * copies of both figures, gives the dragged segments new ids and carries those ids through what
 * refers to them, then stores the target and erases the dragged figure. Later clip-only keys are
 * retargeted last, from the map of old to new ids.
 */
#include "geometry/UtilitiesJoin.h"

#include "geometry/Utilities.h"
#include "geometry/UtilitiesHost.h"
#include "model/Figure.h"
#include "model/Frame.h"
#include "model/Layer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Screen pixels around a segment end and an origin.
constexpr double handleRadius = 12.0;
constexpr double originRadius = 10.0;

double handleDistance(QPointF a, QPointF b) {
    // Sums the two axis distances, so the reach is a diamond and not a circle: an offset of (8, 8)
    // counts as 16 and misses a radius of 12.
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

// Whether the figure hangs from the other one anywhere up its chain. The
// walk stops after as many steps as there are figures, so a cyclic file
// cannot hang it.
bool hangsFrom(const Frame& frame, int figureId, int otherId) {
    // The starting figure itself is not compared, just the figures it is attached to. An id that
    // is not found ends the walk with false.
    const Figure* at = frame.findFigure(figureId);
    for (std::size_t steps = 0; at && steps <= frame.figures.size(); ++steps) {
        if (at->attachedFigure == otherId)
            return true;
        if (at->attachedFigure < 0)
            return false;
        at = frame.findFigure(at->attachedFigure);
    }
    return false;
}

int firstNewId(const Figure& figure) {
    int largest = 0;
    for (const Segment& segment : figure.segments)
        largest = std::max(largest, segment.id);
    return std::max(1, largest + 1);
}

// The dragged figure's segment as a segment of the target: its colour where
// it differs from the target's, and its thickness and length in the target's
// scale.
void adoptSegment(Segment& segment, const Figure& dragged, const Figure& target) {
    // Without a colour of its own the segment showed the dragged figure's, which it would lose by
    // changing figures; it is pinned on the segment when the target's differs.
    const QColor color =
        segment.useSegmentColor ? segment.effectiveColor() : dragged.effectiveColor();
    if (color != target.effectiveColor()) {
        segment.useSegmentColor = true;
        segment.setColor(color);
    }
    if (segment.imageGroupId == -1 && segment.drawingStrokes.empty()) {
        const double a = dragged.thickness * dragged.scale * segment.thickness;
        const double b = target.thickness * target.scale;
        // Keeps the drawn width: a dragged thickness of 20 at scale 2 with factor 1 is 40, so a
        // target of 20 at scale 1 needs the factor 2. A target of zero width gives no finite
        // factor, and the old one stays.
        const double thickness = a == b ? 1.0 : a / b;
        if (std::isfinite(thickness))
            segment.thickness = thickness;
    }
    if (dragged.scale != target.scale) {
        // A length of 50 at scale 2 becomes 100 in a target of scale 1.
        const double length = segment.length * dragged.scale / target.scale;
        if (std::isfinite(length)) {
            segment.length = length;
            // The angle has to be read from the old offset before updateVector replaces that
            // offset from the angle and new length.
            segment.angle = std::atan2(segment.dy, segment.dx);
            segment.updateVector();
        }
    }
}

// Clip-only changes after the current key that named the dragged figure's
// segments name the target's now; the keys changed join the open undo entry.
void retargetClipChanges(UtilitiesHost& host, int draggedId, int targetId,
                         const std::map<int, int>& renumbered) {
    Layer* layer = host.currentLayer();
    if (!layer)
        return;
    const int current = host.currentKeyNumber();
    const int nextFull = host.nextFullKeyAfter(current);
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (auto it = layer->frames.upper_bound(current); it != layer->frames.end(); ++it) {
        // The next full key ends the range. When nextFull equals the current key there is none,
        // and the walk runs to the layer's last key.
        if (nextFull != current && it->first >= nextFull)
            break;
        if (!it->second.clipOnlyChange)
            continue;
        // The key is edited in place below, so its earlier state has to be copied first for the
        // undo entry.
        Frame copy = it->second;
        bool changed = false;
        for (ClipChange& change : it->second.clipChanges) {
            const auto found = renumbered.find(change.segmentId);
            if (change.figureId != draggedId || found == renumbered.end())
                continue;
            change.figureId = targetId;
            change.segmentId = found->second;
            changed = true;
        }
        if (!changed)
            continue;
        keys.push_back(it->first);
        before.push_back(std::move(copy));
        after.push_back(it->second);
    }
    if (!keys.empty())
        host.addFramesToPending(keys, before, after);
}

} // namespace

bool pickJoinTarget(const Utilities& shapes, int draggedId, QPointF point, int& figureId,
                    int& segmentId) {
    figureId = -1;
    segmentId = -1;
    UtilitiesHost* host = shapes.host();
    const Frame* frame = host ? host->currentKeyFrame() : nullptr;
    if (!frame)
        return false;
    double best = 1e9;
    for (const Figure& figure : frame->figures) {
        if (figure.id == draggedId)
            continue;
        for (const Segment& segment : figure.segments) {
            // Placeholders are passed over, so their ends cannot be picked.
            if (segment.polyfillPlaceholder)
                continue;
            const double d = handleDistance(point, shapes.segmentPosition(figure, segment));
            if (d < shapes.scaledByView(handleRadius) && d < best) {
                figureId = figure.id;
                segmentId = segment.id;
                best = d;
            }
        }
    }
    // Origins compete with the best distance left by the segment ends, so one wins when it is
    // strictly nearer; on a tie the segment end stays. A segment id of -1 together with a figure
    // id means the origin was picked.
    for (const Figure& figure : frame->figures) {
        if (figure.id == draggedId)
            continue;
        const double d = handleDistance(point, figure.location);
        if (d < shapes.scaledByView(originRadius) && d < best) {
            figureId = figure.id;
            segmentId = -1;
            best = d;
        }
    }
    return figureId != -1 || segmentId != -1;
}

bool canJoinAt(const Utilities& shapes, int draggedId, QPointF point) {
    int figureId = -1;
    int segmentId = -1;
    if (!pickJoinTarget(shapes, draggedId, point, figureId, segmentId))
        return false;
    // A successful pick implies a host and a current key, so neither is checked again here.
    const Frame* frame = shapes.host()->currentKeyFrame();
    return !hangsFrom(*frame, figureId, draggedId);
}

bool joinFigureAt(Utilities& shapes, int draggedId, QPointF point) {
    int targetId = -1;
    int targetSegment = -1;
    if (!pickJoinTarget(shapes, draggedId, point, targetId, targetSegment))
        return false;
    UtilitiesHost& host = *shapes.host();
    Frame& frame = *host.currentKeyFrame();
    // Joining onto a figure that hangs from the dragged one, however far up,
    // would close an attachment cycle.
    if (hangsFrom(frame, targetId, draggedId))
        return false;
    const int draggedIndex = frame.figureIndex(draggedId);
    const int targetIndex = frame.figureIndex(targetId);
    if (draggedIndex < 0 || targetIndex < 0)
        return false;
    // Both figures are edited as copies while the loops below change the other figures in the
    // frame. The cycle test has ruled out a target attached to the dragged figure, so those loops
    // change nothing that the target's copy would miss.
    Figure dragged = frame.figures[std::size_t(draggedIndex)];
    Figure target = frame.figures[std::size_t(targetIndex)];

    for (Figure& other : frame.figures)
        if (other.id != draggedId && other.attachedFigure == draggedId &&
            other.attachedSegment == -1)
            other.attachedFigure = targetId;

    // Starts above the ids of both figures: dragged ids 1 to 3 joining a target with 1 to 11
    // become 12 to 14. They clash neither with the target's segments nor with old ids still to be
    // mapped.
    int next = std::max(firstNewId(dragged), firstNewId(target));
    std::map<int, int> renumbered;
    for (Segment& segment : dragged.segments) {
        const int old = segment.id;
        segment.id = next;
        renumbered[old] = next;
        for (Figure& other : frame.figures)
            if (other.id != draggedId && other.attachedFigure == draggedId &&
                other.attachedSegment == old) {
                // Once moved to the target, the figure no longer matches the test above, so a
                // later segment of this loop cannot remap it.
                other.attachedFigure = targetId;
                other.attachedSegment = next;
            }
        adoptSegment(segment, dragged, target);
        ++next;
    }
    // Parents, clip targets, fill members and skin bones follow the new ids;
    // mapped in one pass so a new id is never mistaken for an old one.
    const auto renamed = [&renumbered](int id) {
        const auto found = renumbered.find(id);
        return found == renumbered.end() ? id : found->second;
    };
    for (Segment& segment : dragged.segments) {
        // Roots hang from the picked segment; when an origin was picked that is -1, and they stay
        // roots. Ids absent from the map pass through unchanged.
        segment.parent = segment.parent < 0 ? targetSegment : renamed(segment.parent);
        segment.clipTargetId = renamed(segment.clipTargetId);
        if (!segment.skinBones().empty())
            for (SegmentSkinBone& bone : segment.editSkinBones())
                bone.segmentId = renamed(bone.segmentId);
    }
    for (Polyfill& fill : dragged.polyfills)
        for (int& member : fill.segmentIds)
            member = member == -1 ? targetSegment : renamed(member);

    // Takes both figures whole, so it comes after the renumbering but before the dragged segments
    // are moved out and the target is stored.
    host.mergeFigureEffects(dragged, target);
    for (const Polyfill& fill : dragged.polyfills)
        target.polyfills.push_back(fill);
    for (Segment& segment : dragged.segments)
        target.appendSegment(std::move(segment));
    // Has to come before the erase, because the index was taken with the dragged figure still in
    // the list: with the dragged figure at 0 and the target at 2, erasing first would move the
    // target to 1.
    frame.figures[std::size_t(targetIndex)] = std::move(target);
    host.selectOnlyFigure(targetId);
    frame.figures.erase(frame.figures.begin() + draggedIndex);
    retargetClipChanges(host, draggedId, targetId, renumbered);
    return true;
}
