#pragma once

#include "core/HubService.h"
#include "core/MorphServices.h"
#include "model/Frame.h"
#include "model/Layer.h"
#include "morphs/MorphSpans.h"

class Group;

// Morph channels of the drawing being edited: the session that shows their
// blend and records reshapes as stops, the channel and stop commands, morph
// links, and the renames a clip edit carries out to its instances.
class MorphService : public HubService, public MorphServices {
    Q_OBJECT

public:
    explicit MorphService(Hub& hub);
    // No session, sliders, armed channel, hooks or renames.
    void clearSceneState() override;
    ~MorphService() override;

    // ---- The edited drawing --------------------------------------------------------------------

    // The key of the current layer at the current key, while a clip or a
    // character part is edited; null otherwise.
    Frame* editedMorphDrawing() override;
    bool editingMorphs() const;
    bool hasMorphChannels();
    // The current layers with an open session's drawing at its rest shape.
    std::vector<Layer> layersAtRest() const;

    // ---- Session -------------------------------------------------------------------------------

    void setMorphSliderValue(const QString& name, double value);
    void soloMorphChannel(const QString& name);
    void resetMorphSliders() override;
    // Before a stroke is reshaped: arms the drawing's last channel at its
    // maximum so that the reshape becomes its stop.
    void autoArmMorphChannel() override;
    // Opens, blends into the drawing or closes the session to match the sliders.
    void syncMorphSession();
    // Turns the live drawing's difference from the blend into a stop.
    bool recordMorphStop();
    // After every canvas edit of a drawing.
    void recordMorphEdit() override;
    void commitMorphSession() override;
    // Closes an open session without recording it.
    void cancelMorphSession() override;
    void closeMorphSession();
    void commitMorphSessionOffKey(int key) override;
    void commitMorphSessionAtUndoDepth(int undoDepth) override;
    // After an edit of the scene's frames: an open session's drawing may differ.
    void markMorphSessionEdited();
    // After undo and redo.
    void resyncMorphSession() override;
    bool recordAtRest(UndoItem& item) override;
    void putSessionDrawingAtRest() override;
    Frame keyAtRest(int layer, int key) const override;
    Layer layerAtRest(int layer) const override;
    Frame blendedMorphFrame(const MorphWeights& weights);
    Frame morphBlendWithoutArmed();
    bool allMorphSlidersAtRest() const;
    int countMorphSlidersOffRest() const;
    void refreshMorphFigures(Frame& frame);
    // The stroke the last one-for-one replacement kept; reading clears it.
    QString takeLastReplacedStrokeId();
    void noteReplacedStroke(const QString& strokeId) override { lastReplacedStrokeId = strokeId; }
    bool isMorphSessionOpen() const override { return morphSessionOpen; }
    void tellMorphsRefreshDue() override { emit refreshDue(); }
    void morphFromFrames() override;

    // ---- Live span alignment -------------------------------------------------------------------

    // The anchor-insert hook: mirrors an anchor inserted into a live stroke
    // into the rest drawing and every stop; may move t.
    bool propagateMorphSpanSplit(int figureId, int segmentId, int strokeIndex, int holeIndex,
                                 int spanIndex, double& t);
    // The anchor-removal hook: takes the joint out of every stop's changes
    // of the stroke before the stroke itself loses it.
    bool propagateMorphAnchorRemoval(int figureId, int segmentId, int strokeIndex, int holeIndex,
                                     int joint);
    void alignLiveSpansWithBase();
    bool alignMorphSpans(int figureId, int segmentId, int holeIndex, DrawingStroke& baseStroke,
                         std::vector<ThickCubic>& liveChain, bool closed,
                         std::vector<MorphChannel>& channels, bool force);
    // Installed while a clip is edited, cleared when it ends.
    void installStrokeHooks() override;
    void clearStrokeHooks() override;

    // ---- Channel commands ----------------------------------------------------------------------

