// The edits a left press of the move, edit and IK tools makes on the spot
// (re-rooting a figure, tearing a segment off, the temporary root) and the
// undo entry and cache upkeep of the drag that follows.
#include "core/Director.h"

#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

void CanvasInputService::openGestureEdit(Frame& key) {
    if (canvasDragActive)
        return;
    if (!Undo::instance()->isPending())
        Undo::instance()->beginFrameEdit(key, m_director.playback().currentKey,
                                         m_director.currentLayer);
    canvasDragActive = true;
}

void CanvasInputService::rerootAtPressedSegment(int figureId) {
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure = key ? key->findFigure(figureId) : nullptr;
    SelectionService& selection = m_director.selection();
    if (!figure || figure->segmentIndex(selection.selectedSegment) < 0)
        return;
    openGestureEdit(*key);
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    *figure = shapes.changeFigureRoot(*figure, selection.selectedSegment, false);
    m_director.buildFigure(*key, m_director.currentLayer, figureId);
    selection.selectedSegment = -1;
    selection.selectedFigureIds = {figureId};
    selection.primaryFigureId = figureId;
}

bool CanvasInputService::ripOffAtPress(QPointF point) {
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    if (!key || !m_director.selection().canRipOffSelectedSegment())
        return false;
    const bool opened = !canvasDragActive;
    openGestureEdit(*key);
    if (!m_director.keys().ripOffSegment(point, true)) {
        if (opened) {
            Undo::instance()->abandonPending(FrameEditUndo);
            canvasDragActive = false;
        }
        return false;
    }
    const int made = m_director.selection().primaryFigureId;
    selectionDrag = SelectionDrag{made, false, {}};
    gestureLastPoint = point;
    return true;
}

void CanvasInputService::toggleTemporaryRootAtPress() {
    SelectionService& selection = m_director.selection();
    Frame* key =
        keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
    Figure* figure = key && !selection.selectedFigureIds.empty()
                         ? key->findFigure(selection.selectedFigureIds.front())
                         : nullptr;
    if (figure) {
        // A figure hanging on another turns about its attach point; a lone
        // root already is the root.
        const int segment = selection.selectedSegmentId();
        figure->tempRootSegmentId =
            !m_director.figures().canRootAtSelectedSegment() || figure->tempRootSegmentId == segment
                ? -1
                : segment;
    }
    // The press sets the root only: no drag follows.
    selection.grabOffset = QPointF(-1.0, -1.0);
    m_director.updateViewer(false);
    m_director.updateProperties();
    m_director.updateTopBar();
}

void CanvasInputService::shiftFigureCaches(Figure& figure, QPointF offset) {
    for (Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            segment.shape.translate(offset);
    if (figure.cachedOutlineValid)
        figure.cachedOutline.translate(offset);
    if (!figure.fillUnionPathStale)
        figure.fillUnionPath.translate(offset);
    figure.invalidateCachedPixmap();
}
