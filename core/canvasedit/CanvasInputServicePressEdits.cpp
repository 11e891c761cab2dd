// The edits a left press of the move, edit and IK tools makes on the spot
// (re-rooting a figure, tearing a segment off, the temporary root) and the
// undo entry and cache upkeep of the drag that follows.
#include "core/Hub.h"

#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/PressEdits.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/Polyfill.h"

#include <algorithm>
#include <set>

void openGestureEdit(Hub& hub, Frame& key) {
    CanvasInputService& input = hub.canvasInput();
    if (input.canvasDragActive)
        return;
    if (!Undo::instance()->isPending())
        Undo::instance()->beginFrameEdit(key, hub.playback().currentKey, hub.currentLayer);
    input.canvasDragActive = true;
}

void rerootAtPressedSegment(Hub& hub, int figureId) {
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    SelectionService& selection = hub.selection();
    if (!figure || figure->segmentIndex(selection.selectedSegment) < 0)
        return;
    openGestureEdit(hub, *key);
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    *figure = shapes.changeFigureRoot(*figure, selection.selectedSegment, false);
    hub.buildFigure(*key, hub.currentLayer, figureId);
    selection.pickFigure(figureId);
}

bool ripOffAtPress(Hub& hub, QPointF point) {
    CanvasInputService& input = hub.canvasInput();
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    if (!key || !hub.selection().canRipOffSelectedSegment())
        return false;
    const bool opened = !input.canvasDragActive;
    openGestureEdit(hub, *key);
    if (!hub.keys().ripOffSegment(point, true)) {
        if (opened) {
            Undo::instance()->abandonPending(FrameEditUndo);
            input.canvasDragActive = false;
        }
        return false;
    }
    const int made = hub.selection().primaryFigureId;
    input.selectionDrag = SelectionDrag{made, false, {}};
    input.gestureLastPoint = point;
    return true;
}

void toggleTemporaryRootAtPress(Hub& hub) {
    SelectionService& selection = hub.selection();
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    Figure* figure = key && !selection.selectedFigureIds.empty()
                         ? key->findFigure(selection.selectedFigureIds.front())
                         : nullptr;
    if (figure) {
        // A figure hanging on another turns about its attach point; a lone
        // root already is the root.
        const int segment = selection.selectedSegmentId();
        figure->tempRootSegmentId =
            !hub.figures().canRootAtSelectedSegment() || figure->tempRootSegmentId == segment
                ? -1
                : segment;
    }
    // The press sets the root only: no drag follows.
    selection.grabOffset = QPointF(-1.0, -1.0);
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    hub.updateTopBar();
}

