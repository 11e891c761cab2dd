#include "core/ToolEditStep.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/frames/KeyLookup.h"

int closeOpenFrameEdit(Hub& director) {
    Undo& undo = *Undo::instance();
    const UndoItem* pending = undo.pendingEntry();
    if (!pending || pending->kind != FrameEditUndo)
        return -1;
    const int frameKey = pending->frameKey;
    const Frame* key = keyAt(director.layers, pending->layerIndex, frameKey);
    if (!key) {
        undo.abandonPending(FrameEditUndo);
        return -1;
    }
    const bool otherLayer = pending->layerIndex != director.currentLayer;
    if (!undo.commitFrameEditIfChanged(*key))
        return -1;
    // The refresh after it reads the current layer's keys.
    if (otherLayer)
        tellOnionSkinsChanged();
    return frameKey;
}

void ToolEditStep::open(Hub& director, int keyFrame) {
    if (isOpen() || director.noUndo)
        return;
    Frame* key = keyAt(director.layers, director.currentLayer, keyFrame);
    if (!key)
        return;
    Undo& undo = *Undo::instance();
    if (const int stale = closeOpenFrameEdit(director); stale >= 0)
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

bool ToolEditStep::commit(Hub& director) {
    const bool open = isOpen();
    m_open = false;
    return open && closeOpenFrameEdit(director) >= 0;
}

void ToolEditStep::end(Hub& director) {
    const int key = m_key;
    if (commit(director))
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
        tellKeyContentChanged(m_key);
        director.updateThumbnail(m_key);
        director.updateViewer(false);
    }
    undo.abandonPending(FrameEditUndo);
}
