/*
 * Keeps a tool gesture's change to one key inside a single pending entry of the shared Undo
 * history. Opening stores the key's starting state there; committing, ending or cancelling takes
 * the entry out again. The step itself remembers just a flag, a key and a layer, so these are
 * compared with the pending entry before that entry is touched.
 */
#include "core/ToolEditStep.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/frames/KeyLookup.h"

int closeOpenFrameEdit(Hub& hub) {
    Undo& undo = *Undo::instance();
    const UndoItem* pending = undo.pendingEntry();
    if (!pending || pending->kind != FrameEditUndo)
        return -1;
    // Copied before the commit, as otherLayer is below, so pending is not read once the history
    // has dealt with the entry.
    const int frameKey = pending->frameKey;
    const Frame* key = keyAt(hub.layers, pending->layerIndex, frameKey);
    if (!key) {
        undo.abandonPending(FrameEditUndo);
        return -1;
    }
    const bool otherLayer = pending->layerIndex != hub.currentLayer;
    if (!undo.commitFrameEditIfChanged(*key))
        return -1;
    // The refresh after it reads the current layer's keys.
    if (otherLayer)
        tellOnionSkinsChanged();
    return frameKey;
}

void ToolEditStep::open(Hub& hub, int keyFrame) {
    if (isOpen() || hub.noUndo)
        return;
    Frame* key = keyAt(hub.layers, hub.currentLayer, keyFrame);
    if (!key)
        return;
    Undo& undo = *Undo::instance();
    if (const int stale = closeOpenFrameEdit(hub); stale >= 0)
        hub.refreshAfterEdit(stale);
    // An entry of another kind is left alone by closeOpenFrameEdit and blocks this step.
    if (undo.isPending())
        return;
    undo.beginFrameEdit(*key, keyFrame, hub.currentLayer);
    m_open = true;
    m_key = keyFrame;
    m_layer = hub.currentLayer;
}

bool ToolEditStep::isOpen() const {
    const UndoItem* pending = Undo::instance()->pendingEntry();
    return m_open && pending && pending->kind == FrameEditUndo && pending->frameKey == m_key &&
           pending->layerIndex == m_layer;
}

bool ToolEditStep::commit(Hub& hub) {
    // Read before m_open is cleared, since isOpen would then be false.
    const bool open = isOpen();
    m_open = false;
    return open && closeOpenFrameEdit(hub) >= 0;
}

void ToolEditStep::end(Hub& hub) {
    const int key = m_key;
    if (commit(hub))
        hub.refreshAfterEdit(key);
}

void ToolEditStep::cancel(Hub& hub) {
    if (!isOpen()) {
        m_open = false;
        return;
    }
    m_open = false;
    Undo& undo = *Undo::instance();
    if (Frame* key = keyAt(hub.layers, m_layer, m_key)) {
        *key = undo.pendingEntry()->frameBefore;
        tellKeyContentChanged(m_layer, m_key);
        hub.updateThumbnail(m_key);
        hub.redrawCanvasAndTimeline();
    }
    // Comes last: frameBefore is read from the entry while it is still pending.
    undo.abandonPending(FrameEditUndo);
}
