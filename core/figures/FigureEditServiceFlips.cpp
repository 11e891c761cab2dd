// Flipping figures (the selection across its bounds, or one figure with
// those hanging from it), single segments, and an image segment's picture.
#include "core/Hub.h"

#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QRectF>

#include <algorithm>
#include <set>

namespace {

// A figure flip mirrors every segment and toggles FlippedH; a clip keeps its
// own facing, so its segments toggle back.
void mirrorFigureSegments(Figure& figure, bool horizontal) {
    for (Segment& segment : figure.segments) {
        mirrorSegment(segment, horizontal, true);
        if (segment.segGroupId != -1)
            segment.flippedH = !segment.flippedH;
    }
    figure.invalidateRenderCache();
}

QRectF unitedBounds(Utilities& shapes, const Frame& key, const std::vector<int>& ids) {
    QRectF box;
    for (const int id : ids) {
        if (const Figure* figure = key.findFigure(id))
            box = box.united(shapes.figureBoundingRect(*figure, false).rectangle);
    }
    return box;
}

// The figure about the line through its origin, then each figure hanging
// from it placed on its mirrored attach point and mirrored in turn. A cyclic
// chain from a file stops where it closes.
void mirrorTree(Hub& hub, Utilities& shapes, Frame& key, int figureId, bool horizontal,
                std::set<int>& visited) {
    Figure* figure = key.findFigure(figureId);
    if (!figure || !visited.insert(figureId).second)
        return;
    mirrorFigureSegments(*figure, horizontal);
    hub.buildFigure(key, hub.currentLayer, figureId, false);
    shapes.moveAttachedFigures(key, figureId);
    std::vector<int> hanging;
    for (const Figure& other : key.figures) {
        if (other.attachedFigure == figureId && other.id != figureId)
            hanging.push_back(other.id);
    }
    for (const int id : hanging)
        mirrorTree(hub, shapes, key, id, horizontal, visited);
}

void flipSelectedFigures(Hub& hub, bool horizontal) {
    const std::vector<int> selected = hub.selection().selectedFigureIds;
    if (selected.empty() || !hub.isValidLayer(hub.currentLayer))
        return;
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    // Every selected key is recorded, also one without the figures.
    editSelectedKeys(hub, [&](Frame& key) {
        if (selected.size() == 1) {
            std::set<int> visited;
            mirrorTree(hub, shapes, key, selected.front(), horizontal, visited);
            return true;
        }
        // Whole attachment groups mirror as one set about their common box.
        std::vector<int> targets;
        for (const int id : selected) {
            for (const int member : Utilities::attachmentGroupIds(key, id)) {
                if (key.findFigure(member) &&
                    std::find(targets.begin(), targets.end(), member) == targets.end())
                    targets.push_back(member);
            }
        }
        const QPointF centre = unitedBounds(shapes, key, targets).center();
        for (const int id : targets) {
            Figure& figure = *key.findFigure(id);
            mirrorFigureSegments(figure, horizontal);
            const QPointF at = figure.location;
            figure.setLocation(horizontal ? QPointF(2.0 * centre.x() - at.x(), at.y())
                                          : QPointF(at.x(), 2.0 * centre.y() - at.y()));
            hub.buildFigure(key, hub.currentLayer, id, false);
        }
        // The group's box keeps its centre.
        const QPointF shift = centre - unitedBounds(shapes, key, targets).center();
        if (!shift.isNull()) {
            for (const int id : targets) {
                Figure& figure = *key.findFigure(id);
                figure.setLocation(figure.location + shift);
                hub.buildFigure(key, hub.currentLayer, id, false);
            }
        }
        return true;
    });
}

} // namespace

void FigureEditService::flipH(bool) {
    flipSelectedFigures(m_hub, true);
}

void FigureEditService::flipV(bool) {
    flipSelectedFigures(m_hub, false);
}

void FigureEditService::realFlipH(int figureId) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    std::set<int> visited;
    mirrorTree(m_hub, shapes, *key, figureId, true, visited);
}

void FigureEditService::realFlipV(int figureId) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    std::set<int> visited;
    mirrorTree(m_hub, shapes, *key, figureId, false, visited);
}

namespace {

// The selected segment alone, in the current key: its children keep their
// own directions and only follow its end.
void flipSelectedSegment(Hub& hub, bool horizontal) {
    if (hub.playback().onTweenFrame) {
        hub.warnTweenActionBlocked();
        return;
    }
    editSelectedSegment(hub, [&](Figure&, Segment& segment) {
        // The horizontal mirror turns the picture over top to bottom along
        // its axis, the vertical one end to end.
        mirrorSegment(segment, horizontal, !horizontal);
        return true;
    });
}

} // namespace

void FigureEditService::flipSegH(bool) {
    flipSelectedSegment(m_hub, true);
}

void FigureEditService::flipSegV(bool) {
    flipSelectedSegment(m_hub, false);
}

void FigureEditService::setFlippedHImage(bool flipped) {
    if (m_hub.selection().selectedSegmentPairs.empty() && m_hub.selection().selectedSegment < 0)
        return;
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [flipped](Frame&, Figure&, Segment& segment) { segment.flippedH = flipped; });
}

void FigureEditService::setFlippedVImage(bool flipped) {
    if (m_hub.selection().selectedSegmentPairs.empty() && m_hub.selection().selectedSegment < 0)
        return;
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [flipped](Frame&, Figure&, Segment& segment) { segment.flippedV = flipped; });
}
