// Rip-off: a segment torn out of its figure into a figure of its own.
#include "core/Hub.h"

#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

// Tearing a segment, with everything hanging from it, off into a figure of
// its own on the current key.

bool KeyEditService::ripOffSegment(const QPointF& grabPoint, bool keepGrabOffset) {
    if (!m_hub.selection().canRipOffSelectedSegment())
        return false;
    Frame& key =
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(m_hub.playback().currentKey);
    const int sourceId = m_hub.selection().selectedFigureIds.front();
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    const int made = shapes.ripOffBranch(key, sourceId, m_hub.selection().selectedSegment);
    if (made < 0)
        return false;
    m_hub.buildFigure(key, m_hub.currentLayer, sourceId);
    m_hub.buildFigure(key, m_hub.currentLayer, made);
    m_hub.selection().pickFigure(made);
    m_hub.selection().grabOffset =
        keepGrabOffset ? grabPoint - key.figureById(made).location : QPointF(-1.0, -1.0);
    return true;
}

void KeyEditService::ripOffSelectedSegment(bool) {
    // The move, edit and IK tools work on whole segments.
    const int tool = m_hub.tools().activeTool;
    if ((tool != ToolId::Move && tool != ToolId::Edit && tool != ToolId::IK) ||
        !m_hub.selection().canRipOffSelectedSegment())
        return;
    Frame& key =
        m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(m_hub.playback().currentKey);
    Undo* undo = Undo::instance();
    const bool opened = !m_hub.noUndo && !undo->isPending();
    if (opened)
        undo->beginFrameEdit(key, m_hub.playback().currentKey, m_hub.currentLayer);
    if (!ripOffSegment(QPointF(0.0, 0.0), false)) {
        if (opened)
            undo->abandonPending(FrameEditUndo);
        return;
    }
    m_hub.updateThumbnail(m_hub.playback().currentKey);
    if (opened)
        undo->commitFrameEdit(key);
    m_hub.updateProperties();
    m_hub.updateTopBar();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
}
