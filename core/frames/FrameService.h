#pragma once

#include "core/HubService.h"
#include "core/frames/HandlePolarMemo.h"

// What a layer shows at a frame: key lookup, in-betweens and their caches.
class FrameService : public HubService {
    Q_OBJECT

public:
    explicit FrameService(Hub& hub);
    void clearSceneState() override;
    ~FrameService() override;

    // ---- Frames and keys -------------------------------------------------------------------
    void setMainWindow(DirectorWindow* window);
    // The window's settings store; null without a window.
    SettingsStore* settingsStore() const;
    KeyPosition findKeyForFrame(int totalFrame, int layerIndex, bool skipClipOnly) const;
    // Always a key: {0, 0} where the strict lookup finds none.
    KeyPosition resolveKeyForFrame(int totalFrame, int layerIndex) const;
    KeyPosition resolveKeyOnCurrentLayer(int totalFrame) const;
    bool isTweenFrame(int totalFrame, int layerIndex) const;
    int keyAtIndex(int layerIndex, int index) const;
    int keyForIndex(int index, int layerIndex) const { return keyAtIndex(layerIndex, index); }
    int keyIndexOf(int layerIndex, int key) const;
    int getKeyForFrameOrIndex(int frameOrIndex, int layerIndex) const;
    int getTweenFrameCount(int key, int layerIndex) const;
    int getKeyTweenType(int key, int layerIndex) const;
    int getTotalFramesInLayer(int layerIndex) const;
    int getCurrentLayerLength() const;
    int getTotalFrames() const;
    int getMaxFrameCount() const;
    int previousFullKeyAt(int layerIndex, int totalFrame) const;
    int nextFullKeyAfter(int layerIndex, int totalFrame) const;
    bool isClipOnlyChangeKey(int layerIndex, int frame) const;
    bool hasClipOnlyChangeKeys() const;
    int cameraKeyAtOrBefore(int totalFrame) const;
    int nextCameraKeyAfter(int totalFrame) const;
    int windKeyAtOrBefore(int totalFrame) const;
    // The eased progress of an in-between frame; reads no Director state.
    static double getTweenProgress(int span, int offset, int type, int stepAmount);
    // What a layer shows at a frame: a key, an in-between or a held key,
    // finished with effect clips, dynamics and live performance (the last two
    // left out when baking, which also bypasses the cache).
    Frame getFrameAt(int frame, int layerIndex, bool baking);
    void prebuildInbetweens(int first, int last);
    // The frames of the next half second from the playhead, built once the
    // event queue is idle instead of by the edit that asks; asking again
    // before then asks once.
    void schedulePrebuild();
    // Builds the figures of a key whose shapes wait for their first use.
    void buildPendingShapes(Frame& key, int layerIndex);
    // The same for the key every layer shows at the playhead and for the
    // current layer's selected keys: editing reads shapes from the keys.
    void buildPendingShapesInUse();
    std::vector<Figure> getFiguresAt(int totalFrame, int layerIndex);
    int getFigureCountAt(int totalFrame, int layerIndex) const;
    bool isLiveDynamicsFrame(int totalFrame) const;
    void refreshDynamicFigures(Frame& frame, int layerIndex);
    // Two frames blended figure by figure; the result carries figures only.
    Frame blendFrames(const Frame& a, const Frame& b, double progress, int layerIndex, bool baking);
    // Empty when the layer or either key is missing.
    Frame blendKeys(int keyA, int keyB, double progress, int layerIndex, bool baking);
    // A tweened frame of a layer held outside the scene's layers (a clip's).
    Frame resolveLayerFrame(const Layer& layer, int frame);
    // t clamped to [0, 1].
    Figure blendFigures(const Figure& a, const Figure& b, double t);
    Figure interpolateFigure(const Figure& a, const Figure& b, double t, bool baking);
    // The entry kept, null when the frame would go over the budget.
    const Frame* storeInBetween(int totalFrame, int layerIndex, Frame frame);
    void dropFrameCacheEntry(int totalFrame, int layerIndex);
    // The handle polars of the keys blended; they outlive a cache drop.
    const HandlePolarMemo& handlePolars() const { return m_handlePolars; }
    void invalidateCachedShapes(int layerIndex, int figureId);
    void invalidateCachedPixmaps(int layerIndex, int figureId);
    void invalidateMeshCache(int layerIndex, int figureId);
    void invalidateCachedStrokes(int layerIndex, int figureId);
    // Drops the live stroke preview's content lookups of a figure.
    void eraseStrokeLookupEntries(int layerIndex, int figureId);
    void offsetCachedInkMeshes(int figureId, const QPointF& delta, Figure* figure);
    // A move step's stamp dabs. Before the figures of the layer's key move,
    // notes what those of them with cached stamp meshes are; after the move,
    // shiftStampLayouts moves by the offset the dabs of the meshes that were
    // current with the figure and stamps them for where it stands, so that the
    // next paint draws them without laying them again. False when both offset
    // components are below 1e-4, nothing current was cached, or the figure did
    // more than move by the offset since the note.
    void noteStampLayoutSources(int layerIndex, const std::vector<int>& figureIds);
    bool shiftStampLayouts(int layerIndex, int figureId, const QPointF& offset);
    // Time shifts: entries at or after fromFrame move by delta; an entry
    // moved outside the time axis is dropped.
    void shiftLayerKeys(int layerIndex, int fromFrame, int delta);
    void shiftAllLayersKeys(int fromFrame, int delta);
    void shiftFrameThumbnails(int fromFrame, int delta);
    void shiftMarkers(int fromFrame, int delta);
    void shiftSceneKeys(int fromFrame, int delta);
    void moveSelectedKeysTo(int targetIndex, bool record);
    void updateLayerButtons();
    void ensureInitialBackgroundKey();

