// Figures hanging on other figures: attaching, the attachment trees, and
// keeping attached figures on their attach points.
#include "geometry/Utilities.h"

#include "geometry/DrawingSegments.h"
#include "geometry/UtilitiesHost.h"
#include "model/Frame.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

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
    const std::vector<int> above = attachmentChain(*frame, targetId);
    if (targetId == figure.id || std::find(above.begin(), above.end(), figure.id) != above.end()) {
        m_host->showRefusal(QCoreApplication::translate(
            "QObject", "This figure is already attached to the target figure."));
        return;
    }
    figure.tempRootSegmentId = -1;
    figure.attachedFigure = targetId;
    figure.attachedSegment = targetSegmentId;
    const QPointF before = figure.location;
    // A segment the target lacks places the figure on its origin.
    const QPointF point = attachPoint(*this, *target, targetSegmentId).value_or(target->location);
    figure.setLocation(point);
    if (figureHasDrawingStrokes(figure)) {
        figure.offsetUnanchoredDrawings(point - before);
        figure.alignSegmentsToDrawings(this);
        clearRenderCaches(figure);
    }
}

void Utilities::detachFigure(Figure& figure) {
    figure.attachedFigure = -1;
    figure.attachedSegment = -1;
}

int Utilities::attachmentRootId(const Frame& frame, int figureId) {
    const std::vector<int> chain = attachmentChain(frame, figureId);
    return chain.empty() ? figureId : chain.back();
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
        const int index = frame.figureIndex(id);
        if (index >= 0)
            frame.figures.erase(frame.figures.begin() + index);
        for (Figure& other : frame.figures) {
            if (other.attachedFigure == id)
                detachFigure(other);
        }
        dropSpines(id);
    }
}

void Utilities::moveAttachedFigures(Frame& frame, int figureId) {
    std::vector<int> pending{figureId};
    std::set<int> moved{figureId};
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
            pending.push_back(child.id);
            const std::optional<QPointF> point =
                attachPoint(*this, parentCopy, std::max(child.attachedSegment, -1));
            if (!point) {
                detachFigure(child);
                continue;
            }
            if (child.attachedSegment >= 0 && figureHasDrawingStrokes(child) &&
                *point != child.location) {
                child.offsetUnanchoredDrawings(*point - child.location);
                child.alignSegmentsToDrawings(this);
                clearRenderCaches(child);
            }
            child.setLocation(*point);
            for (Segment& own : child.segments)
                own.shape = segmentPath(child, own);
            child.invalidateRenderCache();
        }
    }
}

void Utilities::rotateAttachedFigures(Frame& frame, int figureId, double angle, int attachKey) {
    std::vector<int> pending{figureId};
    std::set<int> turned{figureId};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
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
                root.setVector(length > 0.0 && root.length >= 0.0
                                   ? turnedOffset * (root.length / length)
                                   : turnedOffset);
                root.updateAngle();
                const double delta = std::remainder(root.angle - before, 2 * 3.141592653589793);
                root.rotatePicture(delta);
                rotateChildSegments(frame, hangingId, rootId, delta);
            }
            pending.push_back(hangingId);
        }
    }
}

void Utilities::updateAttachmentsInFrame(Frame& frame, bool rebuildShapes,
                                         bool includePhysicsFigures) {
    // Looked up by id once: frames of many figures repair in linear time.
    std::unordered_map<int, Figure*> byId;
    for (Figure& figure : frame.figures)
        byId.try_emplace(figure.id, &figure);
    const auto find = [&byId](int id) -> Figure* {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };

    // Chains run from an attached figure up to the top of its tree.
    std::vector<std::vector<int>> chains;
    std::unordered_set<int> collected;
    for (Figure& figure : frame.figures) {
        if (figure.attachedFigure != -1)
            figure.tempRootSegmentId = -1;
        if (collected.contains(figure.id) || figure.attachedFigure < 0)
            continue;
        if (!find(figure.attachedFigure)) {
            detachFigure(figure);
            continue;
        }
        std::vector<int> chain{figure.id};
        std::unordered_set<int> onChain{figure.id};
        bool broken = false;
        for (int p = figure.attachedFigure;;) {
            const Figure* parent = find(p);
            if (!parent) {
                broken = true;
                chain.push_back(p);
                break;
            }
            // A cycle (only a hostile file makes one) has no top to place from.
            if (!onChain.insert(p).second) {
                chain.clear();
                break;
            }
            chain.push_back(p);
            if (parent->attachedFigure == -1)
                break;
            p = parent->attachedFigure;
        }
        if (broken)
            detachFigure(figure);
        collected.insert(chain.begin(), chain.end());
        if (!broken && !chain.empty())
            chains.push_back(std::move(chain));
    }

    std::unordered_set<int> handled;
    for (const std::vector<int>& chain : chains) {
        const Figure* parent = find(chain.back());
        for (auto id = chain.rbegin() + 1; parent && id != chain.rend(); ++id) {
            Figure* figure = find(*id);
            const Figure* above = parent;
            parent = figure;
            if (!figure || !handled.insert(*id).second)
                continue;
            if (figure->physicsEnabled && !includePhysicsFigures)
                continue;
            const std::optional<QPointF> point =
                attachPoint(*this, *above, std::max(figure->attachedSegment, -1));
            if (!point)
                continue;
            figure->setLocation(*point);
            if (rebuildShapes) {
                for (Segment& own : figure->segments)
                    own.shape = segmentPath(*figure, own);
                figure->invalidateRenderCache();
            }
        }
    }
}

void Utilities::clearRenderCaches(Figure& figure) {
    figure.invalidateRenderCache();
    if (m_host)
        m_host->dropFigureCaches(figure.id);
}
