// Figures hanging on other figures: attaching, the attachment trees, and
// keeping attached figures on their attach points.
#include "geometry/Utilities.h"

#include "geometry/DrawingSegments.h"
#include "geometry/UtilitiesHost.h"
#include "model/FigurePlaces.h"
#include "model/Frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// The end of the parent's segment with that id, bends honoured, or the
// parent's origin for -1; nothing when the parent lacks the segment.
std::optional<QPointF> attachPoint(const Utilities& utilities, const Figure& parent,
                                   int segmentId) {
    if (segmentId == -1)
        return parent.location;
    const int index = parent.segmentIndex(segmentId);
    if (index < 0)
        return std::nullopt;
    return utilities.segmentPosition(parent, parent.segments[std::size_t(index)]);
}

// Follows the attachments from the figure while the frame holds them; the
// figures passed, the figure first. A cycle ends where it closes.
std::vector<int> attachmentChain(const Frame& frame, int figureId) {
    std::vector<int> chain;
    std::set<int> seen;
    // The insert into seen is also the stop: it fails on the first id met twice. With 4 hanging on
    // 3 and 3 on 1, the walk from 4 gives {4, 3, 1}. An id the frame lacks gives an empty chain,
    // and a link to a lacking figure ends the chain at the figure that holds it.
    for (const Figure* figure = frame.findFigure(figureId);
         figure && seen.insert(figure->id).second;
         figure = figure->attachedFigure == -1 ? nullptr : frame.findFigure(figure->attachedFigure))
        chain.push_back(figure->id);
    return chain;
}

} // namespace

void Utilities::attachFigure(Figure& figure, int targetId, int targetSegmentId) {
    Frame* frame = m_host ? m_host->currentKeyFrame() : nullptr;
    const Figure* target = frame ? frame->findFigure(targetId) : nullptr;
    if (!target)
        return;
    // The target's own chain is walked upwards: if the figure occurs in it, the target already
    // hangs on the figure and a new link would close a cycle. With 3 hanging on 1, attaching 1 to
    // 3 finds 1 in {3, 1} and is refused before a field is written.
    const std::vector<int> above = attachmentChain(*frame, targetId);
    if (targetId == figure.id || std::find(above.begin(), above.end(), figure.id) != above.end()) {
        m_host->showRefusal(QCoreApplication::translate(
            "QObject", "This figure is already attached to the target figure."));
        return;
    }
    figure.tempRootSegmentId = -1;
    figure.attachedFigure = targetId;
    figure.attachedSegment = targetSegmentId;
    // The old place has to be read before setLocation, because loose ink is shifted by the
    // difference below.
    const QPointF before = figure.location;
    // A segment the target lacks places the figure on its origin.
    const QPointF point = attachPoint(*this, *target, targetSegmentId).value_or(target->location);
    figure.setLocation(point);
    if (figureHasDrawingStrokes(figure)) {
        offsetUnanchoredDrawings(figure, point - before);
        alignSegmentsToDrawings(figure, this);
        clearRenderCaches(figure);
    }
}

void Utilities::detachFigure(Figure& figure) {
    figure.attachedFigure = -1;
    figure.attachedSegment = -1;
}

// Takes the last figure of the chain, so a figure that hangs on nothing is its own root. An id the
// frame lacks is handed back unchanged.
int Utilities::attachmentRootId(const Frame& frame, int figureId) {
    const std::vector<int> chain = attachmentChain(frame, figureId);
    return chain.empty() ? figureId : chain.back();
}

// Gathers the whole tree the figure belongs to: the figure first, then the root, then the others
// in frame order. With 2 and 3 hanging on 1 and 4 on 3, asking for 3 gives {3, 1, 2, 4}.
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

// Unlike attachmentGroupIds this looks downwards only, to what hangs on the figure directly or
// through others. In the tree where 2 and 3 hang on 1 and 4 on 3, asking for 3 gives {3, 4}.
std::vector<int> Utilities::attachedFigureIds(const Frame& frame, int figureId) {
    std::vector<int> ids{figureId};
    if (!frame.findFigure(figureId))
        return ids;
    for (const Figure& figure : frame.figures) {
        if (figure.id == figureId)
            continue;
        const std::vector<int> chain = attachmentChain(frame, figure.id);
        if (std::find(chain.begin() + 1, chain.end(), figureId) != chain.end())
            ids.push_back(figure.id);
    }
    return ids;
}

