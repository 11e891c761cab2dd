#pragma once

#include "core/FeatureInterface.h"

#include <QString>

#include <utility>
#include <vector>

class Frame;
class Layer;
struct UndoItem;

// What the scene services ask of the morphs: whether a session records
// reshapes (canvas input, deletion and clip edits refuse new strokes then),
// the edited drawing a clip-change value poses, the session's end when the
// playhead leaves its key, a clip edit ends or undo reaches past it, the
// stroke hooks of a clip edit, the renames a clip edit carries out and undo
// replays, and the canvas menu's Morph from Frames. The morph service
// implements it; the program's composition hands it over.
class MorphServices {
public:
    virtual bool isMorphSessionOpen() const = 0;
    // The drawing a clip or character part edit shows; null otherwise.
    virtual Frame* editedMorphDrawing() = 0;
    virtual void recordMorphEdit() = 0;
    virtual void commitMorphSession() = 0;
    virtual void cancelMorphSession() = 0;
    // Commits an open session when the playhead shows a key not its own.
    virtual void commitMorphSessionOffKey(int key) = 0;
    // Commits an open session when undo is to take back a step from before it opened.
    virtual void commitMorphSessionAtUndoDepth(int undoDepth) = 0;
    virtual void resyncMorphSession() = 0;
    // An entry about to be recorded: where it holds the open session's
    // drawing, it is made to hold the rest shape, as a save writes it; the
    // edit's reshape goes to the armed channel's stop, the rest of it (what
    // it added, removed or changed that no morph moves) to the rest shape.
    // True when it held the drawing; the session is then resynchronised
    // once the entry is recorded.
    virtual bool recordAtRest(UndoItem& item) = 0;
    // Before undo or redo writes entries back: the session's drawing shows
    // its rest shape, as those entries hold it, until the resynchronisation.
    virtual void putSessionDrawingAtRest() = 0;
    // A key, or a layer, as a save writes it: the open session's drawing at
    // its rest shape, since a copy of the blend the sliders show would take
    // it as its own shape and the morph would bend it again.
    virtual Frame keyAtRest(int layer, int key) const = 0;
    virtual Layer layerAtRest(int layer) const = 0;
    virtual void autoArmMorphChannel() = 0;
    virtual void resetMorphSliders() = 0;
    // A one-for-one stroke replacement kept this stroke's id.
    virtual void noteReplacedStroke(const QString& strokeId) = 0;
    virtual void installStrokeHooks() = 0;
    virtual void clearStrokeHooks() = 0;
    virtual void applyPendingMorphRenames() = 0;
    virtual void revertAppliedMorphRenames() = 0;
    virtual void forgetMorphRenames() = 0;
    virtual std::vector<std::pair<QString, QString>> setMorphRenamesAside() = 0;
    virtual void resumeMorphRenames(std::vector<std::pair<QString, QString>> renames) = 0;
    virtual void redoMorphRename(const QString& oldName, const QString& newName) = 0;
    virtual void undoMorphRename(const QString& oldName, const QString& newName) = 0;
    // The panels' refresh.
    virtual void tellMorphsRefreshDue() = 0;
    virtual void morphFromFrames() = 0;

protected:
    ~MorphServices() = default;
};

inline MorphServices& morphServices() {
    return FeatureInterface<MorphServices>::get("the morphs");
}
inline void setMorphServices(MorphServices* services) {
    FeatureInterface<MorphServices>::set(services);
}