    bool morphChannelRange(const QString& name, double& min, double& max);
    QStringList morphChannelNames() const;
    QString morphLinkChild(const QString& parent, int figureId, int segmentId) const;
    bool addMorphChannel(const QString& name, double min, double max);
    bool renameMorphChannel(const QString& oldName, const QString& newName);
    bool deleteMorphChannel(const QString& name);
    bool moveMorphStop(const QString& name, int stopIndex, double position, bool deferred);
    void finishMorphStopMove();
    bool removeMorphStop(const QString& name, int stopIndex);
    bool removeMorphStopAt(const QString& name, double position);
    void setMorphLink(const QString& parent, int figureId, int segmentId, const QString& child);
    void clearMorphLink(const QString& parent, int figureId, int segmentId);
    // Renames run by the undo history.
    void redoMorphRename(const QString& oldName, const QString& newName) override;
    void undoMorphRename(const QString& oldName, const QString& newName) override;
    // Carries the renames of a clip edit out to the clip's instances and
    // links; each only once, however many saves the edit sees.
    void applyPendingMorphRenames() override;
    // A cancelled edit: the instances get back the names they had.
    void revertAppliedMorphRenames() override;
    void forgetMorphRenames() override;
    // A nested edit begins: the renames are carried out and handed over to
    // wait for the outer edit, which takes them back with resumeMorphRenames.
    std::vector<std::pair<QString, QString>> setMorphRenamesAside() override;
    void resumeMorphRenames(std::vector<std::pair<QString, QString>> renames) override;

    // ---- State ---------------------------------------------------------------------------------

    bool morphSessionOpen = false;
    // The undo stack's size when the session opened.
    int morphSessionUndoDepth = 0;
    // The live drawing was edited since the last synchronisation.
    bool morphSessionEdited = false;
    // The channel a reshape records into, and its slider value.
    QString armedMorphChannel;
    double armedMorphValue = 0.0;
    int morphSessionKey = -1;
    // The layer of that key: adding or picking another layer must never
    // take the rest shape.
    int morphSessionLayer = -1;
    // The rest shape, kept aside while the drawing shows the blend.
    Frame morphBaseDrawing;
    // The blend the drawing was last given.
    Frame shownBlend;
    // Undo or redo writes entries back: the drawing shows the rest shape.
    bool drawingAtRest = false;
    MorphWeights morphSliderValues;
    QString lastReplacedStrokeId;
    std::vector<std::pair<QString, QString>> pendingMorphRenames;
    // How many of them the instances carry already.
    std::size_t appliedMorphRenames = 0;

signals:
    // The panels' refresh: the morphs panel listens.
    void refreshDue();

private:
    int clampedLayerIndex() const;
    // The current key and layer are the ones the session opened on.
    bool onSessionDrawing() const;
    // The key the session opened on; null when none is open or it is gone.
    Frame* sessionDrawing();
    // A key of the session's drawing with the changes of the blend it shows
    // taken back: the rest shape where the morph moves it, the key's own
    // elsewhere (elements added, removed or changed in what no morph moves).
    Frame restOf(const Frame& live, const Frame& shown) const;
    // The rest shape takes the drawing's, as restOf gives it, or the whole
    // drawing when it shows the rest shape.
    void followSessionDrawing(const Frame& drawing);
    // The drawing's difference from the blend as the armed channel's stop,
    // with no undo entry; false when there is none to keep.
    bool storeReshape(Frame& drawing);
    // The stop's own entry is recorded at rest already.
    bool recordingOwnStop = false;
    void armFirstOffRest();
    void renameEverywhere(const QString& from, const QString& to);
    void renameInstances(const std::vector<std::pair<QString, QString>>& renames);
    void afterChannelEdit();
    Group* editedClip();
    const Group* editedClip() const;
};

// Whether "[morph]" lines are written: the environment names ZELK_MORPH_DEBUG.
bool morphDebugEnabled();
QString describeMorphChannels(const Frame& frame);
QString describeMorphWeights(const MorphWeights& weights);