void shiftFigureCaches(Figure& figure, QPointF offset) {
    for (Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            translateSegmentShape(segment.shape.edit(), offset);
    if (figure.cachedOutlineValid)
        figure.cachedOutline.translate(offset);
    if (!figure.fillUnionPathStale)
        figure.fillUnionPath.translate(offset);
}

void translateSegmentShape(SegmentShape& shape, QPointF offset) {
    shape.start += offset;
    shape.end += offset;
    shape.midPoint += offset;
    shape.sidePoint += offset;
    // A placed path moves with its centre; the others lie in the scene.
    if (shape.needsPlacement()) {
        shape.center += offset;
    } else {
        shape.path.translate(offset);
        shape.centerLine.translate(offset);
    }
    shape.bakedOutline = QPainterPath();
    shape.bakedOutlineValid = false;
    shape.bakedSamples.clear();
    shape.bakedSamplesValid = false;
}

namespace {

std::set<int> segmentIds(const Figure& figure) {
    std::set<int> ids;
    for (const Segment& segment : figure.segments)
        ids.insert(segment.id);
    return ids;
}

// The first segment of the figure whose id is not among the ids; -1 for none.
int firstNewSegmentId(const Figure& figure, const std::set<int>& ids) {
    for (const Segment& segment : figure.segments)
        if (!ids.contains(segment.id))
            return segment.id;
    return -1;
}

// Gives the segment another id wherever the key names it.
void renameSegment(Frame& key, Figure& figure, int from, int to) {
    for (Segment& segment : figure.segments) {
        if (segment.id == from)
            segment.id = to;
        if (segment.parent == from)
            segment.parent = to;
    }
    for (Polyfill& polyfill : figure.polyfills)
        std::replace(polyfill.segmentIds.begin(), polyfill.segmentIds.end(), from, to);
    for (Figure& other : key.figures)
        if (other.id != figure.id && other.attachedFigure == figure.id &&
            other.attachedSegment == from)
            other.attachedSegment = to;
}

} // namespace

bool CanvasInputService::applyTemporaryRoot(int figureId) {
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure || tempRootedFigures.contains(figureId))
        return false;
    if (figure->attachedFigure != -1) {
        // A hanging figure turns about its attach point only.
        figure->tempRootSegmentId = -1;
        return false;
    }
    const int root = figure->tempRootSegmentId;
    if (root == -1 || figure->segmentIndex(root) < 0)
        return false;
    TemporaryRootDrag drag;
    drag.rootSegmentId = root;
    drag.coMoveGroups = *figure->coMoveGroups;
    for (const Segment& segment : figure->segments)
        drag.savedFlags[segment.id] = {segment.smart, segment.isStatic, segment.anchor};
    std::set<int> ancestors;
    const Segment* at = &figure->segments[std::size_t(figure->segmentIndex(root))];
    // A parent loop from a file ends once every segment was passed.
    for (std::size_t steps = 0; at->parent != -1 && steps < figure->segments.size(); ++steps) {
        const int parent = figure->segmentIndex(at->parent);
        if (parent < 0)
            break;
        ancestors.insert(at->parent);
        at = &figure->segments[std::size_t(parent)];
    }
    const std::set<int> before = segmentIds(*figure);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    Figure rooted = shapes.changeFigureRoot(*figure, root, true);
    // Pinned or static segments on the way back to the old origin would
    // keep the figure from turning about its new root.
    for (Segment& segment : rooted.segments) {
        const bool made = !before.contains(segment.id);
        if (made || ancestors.contains(segment.id))
            segment.smart = segment.isStatic = segment.anchor = false;
        if (made) {
            drag.createdSegmentId = segment.id;
            break;
        }
    }
    *figure = std::move(rooted);
    tempRootedFigures[figureId] = std::move(drag);
    m_hub.buildFigure(*key, m_hub.currentLayer, figureId);
    return true;
}

void CanvasInputService::restoreTemporaryRoot(int figureId) {
    const auto found = tempRootedFigures.find(figureId);
    if (found == tempRootedFigures.end())
        return;
    const TemporaryRootDrag drag = std::move(found->second);
    tempRootedFigures.erase(found);
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    if (!figure)
        return;
    // A lone bent segment was turned round in place: turning it again undoes that.
    const int back = drag.createdSegmentId != -1 ? drag.createdSegmentId : drag.rootSegmentId;
    if (figure->segmentIndex(back) < 0)
        return;
    const std::set<int> before = segmentIds(*figure);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    Figure rooted = shapes.changeFigureRoot(*figure, back, true);
    if (const int made = firstNewSegmentId(rooted, before); made != -1)
        renameSegment(*key, rooted, made, drag.rootSegmentId);
    for (Segment& segment : rooted.segments) {
        const auto flags = drag.savedFlags.find(segment.id);
        if (flags == drag.savedFlags.end())
            continue;
        segment.smart = flags->second.smart;
        segment.isStatic = flags->second.isStatic;
        segment.anchor = flags->second.anchor;
    }
    rooted.setCoMoveGroups(drag.coMoveGroups);
    rooted.tempRootSegmentId = drag.rootSegmentId;
    *figure = std::move(rooted);
    // The segment that led back to the old origin is gone with the drag.
    SelectionService& selection = m_hub.selection();
    if (drag.createdSegmentId != -1 && selection.selectedSegment == drag.createdSegmentId)
        selection.selectedSegment = -1;
    m_hub.buildFigure(*key, m_hub.currentLayer, figureId);
}
