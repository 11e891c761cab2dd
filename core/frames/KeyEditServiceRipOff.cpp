#include "core/Hub.h"

#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

// Tearing a segment, with everything hanging from it, off into a figure of
// its own on the current key.

bool KeyEditService::ripOffSegment(const QPointF& grabPoint, bool keepGrabOffset) {
    if (!m_director.selection().canRipOffSelectedSegment())
        return false;
    Frame& key = m_director.layers[std::size_t(m_director.currentLayer)].frames.at(
        m_director.playback().currentKey);
    const int sourceId = m_director.selection().selectedFigureIds.front();
    Utilities& shapes = m_director.utilities ? *m_director.utilities : Utilities::instance();
    const int made = shapes.ripOffBranch(key, sourceId, m_director.selection().selectedSegment);
    if (made < 0)
        return false;
    m_director.buildFigure(key, m_director.currentLayer, sourceId);
    m_director.buildFigure(key, m_director.currentLayer, made);
    m_director.selection().selectedFigureIds = {made};
    m_director.selection().primaryFigureId = made;
    m_director.selection().selectedSegment = -1;
    m_director.selection().selectedSegmentPairs.clear();
    m_director.selection().selectedPolyfill = -1;
    m_director.selection().grabOffset =
        keepGrabOffset ? grabPoint - key.figureById(made).location : QPointF(-1.0, -1.0);
    return true;
}

void KeyEditService::ripOffSelectedSegment(bool) {
    // The move, edit and IK tools work on whole segments.
    const int tool = m_director.tools().activeTool;
    if ((tool != ToolId::Move && tool != ToolId::Edit && tool != ToolId::IK) ||
        !m_director.selection().canRipOffSelectedSegment())
        return;
    Frame& key = m_director.layers[std::size_t(m_director.currentLayer)].frames.at(
        m_director.playback().currentKey);
    Undo* undo = Undo::instance();
    const bool opened = !m_director.noUndo && !undo->isPending();
    if (opened)
        undo->beginFrameEdit(key, m_director.playback().currentKey, m_director.currentLayer);
    if (!ripOffSegment(QPointF(0.0, 0.0), false)) {
        if (opened)
            undo->abandonPending(FrameEditUndo);
        return;
    }
    m_director.updateThumbnail(m_director.playback().currentKey);
    if (opened)
        undo->commitFrameEdit(key);
    m_director.updateProperties();
    m_director.updateTopBar();
    m_director.updateViewer(false);
    m_director.markModified();
}