    // Stamp meshes of whole figures and of single strokes and limbs, and the
    // content indexes that let another frame reuse them.
    std::map<FigureStampMeshKey, InkStrokeMesh> figureStampMeshes;
    std::map<StrokeStampMeshKey, InkStrokeMesh> strokeStampMeshes;
    std::map<FigureStampContentKey, FigureStampMeshKey> figureStampMeshIndex;
    std::map<StrokeStampContentKey, StrokeStampMeshKey> strokeStampMeshIndex;
    // Drawing render hashes by (layer index, figure id) at their last mesh build.
    std::map<std::pair<int, int>, std::uint64_t> drawingHashIndex;
    // In-between frames by (total frame, layer index), bounded by their cost.
    std::map<std::pair<int, int>, Frame> inBetweenCache;
    std::int64_t inBetweenCacheBytes = 0;
    static constexpr std::int64_t inBetweenCacheBudget = 268435456;
    // Figure outlines by (total frame, layer index, figure id).
    std::map<std::tuple<int, int, int>, QPainterPath> outlinePathCache;
    std::map<std::tuple<int, int, int>, QPixmap> figurePixmapCache;
    // Raised by invalidateCaches: meshes of an older generation are stale.
    std::int64_t renderCacheGeneration = 0;
    // The serial of the last stamp mesh built.
    std::int64_t inkMeshSerial = 0;

