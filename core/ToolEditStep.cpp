#include "core/ToolEditStep.h"

#include "core/Hub.h"
#include "core/Undo.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"

void ToolEditStep::open(Hub& director, int keyFrame) {
    if (isOpen() || director.noUndo)
        return;
    Frame* key = keyAt(director.layers, director.currentLayer, keyFrame);
    if (!key)
        return;
    Undo& undo = *Undo::instance();
    if (const int stale = undo.closePendingFrameEdit(); stale >= 0)
        director.refreshAfterEdit(stale);
    if (undo.isPending())
        return;
    undo.beginFrameEdit(*key, keyFrame, director.currentLayer);
    m_open = true;
    m_key = keyFrame;
    m_layer = director.currentLayer;
}

bool ToolEditStep::isOpen() const {
    const UndoItem* pending = Undo::instance()->pendingEntry();
    return m_open && pending && pending->kind == FrameEditUndo && pending->frameKey == m_key &&
           pending->layerIndex == m_layer;
}

bool ToolEditStep::commit() {
    const bool open = isOpen();
    m_open = false;
    return open && Undo::instance()->closePendingFrameEdit() >= 0;
}

void ToolEditStep::end(Hub& director) {
    const int key = m_key;
    if (commit())
        director.refreshAfterEdit(key);
}

void ToolEditStep::cancel(Hub& director) {
    if (!isOpen()) {
        m_open = false;
        return;
    }
    m_open = false;
    Undo& undo = *Undo::instance();
    if (Frame* key = keyAt(director.layers, m_layer, m_key)) {
        *key = undo.pendingEntry()->frameBefore;
        director.frames().invalidateFrameCaches(m_key);
        director.updateThumbnail(m_key);
        director.updateViewer(false);
    }
    undo.abandonPending(FrameEditUndo);
}
