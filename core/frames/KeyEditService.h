#pragma once

#include "core/HubService.h"

// Key edits: inserting, writing and deleting keys, tween commands and the
// frame clipboard.
class KeyEditService : public HubService {
    Q_OBJECT

public:
    explicit KeyEditService(Hub& hub);
    void clearSceneState() override;
    ~KeyEditService() override;

    // Tears the selected segment off into a new, selected figure; the grab
    // offset follows the point when kept. False when nothing was torn off.
    bool ripOffSegment(const QPointF& grabPoint, bool keepGrabOffset);

    // ---- Key edits, tween commands and the frame clipboard ----------------------------------
    // The dialogs of the time-axis commands; a missing runner shows the real dialog.
    void setFrameDialogRunners(FrameDialogRunners runners);
    void setTweenFrames(int key, int layerIndex, int span, bool applyToSelection, bool pushUndo);
    LayerKeysSnapshot snapshotLayerKeys(int layerIndex) const;
    void pushLayerKeysUndo(int layerIndex, const LayerKeysSnapshot& before);
    // Forgets a step-amount drag in progress (a new or opened scene).
    void clearStepDragSnapshot() { m_stepDrag = StepDragSnapshot(); }
    void newFrame(bool duplicateKey, bool blank);
    void finishFrameInsert();
    int tweenTypeForNewKey(int layerIndex, int frame, int sourceKey) const;
    int countSelectedKeysInLayer(int layerIndex) const;
    void ensureLayerStartKey(int layerIndex);
    void ensureAllLayersStartKey();
    bool pruneClipOnlyChangeKeys(int layerIndex);
    int pasteTargetFrame(bool after) const;
    int keyBefore(int layerIndex, int frame) const;
    bool explodeKeys(const std::vector<int>& keys, int layerIndex);
    void addTweenedFrameAt(double progress);
    QImage renderTweenPreview(double t);
    void insertKeyFromTween(int frame);
    void applyClipChangesToFrame(int layerIndex, int frame, Frame& target) const;
    bool isFigureAtPoint(QPointF scenePoint);
    void selectFigureSegment(int figureId, int segmentId);
    // The image pasted at a position of the current key; refused with a
    // message above the size limit.
    void pasteImage(const QImage& image, QPointF position);
    static constexpr int maxPastedImageSide = 16384;

    // ---- What the canvas overlays show -----------------------------------------------------
    // Stop-motion capture services used by key deletion.
    int lastFilledFrameOfLayer(int layerIndex) const;
    void pullBackStopMotionCamera(int cameraAtBefore, int lastFilledDeleted, bool shifted,
                                  int removedBefore, bool pushUndo);

    // Pressing on a figure of an in-between makes a key from it first.
    bool tweenBridgeMode = false;

public slots:
    // Tween settings of the current or selected keys.
    void setTweenType(int type);
    void setTweenStepAmount(int amount, bool dragging);
    void setTweenStepAmount(int amount) { setTweenStepAmount(amount, false); }
    void tweenFramesChanged(int value);
    void setTweenBridgeMode(bool on) { tweenBridgeMode = on; }
    // Inserting and deleting keys.
    void appendFrame(bool noUndoStep);
    void blankFrame(bool ignore = false);
    void duplicate();
    void deleteSelectedFrames(bool ignore = false);
    // The selected keys as Delete removes them: by the advanced timeline's rule
    // when it is shown, else as the frame strip's selection.
    void deleteTimelineSelection();
    // Writing ready-made keys at a frame.
    void pasteFramesAtTotalFrame(std::vector<Frame> frames, std::vector<int> sourceAbsKeys,
                                 int destTotalFrame);
    void pasteInsertFramesAtTotalFrame(std::vector<Frame> frames, std::vector<int> sourceAbsKeys,
                                       int destTotalFrame);
    void addBlankFrames(bool ignore = false);
    // Tween-building commands.
    void explodeSelectedTweens(bool ignore = false);
    void explodeTweens(bool ignore = false);
    void addTweenedFrame50(bool ignore = false);
    void addCustomTweenedFrame(bool ignore = false);
    void insertTweenedFrames(bool ignore = false);
    void tweenFromFrame(bool ignore = false);
    void tweenPositionFromFrame(bool ignore = false);
    // The frame clipboard.
    void copy(bool ignore = false);
    void copyLayer(bool ignore = false);
    void cut(bool ignore = false);
    void paste(bool ignore = false);
    void pasteAfter(bool ignore = false);
    void pasteInsert(bool ignore = false);
    // Figures spread over a range of keys, and cycles.
    void copyToFrames(bool ignore = false);
    void copyToAllFrames(bool ignore = false);
    void copyPositionToFrames(bool ignore = false);
    void deleteFromFrames(bool ignore = false);
    void replaceInFrames(bool ignore = false);
    void createCycle(bool ignore = false);
    void ripOffSelectedSegment(bool ignore = false);

    // Deletes the selected keys of the current layer, as one undo step.
    void deleteSelectedKeys();

    void showFrameMessage(const QString& text);

private:
    // Shared by the range, cycle and paste commands.
    FrameDialogRunners frameDialogs();
    // Adds copies of the figures to a key, re-pointing attachments among
    // them; returns the (source id, new id) pairs.
    std::vector<std::pair<int, int>> addFiguresToKey(const std::vector<Figure>& figures, int key);
    void pasteFigures();
    // The common end of both key writes: start key, selection, undo, refresh.
    void finishKeyWrite(const std::vector<int>& keys, const LayerKeysSnapshot& before);
    // The tween under the playhead: {key, offset} and its end, or nullopt.
    std::optional<std::pair<KeyPosition, int>> playheadTween() const;
    int currentKeyTweenEnd() const;
    void writeTweenFrames(std::vector<Frame> frames, int dest);
    void tweenFiguresFromFrame(bool positionOnly);
    // The range dialog of the figure range commands; nullopt on Cancel or a
    // refused range.
    std::optional<std::pair<int, int>> askFrameRange(const QString& title, const QString& note);
    std::vector<int> keysInRange(int from, int to, bool skipCurrent) const;
    // One edit over keys of the current layer: each key edited in place, its
    // attachments and thumbnail refreshed, then one undo step over them all.
    void editRangeKeys(const std::vector<int>& keys,
                       const std::function<void(int key, Frame& frame)>& edit);
    FrameDialogRunners m_frameDialogs;
    StepDragSnapshot m_stepDrag;
};