    // Re-entry guards of the segment-dynamics step of getFrameAt and of the
    // live dynamics step of getFiguresAt.
    bool dynamicsStepRunning = false;
    bool liveDynamicsStepRunning = false;

private:
    // Drops everything built from the scene's frames; edits ask for it
    // with a LayerFrames notice for layer -1.
    void invalidateCaches();
    // Drops the frames that can show frame `totalFrame` of `layerIndex`, or
    // of every layer for -1; edits ask for it with a KeyContent notice.
    void invalidateFrameCaches(int layerIndex, int totalFrame);
    // Drops what was built from one layer's frames; edits ask for it with a
    // LayerFrames notice.
    void invalidateLayerCaches(int layerIndex);
    // Whether frames may be built ahead now: not while playing, recording,
    // holding a live view, dragging on the canvas or running live dynamics.
    bool prebuildAllowed() const;
    void queueIdleWork();
    // Frees the frames invalidateCaches dropped, then builds what
    // schedulePrebuild asked for.
    void runIdleWork();
    // Frames dropped by invalidateCaches: freeing them costs as much as
    // building them, so it waits for the idle step too.
    std::map<std::pair<int, int>, Frame> m_retiredFrames;
    bool m_prebuildPending = false;
    bool m_idleWorkQueued = false;
    // The cached unfinished frame at (frame, layer), built into the cache on a
    // miss; null when no key owns the frame or the cache took nothing.
    const Frame* ensureInBetween(int frame, int layerIndex);
    // The unfinished frame of a layer: a key, a held key or a blend (with the
    // Wiggle motion), stored in the cache unless dragging, live or wiggling;
    // nothing when no key owns the frame.
    std::optional<Frame> buildInBetween(int frame, int layerIndex, bool baking, bool live);
    // The same frame unstored; cacheable says whether the cache may keep it.
    std::optional<Frame> composeInBetween(int frame, int layerIndex, bool baking, bool live,
                                          bool& cacheable);
    // Effect clips, then (unless baking) dynamics and live performance.
    Frame finishFrame(Frame frame, int totalFrame, int layerIndex, bool baking, bool dragging);
    // The figures of a key with the layer's effect clips resolved.
    std::vector<Figure> keyFiguresWithClips(int layerIndex, int key, int totalFrame) const;
    // blendFrames with the handle polar memos of the two frames' figures when
    // they are keys (one memo per figure, by index).
    Frame blendFrames(const Frame& a, const Frame& b, double progress, int layerIndex, bool baking,
                      std::vector<FigureHandlePolars>* polarsA,
                      std::vector<FigureHandlePolars>* polarsB);
    // interpolateFigure with the figures' handle polar memos, when they are keys'.
    Figure interpolateFigure(const Figure& a, const Figure& b, double t, bool baking,
                             FigureHandlePolars* polarsA, FigureHandlePolars* polarsB);
    // Figure interpolation once the skin bones of both states agree.
    Figure interpolateReconciled(const Figure& a, const Figure& b, double t, bool baking,
                                 FigureHandlePolars* polarsA, FigureHandlePolars* polarsB);
    // The handle polars of the keys blended, kept across cache drops.
    HandlePolarMemo m_handlePolars;
    // What a figure's stamp meshes were stamped with before a move step.
    struct StampLayoutSource {
        QPointF location;
        std::uint64_t figureHash = 0;
        // Drawing strokes' stamps by segment id.
        std::map<int, std::uint64_t> strokeHashes;
    };
    // By (layer index, figure id); each is taken by the shift it was noted for.
    std::map<std::pair<int, int>, StampLayoutSource> m_stampLayoutSources;

public:
    QPointF getSegmentEndPoint(int frame, int figureId, int segmentId) const;
    int getSegmentIndex(int frame, int figureId, int segmentId) const;
    int getSegmentType(int frame, int figureId, int segmentId) const;
    int getMaxKeyCount() const;

    // The key owning the frame and the offset into its span; while recording
    // past the layer's end, its last key. False outside the layer.
    bool findKeyForFrameLive(int layerIndex, int frame, int& key, int& offset, bool& extra) const;
    // Stamp meshes, each built once per content: null when the brush is no
    // stamp brush (or the segment or stroke is missing), else a mesh the canvas
    // draws when it has dabs. The mesh stays valid until its entry is erased
    // or built again.

    // The dabs of one drawing stroke; hash names the drawing as the canvas sees it.
    const InkStrokeMesh* strokeStampMesh(int frame, int layerIndex, int figureId, int segmentId,
                                         int strokeIndex, const Figure& figure,
                                         const QColor& colour, std::uint64_t hash);
    // The dabs of the figure brush along one plain limb, in the given colour.
    const InkStrokeMesh* limbStampMesh(int frame, int layerIndex, int figureId, int segmentId,
                                       const Figure& figure, const Segment& segment,
                                       const QColor& colour, std::uint64_t hash);
    // The dabs of the figure's drawing, or of the figure brush along all its
    // plain limbs, in one colour.
    const InkStrokeMesh* figureStampMesh(int frame, int layerIndex, int figureId,
                                         const Figure& figure, const QColor& colour);
    // Stores the mesh of the stroke just committed (the target segment's first
    // or last stroke, when it carries that id), built from the live points as
    // the preview built it, so that the next repaint finds it. Frame -1 is the
    // playhead, seed id -1 the figure id.
    void seedCommittedStrokeMesh(const std::vector<QPointF>& points,
                                 const std::vector<double>& pressures, double thickness,
                                 double widthScale, int seedId, int frame, bool atFront,
                                 const QString& strokeId);
    // A stamp-brushed figure without drawing strokes whose limbs need their
    // own meshes, because some plain limb takes its own colour.
    bool stampLimbsUseSegmentColour(const Figure& figure) const;
};