void Utilities::removeFigures(Frame& frame, const std::vector<int>& figureIds) {
    for (const int id : figureIds) {
        // Looked up afresh for each id, since an erase shifts the places of the figures behind it.
        const int index = frame.figureIndex(id);
        if (index >= 0)
            frame.figures.erase(frame.figures.begin() + index);
        // Figures that hung on the removed one are set free where they stand, not removed with it.
        // This and dropSpines run even when the frame holds no such figure.
        for (Figure& other : frame.figures) {
            if (other.attachedFigure == id)
                detachFigure(other);
        }
        dropSpines(id);
    }
}

// Works down the tree from a figure that already stands at its new place. A child enters pending
// in the pass that places it and is taken out in a later one, so its own children read its final
// segment ends.
void Utilities::moveAttachedFigures(Frame& frame, int figureId) {
    std::vector<int> pending{figureId};
    // An id enters moved once, which ends the walk on a cycle and keeps the starting figure from
    // being moved by its own descendants.
    std::set<int> moved{figureId};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        const Figure* parent = frame.findFigure(id);
        if (!parent)
            continue;
        // A child is never the parent itself (its id is in moved), and the
        // list keeps its size, so the parent is read in place.
        for (Figure& child : frame.figures) {
            if (child.attachedFigure != id || !moved.insert(child.id).second)
                continue;
            pending.push_back(child.id);
            const std::optional<QPointF> point =
                attachPoint(*this, *parent, std::max(child.attachedSegment, -1));
            if (!point) {
                // The parent lacks the segment, so the child is released where it stands. Its own
                // children are still visited, because its id is in pending already.
                detachFigure(child);
                continue;
            }
            // Ink is carried here for a child on a segment, not for one on the parent's origin.
            // The shift is measured from child.location, so this must come before setLocation.
            if (child.attachedSegment >= 0 && figureHasDrawingStrokes(child) &&
                *point != child.location) {
                offsetUnanchoredDrawings(child, *point - child.location);
                alignSegmentsToDrawings(child, this);
                clearRenderCaches(child);
            }
            child.setLocation(*point);
            for (Segment& own : child.segments)
                own.shape = segmentPath(child, own);
            child.invalidateRenderCache();
        }
    }
}

// Turns the root segments of the figures attached through attachKey, then of those attached to
// them through the same key, and so on down. Key -1 picks figures that hang on an origin.
void Utilities::rotateAttachedFigures(Frame& frame, int figureId, double angle, int attachKey) {
    std::vector<int> pending{figureId};
    std::set<int> turned{figureId};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        // Ids are gathered first and the figure is found again for each root, so no pointer into
        // the frame is carried from one rotateChildSegments call to the next.
        std::vector<int> hanging;
        for (const Figure& figure : frame.figures) {
            if (figure.attachedFigure == id && figure.attachedSegment == attachKey &&
                turned.insert(figure.id).second)
                hanging.push_back(figure.id);
        }
        for (const int hangingId : hanging) {
            std::vector<int> roots;
            if (const Figure* figure = frame.findFigure(hangingId)) {
                for (const Segment& segment : figure->segments)
                    if (segment.parent == -1)
                        roots.push_back(segment.id);
            }
            for (const int rootId : roots) {
                Figure* figure = frame.findFigure(hangingId);
                Segment& root = figure->segments[std::size_t(figure->segmentIndex(rootId))];
                const double before = std::atan2(root.dy, root.dx);
                const QPointF turnedOffset = rotateVector(angle, QPointF(root.dx, root.dy));
                const double length = std::hypot(turnedOffset.x(), turnedOffset.y());
                // The turned vector is scaled back to the stored length, so rounding does not add
                // up over many small turns. A zero vector is left out, as it would divide by zero.
                root.setVector(length > 0.0 && root.length >= 0.0
                                   ? turnedOffset * (root.length / length)
                                   : turnedOffset);
                root.updateAngle();
                // remainder brings the difference into -pi to pi. From 3.1 to -3.08 the raw
                // difference is -6.18 although the turn was about 0.10, and the picture and
                // children need the short one.
                const double delta = std::remainder(root.angle - before, 2 * 3.141592653589793);
                root.rotatePicture(delta);
                rotateChildSegments(frame, hangingId, rootId, delta);
            }
            pending.push_back(hangingId);
        }
    }
}

// Works in two passes: the first gathers chains and detaches figures whose way up leads to a
// missing figure, the second places figures from the top of each chain down. With rebuildShapes
// false only locations are written.
void Utilities::updateAttachmentsInFrame(Frame& frame, bool rebuildShapes,
                                         bool includePhysicsFigures) {
    // Figures are looked up by id once and marked by their place in the frame:
    // a frame of many figures repairs in linear time, with no node per figure.
    std::vector<Figure>& figures = frame.figures;
    const FigurePlaces places(figures);

    // Chains run from an attached figure up to the top of its tree; they lie
    // one after another in members.
    std::vector<std::size_t> members;
    std::vector<std::pair<std::size_t, std::size_t>> chains;
    // The walk that last passed each figure: a walk meeting its own mark has
    // closed a cycle (only a hostile file makes one), which has no top to place from.
    struct Mark {
        // Holds the place of the figure the walk started from, so marks need no reset between
        // walks.
        std::size_t walkedBy = FigurePlaces::none;
        // Set for figures a finished walk has passed, so that no further walk starts from them.
        bool collected = false;
        bool handled = false;
    };
    std::vector<Mark> marks(figures.size());
    for (Figure& figure : figures) {
        if (figure.attachedFigure != -1)
            figure.tempRootSegmentId = -1;
        const std::size_t self = places.find(figure.id);
        if (marks[self].collected || figure.attachedFigure < 0)
            continue;
        if (places.find(figure.attachedFigure) == FigurePlaces::none) {
            detachFigure(figure);
            continue;
        }
        const std::size_t first = members.size();
        members.push_back(self);
        marks[self].walkedBy = self;
        bool broken = false;
        for (int p = figure.attachedFigure;;) {
            const std::size_t parent = places.find(p);
            if (parent == FigurePlaces::none) {
                broken = true;
                break;
            }
            if (marks[parent].walkedBy == self) {
                // Cutting members back leaves nothing to mark and no chain to add, so a figure
                // whose way up runs into a cycle keeps its link and its place.
                members.resize(first);
                break;
            }
            marks[parent].walkedBy = self;
            members.push_back(parent);
            if (figures[parent].attachedFigure == -1)
                break;
            p = figures[parent].attachedFigure;
        }
        if (broken)
            detachFigure(figure);
        for (std::size_t i = first; i < members.size(); ++i)
            marks[members[i]].collected = true;
        if (broken)
            members.resize(first);
        else if (members.size() > first)
            chains.emplace_back(first, members.size());
    }

    for (const auto& [first, end] : chains) {
        const Figure* parent = &figures[members[end - 1]];
        // The top stays put and the walk starts one below it. In a chain of 4 on 3 on 1, figure 3
        // is placed on 1 first and then 4 on 3.
        for (std::size_t i = end - 1; i-- > first;) {
            const std::size_t at = members[i];
            Figure& figure = figures[at];
            // above and parent step down before the tests, so a figure that is skipped still
            // serves as parent for the next.
            const Figure* above = parent;
            parent = &figure;
            if (marks[at].handled)
                continue;
            marks[at].handled = true;
            if (figure.physicsEnabled() && !includePhysicsFigures)
                continue;
            const std::optional<QPointF> point =
                attachPoint(*this, *above, std::max(figure.attachedSegment, -1));
            // Unlike in moveAttachedFigures, a missing segment leaves both the link and the
            // location as they are.
            if (!point)
                continue;
            figure.setLocation(*point);
            if (rebuildShapes) {
                for (Segment& own : figure.segments)
                    own.shape = segmentPath(figure, own);
                figure.invalidateRenderCache();
            }
        }
    }
}

void Utilities::clearRenderCaches(Figure& figure) {
    figure.invalidateRenderCache();
    if (m_host)
        m_host->dropFigureCaches(figure.id);
}
