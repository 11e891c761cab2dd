#pragma once

#include "assets/EmbeddedAssets.h"
#include "assets/FillTextureLibrary.h"
#include "assets/ProjectAssets.h"
#include "assets/UserStampStore.h"
#include "assets/UserTileTextureStore.h"
#include "brushes/BrushLibrary.h"
#include "brushes/BrushPanelServices.h"
#include "brushes/StrokeBrushSettingsXml.h"
#include "core/ClipEditContext.h"
#include "core/OptionalWarning.h"
#include "core/TimelineRowSelection.h"
#include "core/ToolColorSlot.h"
#include "core/canvasedit/CachedInkMesh.h"
#include "core/canvasedit/DrawingStrokeEditAnchor.h"
#include "core/canvasedit/InkPlacementCapture.h"
#include "core/canvasedit/MultiStrokeBuildSession.h"
#include "core/canvasedit/TransformBox.h"
#include "core/clips/Character.h"
#include "core/frames/ClipPreview.h"
#include "core/frames/FrameDialogs.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/LayerKeysSnapshot.h"
#include "core/frames/SceneState.h"
#include "core/motion/MotionBinding.h"
#include "model/StrokeSample.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"
#include "model/SwatchLink.h"
#include "physics/LivePhysicsBodyState.h"
#include "physics/LivePhysicsPreview.h"
#include "physics/LivePhysicsSession.h"
#include "physics/PhysicsExplosion.h"
#include "strokes/InkMesh.h"
#include "physics/SegmentDynamicsState.h"
#include "rig/RigOverlay.h"
#include "physics/WindState.h"
#include "project/ProjectPrompt.h"
#include "strokes/StringStabilizer.h"
#include "strokes/StrokeEditTarget.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class AdvancedTimeline;
class FrameViewer;
class IKTool;
class Library;
class DirectorWindow;
class Properties;
class SettingsStore;
class QAudioOutput;
class QDialog;
class QMenu;
class QMediaPlayer;
class QTimer;
class TSoundOutputDevice;
class TSoundTrack;
class Tool;
class TopBar;
class Utilities;
struct CubicPiece;
struct FittedCubic;
struct LayerFxResolved;
struct StampBatch;
class Viewer;
struct ProjectLoadState;
struct SaveResult;
struct SaveSnapshot;

// Asks for a new scene size, preset with the current one; nothing when the
// user cancels.
using SceneSizeRunner = std::function<std::optional<QSize>(QWidget* parent, QSize current)>;

// The settings prefix of a tool colour slot ("tools/draw/" for any index
// outside 1..6).
QString toolSettingsPrefix(int slot);
// The tools that draw strokes or create segments.
bool isDrawingToolId(int toolId);

// The document controller: the one object that owns the scene being edited
// and through which every panel, tool and command changes it. Its operations
// live with the subsystems that use them; this header holds the state they
// share. Panels are pointed to, never owned, and any of them may be missing.
// It serves the stroke brush panel as its BrushPanelServices.
class Director : public QObject, public BrushPanelServices {
    Q_OBJECT

public:
    static Director* instance();
    ~Director() override;
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // ---- Construction-time services -------------------------------------------------------

    // Empties the clip lookup cache; called after every change of the clip list.
    void clearGroupCache();
    // Removes the files of the program's own cache folder (never anything else).
    void clearCacheFolder();
    // Keeps the newest autosave backups and removes older ones.
    void pruneBackups();
    void resetProjectPalette();
    // A frame rate from the settings or a file; anything below 1 becomes the
    // fallback of 12, so no time computation divides by zero.
    static int validFrameRate(int rate) { return rate >= 1 ? rate : 12; }
    // Runs every optional warning; a null runner restores the real box.
    void setWarningRunner(OptionalWarningRunner runner);

    // ---- Refresh services ------------------------------------------------------------------

    void markModified() override;
    void updateViewer(bool interactive);
    void updateThumbnail(int frame);
    void updateTopBar();
    void setPlayheadFrame(int frame, bool settled, bool stepping);
    void showPlaybackFrame(int frame);
    void validateSelection();
    static bool viewerBusy();
    void warnBoneToolSegment();
    void warnMorphTopologyBlocked();
    void warnTweenActionBlocked();
    void updateFrameText();
    // The epilogue of an edit of one key, after the undo entry and the change:
    // caches (when rendered frames changed), modified mark, thumbnail, onion
    // skins, canvas and panels, in that order.
    void refreshAfterEdit(int changedKey, bool renderedFramesChanged = true);
    // While a value is dragged: only the modified mark and a fast canvas update.
    void refreshWhileDragging();
    // The union outline of a filled figure of a frame.
    void buildFigureUnionPath(Frame& frame, int layerIndex, int figureId);
    // Rebuilds a figure of a frame after an edit, and the figures attached to it.
    void buildFigure(Frame& frame, int layerIndex, int figureId, bool belowSelection = false);

    // ---- Display and onion-skin settings -----------------------------------------------------

    // Reads every setting the Director keeps, once, when bound to the main window.
    void loadSettings();
    void setNextOnionCount(int count);
    void setPrevOnionCount(int count);
    void setOnionCountsLinked(bool linked);
    void setOnionNextTint(const QColor& color);
    void setOnionPrevTint(const QColor& color);
    void setOnionOpacity(bool previous, int slot, float value);
    void setOnionOpacityLinked(bool linked);
    void setOnionSkinColorMode(int mode);
    void setOnionSkinSourceMode(int mode);
    void setOnionSlotEnabled(bool previous, int slot, bool shown);
    // 0 (false) for a slot outside 1..5.
    float getOnionOpacity(bool previous, int slot) const;
    bool isOnionSlotEnabled(bool previous, int slot) const;
    void showClipEditSceneContext(bool shown);
    void setClipEditSceneContextOpacity(int percent);
    // The frame of the key `steps` keys before or after the key owning the
    // frame in the layer; -1 when there is none.
    int getOnionKeyFrame(int frame, int steps, bool previous, int layerIndex) const;

    // ---- Playback --------------------------------------------------------------------------

    void applyPlayheadFrame(int key, int offset, bool settled, bool stepping);
    void setLiveViewHold(bool hold);
    // Times the live-dynamics tick from the frame rate; stopped while playing.
    void syncLiveDynamicsTimer();
    // The playback device; tests put a stand-in here.
    void setSoundOutput(std::unique_ptr<TSoundOutputDevice> device);
    TSoundOutputDevice* soundOutputDevice() const { return m_soundOutput.get(); }

    // ---- New scene and scene reset -----------------------------------------------------------

    // Back to an empty scene of the given size, with an empty undo history.
    void resetScene(int width, int height);
    // The first half of a reset: empties the scene's content and state; false
    // (nothing done) while playing.
    bool clearSceneState(int width, int height);
    // The second half: the workspace, sound caches and panels follow the scene.
    void refreshAfterSceneChange();
    // Empties frame 0 of a layer (the current one for a negative index).
    void clearLayer(int layerIndex);
    void clearDrawingStrokeEditTarget();
    void clearInkPlacementSources();
    int defaultInterpolation() const;
    GradientData defaultCanvasBackground() const;
    // Runs the scene-size dialog; a null runner restores the real dialog.
    void setSceneSizeRunner(SceneSizeRunner runner);

    // ---- Drawing-tool settings ---------------------------------------------------------------

    static int toolColorSlotIndex(int toolId);
    // Slot 0 for an index outside 1..6.
    const ToolColorSlot& toolColorSlot(int index) const;
    ToolColorSlot& toolColorSlot(int index);
    const ToolColorSlot& activeToolColorSlot() const;
    void loadToolSlots();
    void loadToolColorSlot(const SettingsStore* store, int slot, ToolColorSlot& target,
                           const ToolColorSlot& fallback);
    void loadToolDrawingSettings(const SettingsStore* store, int slot, ToolColorSlot& target,
                                 const ToolColorSlot& fallback);
    // Writes a slot's keys and syncs the settings file once.
    void persistToolSettings(int slot, bool includeDrawingSettings);
    double getToolThickness() const;
    QColor getToolColor() const;
    FillPaintData getToolFillPaint() const;
    double getToolPrecision() const;
    int getToolStabilization() const;
    bool getToolPressureEnabled() const;
    void setStabilizationType(int type);
    void setTopBar(TopBar* bar);
    void updateBrowseFolder(const QString& folder);
    void updateExportFolder(const QString& folder);
    void updateSaveFolder(const QString& folder);
    void applyPickedColor(const QColor& color);
    // The stroke-brush presets (setStrokeBrushPreset, clearStrokeBrushPreset,
    // strokeBrushForId) and the saves of the brush library and user stamps
    // come with BrushPanelServices, over the members below.
    ProjectBrushPresets* projectBrushPresets() override { return &strokeBrushPresets; }
    BrushLibrary* brushLibrary() override { return &strokeBrushLibrary; }
    UserStampStore* userStampStore() override { return &userStamps; }
    // The canvas drops its images of a brush that changed or went away.
    void invalidateBrushTexture(int brushIndex) override;
    void clearStampCache() override;
    QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings& settings,
                                           const QColor& colour, const QSize& size) override;

    // ---- Tool switching and the selected drawing stroke --------------------------------------

    void setActiveTool(int tool);
    bool cancelStrokeBuild();
    // The id of the selected drawing stroke and its segment (-1 when none).
    QString activeDrawingStrokeId(int* segmentId = nullptr) const;
    // Selects again the stroke with that id after its frame was replaced.
    void restoreActiveDrawingStroke(int segmentId, const QString& strokeId);
    int multiStrokeTargetSegment() const;
    bool tryDeleteMotionPathSelection();
    // Exactly one figure selected, with a selected segment on the current key
    // that carries an image or a clip or is a skin bone of one that does.
    bool hasBoneToolTarget() const;
    // Control, alt and shift, as held now.
    static std::array<bool, 3> currentModifiers();

    // ---- Tool registry ---------------------------------------------------------------------

    // The registry object of a tool id; null for ids without one.
    Tool* toolObject(int toolId) const;
    // Deactivates the current tool object and activates the one of the id.
    void switchToolObject(int toolId);

    // ---- Queries, renders and small services -------------------------------------------------

    QPointF getSegmentEndPoint(int frame, int figureId, int segmentId) const;
    int getSegmentIndex(int frame, int figureId, int segmentId) const;
    int getSegmentType(int frame, int figureId, int segmentId) const;
    QRectF getSceneRect() const;
    QString getProjectPath() const { return projectPath; }
    int getMaxKeyCount() const;
    int getGroupIndex(int clipId) const;
    // The figures of a clip's frame (clamped into the clip) with its morph
    // links set by the weights; empty when the clip is missing or has no frames.
    Frame getGroupFrameAt(int clipId, int clipFrame, const QMap<QString, double>& weights) const;
    bool getLayerVisible(int layerIndex) const;
    int nextWindKeyAfter(int frame) const;
    std::vector<int> resolveCoMoveGroup(const Figure& figure, int segmentId, bool none) const;
    bool segmentIsSoleRoot(const Figure& figure, int segmentId) const;
    int seekClipChangeFrame(int frame, int layerIndex, int figureId, int clipId,
                            bool secondValue) const;
    bool resolveSimWindow(int& start, int& end) const;
    const std::vector<DrawingStroke>* capturedInkStrokes(int figureId, int segmentId) const;
    const std::pair<QPointF, QPointF>* capturedInkAnchors(int figureId, int segmentId) const;
    const QPointF* capturedInkOrigin(int figureId, int segmentId) const;
    const std::uint64_t* capturedInkPlacement(int figureId, int segmentId) const;
    QPixmap renderFiguresToPixmap(Frame frame, const QRectF& rect, double scale);
    QPixmap renderFrameThumbnail(int frame);
    void syncEditedClipToGroup(bool refit);
    void updateHasMarkers();
    static void clearSegmentDrawingStrokes(Segment& segment);
    void refreshFirstThumbnail();
    void setLibrary(Library* panel);
    static QPointF mapOffsetToSegmentFrame(const QPointF& a, const QPointF& b, const QPointF& r,
                                           const QPointF& offset);
    bool saveUserTileTextures();
    bool saveFillTextureLibrary();
    // Renders the thumbnail of a frame on the next turn of the event loop.
    void requestThumbnail(int frame);

    // ---- Frames and keys -------------------------------------------------------------------

    void setMainWindow(DirectorWindow* window);
    // The window's settings store; null without a window.
    SettingsStore* settingsStore() const;
    bool isValidLayer(int layerIndex) const {
        return layerIndex >= 0 && layerIndex < int(layers.size());
    }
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
    int getCurrentLayerLength() const { return getTotalFramesInLayer(currentLayer); }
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
    std::vector<Figure> getFiguresAt(int totalFrame, int layerIndex);
    int getFigureCountAt(int totalFrame, int layerIndex) const;
    bool isLiveDynamicsFrame(int totalFrame) const;
    void refreshDynamicFigures(Frame& frame, int layerIndex);
    // Two frames blended figure by figure; the result carries figures only.
    Frame blendFrames(const Frame& a, const Frame& b, double progress, int layerIndex,
                      bool baking);
    // Empty when the layer or either key is missing.
    Frame blendKeys(int keyA, int keyB, double progress, int layerIndex, bool baking);
    // A tweened frame of a layer held outside the scene's layers (a clip's).
    Frame resolveLayerFrame(const Layer& layer, int frame);
    // t clamped to [0, 1].
    Figure blendFigures(const Figure& a, const Figure& b, double t);
    Figure interpolateFigure(const Figure& a, const Figure& b, double t, bool baking);
    // Adds to the target the skin bones the source has; true when any was added.
    bool reconcileSkinBones(Figure& target, const Figure& source);

    void storeInBetween(int totalFrame, int layerIndex, const Frame& frame);
    void dropFrameCacheEntry(int totalFrame, int layerIndex);
    void invalidateCaches();
    void invalidateFrameCaches(int totalFrame);
    void invalidateFramesCaches(const std::vector<int>& frames);
    void invalidateCachedShapes(int layerIndex, int figureId);
    void invalidateCachedPixmaps(int layerIndex, int figureId);
    void invalidateMeshCache(int layerIndex, int figureId);
    void invalidateCachedStrokes(int layerIndex, int figureId);
    // Drops the live stroke preview's content lookups of a figure.
    void eraseStrokeLookupEntries(int layerIndex, int figureId);
    // Moves the cached meshes of a dragged figure; true when a vertex moved.
    bool offsetCachedMeshes(int layerIndex, int figureId, QPointF delta);
    void offsetCachedInkMeshes(int figureId, const QPointF& delta, Figure* figure);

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

    // ---- Scene-level keys: camera, background, scene effects and wind --------------------------

    // The camera at a frame (a key index of the current layer unless absolute).
    QPointF getCameraOffsetAt(int frame, bool isAbsolute) const;
    double getCameraRotationAt(int frame, bool isAbsolute) const;
    double getCameraScaleAt(int frame, bool isAbsolute) const;
    bool hasCameraKeyAt(int frameOrIndex) const;
    // The key at the frame; a new one continues the camera and tween in force there.
    CameraKey& ensureCameraKey(int frame);
    // One undo step each at the playhead; rotation in [-180, 180], scale in [1, 360].
    void setCameraOffset(QPointF offset);
    void setCameraRotation(double rotation);
    void setCameraScale(double scale);
    void resetCameraKey();
    void setCameraTweenType(int preset);
    // The key at the frame; a new one freezes the look there and holds it.
    BackgroundKey& ensureBackgroundKey(int frame);
    std::vector<int> backgroundTargetFrames() const;
    void clearBackground();
    void updateBackgroundThumbnails(int frame);
    void setBackgroundTweenType(int preset);
    void setSceneFxTweenType(int preset);
    void setWindTweenType(int preset);
    void setLayerFxKeyTweenType(int preset);
    // The preset into the scene-level or effect key the timeline selection addresses.
    void setPropTweenType(int type);
    void emitPropTweenState();
    // The selected cell's frame for scene, layer-effect, effect-clip and wind
    // cells that have one; else the playhead.
    int timelineSelectionFrame() const;
    int figureCountAt(int frame, int layerIndex) const;

    // ---- Timeline cell selection ---------------------------------------------------------------

    // Moves the playhead for a cell selection; leaves the selection record alone.
    void goToTimelineFrame(int frame);
    bool selectClipChangeKey(int layerIndex, int frame);
    void selectPropKeyCell(int rowType, int frame);
    bool selectPropSpanCell(int rowType, int frame);
    void selectFxRowKey(int frame);
    void selectWindKey(int frame);
    void selectLayerFxKey(int layerIndex, int frame);
    bool selectLayerFxSpan(int layerIndex, int frame);
    void stepWindKey(int direction);
    bool findSceneRowSpan(int rowType, int frame, int& spanKey) const;
    bool findLayerFxSpan(int layerIndex, int frame, int& spanKey, int& tweenType) const;
    void setSelectedEmitter(int emitterId);
    // The emitter ids of the particle and light effects of a scene-effect key.
    std::vector<int> emittersOwnedByFxKeyframe(int frame) const;
    // Effect-clip property rows: a key or the span a click falls inside.
    void selectFxClipCell(int fxClipId, int layerIndex, int emitterId, const QString& propertyName,
                          int frame, int effectKind, int effectIndex);
    bool selectFxClipSpan(int fxClipId, int layerIndex, int emitterId, const QString& propertyName,
                          int frame, int effectKind, int effectIndex);
    // The clip by id in the scene's (layer < 0) or the layer's clips, else,
    // for an effect-clip cell, by the selection's kind and index.
    FxClip* findSelectedFxClip(int clipId, int layer);
    const FxClip* findSelectedFxClip(int clipId, int layer) const;
    bool findFxTweenSpan(int clipId, int layer, const QString& name, int frame, int& key,
                         int& tweenType, int kind, int index) const;
    // The figure of a figure's effect clip becomes the selection.
    void selectFxClipFigure(int clipId, int layer);
    void emitFxPropertyTweenState();
    void setFxPropertyTweenType(int preset);
    // The end of a drag of the advanced timeline's scrub bar.
    void finishScrub();
    // Selects a sound clip's cell and moves the playhead to its start.
    void selectSoundClip(int clipId);

    // ---- Dragging keys -------------------------------------------------------------------------

    void moveSelectedKeys(int targetFrame);
    void duplicateSelectedKeys(int targetFrame);
    void rippleRetimeKey(int targetFrame);
    int rippleRetimeMinimum(int frame) const;
    void nudgeSelectedKeys(int step);
    void rippleNudgeKey(int step);
    // The key selection, not the canvas selection, takes the left and right
    // nudges: not playing, and keys are selected while no figure or segment is.
    bool keysTakeNudges() const;
    bool moveClipChangeKey(int layerIndex, int fromFrame, int toFrame);
    void deleteClipChangeKey(int layerIndex, int frame);
    void moveLayer(int fromIndex, int toIndex);
    void moveSceneRowKey(int rowType, int fromFrame, int toFrame);
    void moveWindKey(int fromFrame, int toFrame);
    void moveLayerFxKey(int layerIndex, int fromFrame, int toFrame);
    void moveCameraKeyBetweenCells(int fromCell, int toCell);

    // ---- Layers --------------------------------------------------------------------------------

    void addContentLayer();
    void deleteContentLayer(int layerIndex);
    void duplicateContentLayer(int layerIndex);
    // False when the layer is not valid or hidden (the user is told).
    bool switchToLayer(int layerIndex);
    void toggleLayerVisibility(int layerIndex);
    void showCamera(bool on);
    void showBackground(bool on);
    void showFx(bool on);
    // Sets a layer's visibility and the current layer as undo and redo restore them.
    void restoreLayerVisibility(int layerIndex, bool visible, int current);

    // ---- Clip-change keys ----------------------------------------------------------------------

    // What a clip segment shows: its clip frame or image index at the
    // playhead (-1 for none), its look offset and morph weights at a frame.
    int effectiveClipFrame(int layerIndex, int figureId, int segmentId, bool imageIndex) const;
    QPointF getLookOffsetAt(int frame, int layerIndex, int figureId, int segmentId) const;
    QMap<QString, double> getMorphWeightsAt(int frame, int layerIndex, int figureId,
                                            int segmentId) const;
    // The first layer that carries weights for the segment, else its own weights.
    QMap<QString, double> getSegmentMorphWeights(int frame, const Figure& figure,
                                                 const Segment& segment) const;
    // Set at the playhead: on a key in place, between keys in a new
    // clip-only-change key; one undo step each.
    void setLookOffset(int layerIndex, int figureId, int segmentId, QPointF offset);
    void setMorphWeight(int layerIndex, int figureId, int segmentId, const QString& name,
                        double weight);
    void setSegmentClipFrame(int layerIndex, int figureId, int segmentId, int value,
                             bool imageIndex);
    // A look offset shown while the user drags; setLookOffset ends it.
    void previewLookOffset(int layerIndex, int figureId, int segmentId, QPointF offset);
    // One step through the clip frames or images, -1 (none) included.
    void stepClipFrame(int figureId, int segmentId, int direction);
    // The Morphs panel's weights shown while a slider is dragged.
    void previewMorphWeight(int layerIndex, int figureId, int segmentId, const QString& name,
                            double weight);
    // The current key of the current layer while a clip or a character part
    // is edited; null otherwise.
    Frame* morphSessionFrame();
    // What the live motion drive holds for a segment at the playhead of the
    // current layer; null while it is not running or holds nothing.
    const QPointF* liveLookOffset(int layerIndex, int frame, int figureId, int segmentId) const;
    const QMap<QString, double>* liveMorphWeights(int layerIndex, int frame, int figureId,
                                                  int segmentId) const;

    // ---- Markers -------------------------------------------------------------------------------

    QColor markerColorAt(int frame) const;
    QColor markerColorAtIndex(int index) const;
    bool hasMarkerAtIndex(int index) const;
    std::vector<int> markerTargetFrames() const;
    void focusFrame(int frame, bool selectKey);

    // ---- Playhead and key selection ------------------------------------------------------------

    void syncCurrentKeyFromPlayhead();
    // Moves to a key index of the current layer; a selection of two keys or
    // more survives.
    void setFrame(int index, bool deferOnionSkins);
    void setFrameSelection(const std::vector<int>& keys, bool refresh);
    void selectFrameAtIndex(int index, bool extend);
    void selectIndexRange(int from, int to);
    void dragSelectIndexRange(int anchorIndex, int index);
    // The playhead without the move side effects; also while playing.
    void placePlayheadAt(int totalFrame);
    void setPlayRange(int start, int end);
    void setSelectionMode(int mode);
    QPixmap thumbnailAtIndex(int index) const;
    QString soundLabelAtIndex(int index) const;
    bool hasCameraTweenAt(int frameOrIndex) const;
    // The commands run in the advanced timeline when it is shown and exists.
    bool advancedTimelineActive() const;
    // Before a timeline's frame menu: makes the layer (the current one for a
    // bad index) current, moves the playhead to the frame and selects the key
    // there, keeping a larger selection that holds it; false (no menu) while
    // playing. `onKey` tells whether the frame is a key of the layer.
    bool prepareFrameContextMenu(int frame, int layerIndex, bool* onKey);

    // ---- Scene-level state at a frame ------------------------------------------------------------

    ResolvedSceneState getResolvedSceneState(int frame) const;
    WindState windAt(int frame) const;
    QString soundPathAt(int frameOrIndex) const;
    std::vector<int> soundClipsAtFrame(int frame) const;
    const SoundClip* soundClipById(int clipId) const;
    // Removes the sound clip as one undo step; nothing for an unknown id.
    void deleteSoundClip(int clipId);

    // ---- Project files ---------------------------------------------------------------------

    // Saves to the project path, asking for one when the project has none,
    // and waits for the result: true only when the file was written. During
    // playback only remembers the request and returns false.
    bool save();
    // Always asks for the path first; a cancelled dialog saves nothing.
    bool saveAs();
    // Takes the snapshot on this thread and writes it on the save thread;
    // `userSave` saves report their result, autosaves never.
    void startSave(const QString& path, bool preview, bool userSave);
    // Fills the snapshot from copies of the scene; never closes an edit in
    // progress (clip, character part or morph session).
    void prepareSaveSnapshot(SaveSnapshot& snapshot, const std::vector<Layer>& sourceLayers,
                             bool preview, const QString& path, bool prune,
                             const QList<QImage>* previewImages = nullptr);
    // Up to ten pictures spread evenly over the scene, rendering frames
    // without a thumbnail.
    QList<QImage> buildPreviewReel(const std::map<int, QImage>& thumbnails);
    // The frames of the preview reel of a scene of that many frames.
    static std::vector<int> previewReelFrames(int totalFrames);
    // Writes synchronously: a container for ".vxproj" and ".vxlib", the
    // plain body otherwise. Reports through its result only.
    bool saveToFile(const std::vector<Layer>& sourceLayers, bool preview, const QString& path,
                    bool prune, const QList<QImage>* previewImages = nullptr);
    // The result of a save, on this thread.
    void onSaveFinished(SaveResult& result);
    // Runs the event loop until the awaited user save has reported, then
    // returns whether it wrote the file; at once when none is awaited.
    bool waitForSave();
    // A user save is waiting for its result: saving, opening, a new scene
    // and closing are refused meanwhile.
    bool saveInProgress() const { return userSaveGeneration != 0; }
    // The top-level layers: those kept aside while a clip or character is edited.
    const std::vector<Layer>& topLevelLayers() const;
    // Opens a project, asking for the file when the path is empty; true when
    // it was opened. A failed open says why and changes nothing.
    bool openProject(const QString& path = QString());
    // Moves a successfully read project into place.
    void applyLoadedProject(ProjectLoadState& state);
    void addRecentFile(const QString& path);
    void loadRecentFiles();
    void saveRecentFiles() const;
    // The bytes of a sound kept in the project: from memory, else from the
    // project file on disk; empty when neither has them.
    QByteArray soundAssetBytes(const QString& key) const;
    // Runs every prompt of saving and opening; a null runner restores the real dialogs.
    void setProjectPromptRunner(ProjectPromptRunner runner);
    ProjectPromptAnswer runProjectPrompt(const ProjectPrompt& prompt);
    // The in-use subsets of the image groups, images and clips: what the
    // top-level and current layers, the clips (as given, with edits in
    // progress), characters, the edited clips and the background keys refer to.
    std::vector<ImageGroup> imageGroupsInUse(const std::vector<Group>& clips) const;
    std::vector<Image> imagesInUse(const std::vector<ImageGroup>& groupsInUse) const;
    std::vector<Group> clipsInUse(const std::vector<Group>& clips) const;
    // The default name of a character part showing the clip.
    QString defaultPartName(const Group& clip) const;

    // ---- Services of the other subsystems --------------------------------------------------

    void updateProperties();
    int selectedSegmentId() const;
    // Whether the key holds every selected figure, and the first of them the
    // selected segment; false without a key.
    bool selectionFitsKey(const Frame* key) const;
    bool canRipOffSelectedSegment() const;
    // Tears the selected segment off into a new, selected figure; the grab
    // offset follows the point when kept. False when nothing was torn off.
    bool ripOffSegment(const QPointF& grabPoint, bool keepGrabOffset);
    std::vector<int> rigTargetFrames() const;
    void deleteLastFillPoint(bool fromUndo);
    void addPolyfill();
    GradientData selectedPolyfillColor() const;
    void clearDrawingStrokeEditAnchor();
    void updateDrawingStrokeEditAnchor(bool keepHandles);
    bool endMultiStrokeBuildSession();
    void deselectTimelineRow();
    bool unlinkSelectedSegment();
    void setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd);
    void setCharacterPartOffset(int partIndex, QPointF offset);
    void enterCharacterWorkspace();
    // True, after telling the user, when the active character part is locked.
    bool activeCharacterPartLocked();
    bool currentKeyHasMorphs() const;
    void commitMorphSession();
    void refreshMorphSession();
    void applyMorphRename(const QString& oldName, const QString& newName);
    void revertMorphRename(const QString& oldName, const QString& newName);
    void applyPendingMorphRenames();
    void invalidateLivePhysicsCache();
    bool livePhysicsFrameChanged(int frame);
    void stopLiveDynamics();
    void resetLiveDynamics();
    void stopLiveMotionDrive();
    void scrubFrameSound(int frame);
    void invalidateSoundCache();
    bool sceneSoundtrackStale() const { return soundtrackStale; }
    void rebuildSceneSoundtrack();
    // Stop-motion steps of one frame; true when the stop-motion workspace took them.
    bool stopMotionStepForward();
    bool stopMotionStepBack();
    // Live motion performance.
    bool isRecordingPastLayerEnd(int layerIndex, int frame) const;
    void applyLivePerformance(Frame& frame, int frameNumber, int layerIndex);
    bool isLivePerformanceActive() const;
    bool isLiveDrivenFigure(int figureId) const;
    // Live physics over its window of frames.
    bool isInLivePhysicsWindow(int frame) const;
    bool livePhysicsFrame(int frame, int layerIndex, Frame& out);
    LivePhysicsBodyState livePhysicsBodyState(int frame, int layerIndex, const Figure& figure);
    // Advances the segment dynamics of the layer to the frame and writes their
    // angles into it; true when it changed the frame.
    bool applySegmentDynamics(Frame& frame, int frameNumber, int layerIndex, int rate);
    // The canvas's floating buttons: the add-strokes session on the selected
    // drawing segment, and live dynamics.
    bool canBeginMultiStrokeBuildSession() const;
    bool beginMultiStrokeBuildSession();
    bool setLiveDynamics(bool on);
    // The layer's effect stack and opacity in force at a frame.
    // Before a frame is rendered away from the canvas: the captured images a
    // stop-motion layer needs at the frame, and the images of linked image
    // sequences, are brought into the project's images.
    void prepareStopMotionFrame(int frame);
    void loadSequenceFrameImages(int frame);
    LayerFxResolved getResolvedLayerFxState(const Layer& layer, int layerIndex, int frame) const;
    bool isMotionRecording() const { return motionRecording; }
    // The key owning the frame and the offset into its span; while recording
    // past the layer's end, its last key. False outside the layer.
    bool findKeyForFrameLive(int layerIndex, int frame, int& key, int& offset, bool& extra) const;
    // True for 1500 ms after the home position of a motion binding was set.
    bool homeSetRecently() const;
    // The dabs of one stamp stroke of a drawing segment, kept while the key
    // stays the same; null when the stroke has no samples.
    std::shared_ptr<const StampBatch> strokeStampLayout(int frame, int layerIndex, int figureId,
                                                        int segmentId, int strokeIndex,
                                                        const Figure& figure, const QColor& colour,
                                                        std::uint64_t key);
    // The dabs of the figure brush along one plain limb, in the given colour;
    // kept while the limb's samples and the key stay the same. Null when the
    // segment is not a plain limb of the figure.
    std::shared_ptr<const StampBatch> limbStampLayout(int frame, int layerIndex, int figureId,
                                                      int segmentId, const Figure& figure,
                                                      const Segment& segment, const QColor& colour,
                                                      std::uint64_t key);
    // The dabs of the figure brush along all its plain limbs, in one colour.
    std::shared_ptr<const StampBatch> figureStampLayout(int frame, int layerIndex, int figureId,
                                                        const Figure& figure, const QColor& colour);
    // A stamp-brushed figure without drawing strokes whose limbs need their
    // own layouts, because some plain limb takes its own colour.
    bool figureNeedsLimbStamps(const Figure& figure) const;
    // The batch kept under the key, or a new one of dabs along the chains.
    std::shared_ptr<const StampBatch> cachedStampLayout(std::uint64_t layoutKey,
                                                        const std::vector<SampleChain>& chains,
                                                        const StrokeBrushSettings& brush,
                                                        const QColor& colour, int figureId);
    // Fills a batch with the dab anchors along the chains and the brush's style.
    void buildStampAnchors(StampBatch& context, const std::vector<SampleChain>& chains,
                           const StrokeBrushSettings& brush, const QColor& colour,
                           int figureId) const;
    void updateCaptureImageCache();
    void invalidateCaptureImages();
    void refreshLinkedImageCache();
    void markLinkedImagesDirty();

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
    // Adds a figure to a key of the current layer (the current key for -1)
    // and returns its id; -1 and nothing added for an empty figure or a
    // missing key. keepId keeps the id unless a key of any layer at that
    // frame holds it; replace overwrites the figure of that id.
    int addFigure(Figure figure, bool keepId, int frame, bool undo, bool atFront, bool replace,
                  bool noViewerUpdate, int index);
    // The image pasted at a position of the current key; refused with a
    // message above the size limit.
    void pasteImage(const QImage& image, QPointF position);
    static constexpr int maxPastedImageSide = 16384;

    // ---- Canvas input: the least forms the canvas drives -------------------------------------
    // Left gestures of the tools that are not brush tools: the tool object
    // when it takes them, else figure selection.
    bool canvasPress(QPointF point, bool ctrlOnly, bool altOnly, bool shiftOnly, bool ctrlShift,
                     bool ctrlAlt, bool altShift, bool ctrlAltShift, bool, bool doubleClick);
    void canvasDrag(QPointF point, bool shiftOnly, bool ctrlOnly, bool altShift,
                    bool ctrlAltShift, bool);
    void canvasRelease(QPointF point, bool ctrlOnly, bool ctrlAlt, bool ctrlShift, bool);
    void endCanvasGesture();
    // The right drag moves the figure under the press, as one undo step.
    void canvasRightPress(QPointF point);
    void canvasRightDrag(QPointF point, bool shiftOnly);
    void canvasRightRelease(QPointF point);
    void showCanvasContextMenu(QPointF scenePoint, QPointF screenPoint);
    // Runs the canvas context menu at a screen point; tests replace it.
    using CanvasMenuRunner = std::function<void(QMenu&, QPoint)>;
    void setCanvasMenuRunner(CanvasMenuRunner runner);
    // Ctrl lasso: the enclosed figures become the selection; Shift lasso adds them.
    void lassoSelect(const std::vector<QPointF>& points, bool shiftLasso);
    // The figures whose origin lies inside the rubber band become the selection.
    void rubberBandSelect(const QRectF& band);
    // The silent form of activeCharacterPartLocked.
    bool isActiveCharacterPartLocked() const;

    // ---- What the canvas overlays show -----------------------------------------------------
    // The transform box's four corners, and its nine handles (corners, side
    // middles from the top, rotation knob); empty while the box is off.
    std::vector<QPointF> transformBoxCorners() const;
    std::vector<QPointF> transformBoxHandles() const;
    // The active character; null when none.
    const Character* activeCharacter() const;
    // A part's handle start and end in scene units; false when missing.
    bool characterPartHandles(int partIndex, QPointF& start, QPointF& end) const;
    std::vector<CharacterPartLink> characterPartLinks() const;
    std::vector<int> characterPartParents() const;
    // The bone tool's overlays of its target.
    RigBrushOverlay rigBrushOverlay() const;
    std::vector<RigOverlayBone> rigOverlayBones() const;
    std::vector<CurvedChainOverlay> curvedChainOverlay() const;
    RigDragPreview rigDragPreview() const;
    // Refuses brush strokes (with a message) where they cannot go.
    bool canBeginStroke(int tool, bool ctrlOnly);
    void startDrawingStroke();
    void eraseAt(QPointF point, double pressure);
    // Erases a circle at the first point and sweeps from each point to the
    // next, as one refresh.
    void eraseAlongPoints(Frame& key, const std::vector<QPointF>& points,
                          const std::vector<double>& pressures);
    void eraseAlongLine(QPointF start, QPointF end, double pressure);
    void finishErase(QPointF point, double pressure);
    void beginSculpt();
    void sculptDrawingStrokes(QPointF point, double pressure);
    void finishSculpt();
    void pickStrokeTarget(QPointF point);
    // The nearest point of a drawing stroke of the shown key within the radius.
    bool findDrawingStrokeAt(QPointF point, double squaredRadius, QPointF* found);
    void pickDrawingStrokeForEdit(QPointF point);
    void addStrokesToFigureAt(QPointF point);
    // Finished brush strokes: each adds one figure (or one stroke to the
    // figure being built) as one undo step.
    void addBlobStroke(const std::vector<QPointF>& points, const std::vector<double>& pressures);
    void addPolylineStroke(const std::vector<QPointF>& points, const std::vector<double>& pressures,
                           const QString& strokeId, int figureId, int frame, bool closed);
    void addCubicStroke(const std::vector<FittedCubic>& cubics,
                        const std::vector<double>& pressures,
                        const std::vector<QPointF>& rawPoints,
                        const std::vector<double>& rawPressures, bool closed);
    // The brush size of the current tool in scene units.
    double activeToolSize() const;
    std::pair<double, double> strokeTargetScale() const;
    // A morph session notes that its key changed.
    void recordMorphEdit();
    // Library items cannot be placed yet: says so and returns -1.
    int addFigureFromLibrary(const QString& path, QPointF pos);
    // Image files as image figures at the point, one undo step.
    void addImageFiles(QList<QString> paths, QPointF location, bool separate);
    // The shape tool's outline of a kind fitted into the rectangle, with the
    // current star options.
    std::vector<CubicPiece> buildShapeCubics(int kind, const QRectF& rect) const;
    // The outline width of a shape dragged out to the rectangle.
    double shapeStrokeWidth(const QRectF& rect) const;
    // The part of the nearest drawing stroke within the radius of the point
    // that a width edit there would change, and the stroke point nearest to
    // it; false when no stroke is that close.
    bool widthToolSection(QPointF point, double radius, std::vector<QPointF>& polyline,
                          QPointF& nearest) const;
    // A double-click adds the segment the last press picked in the first
    // selected figure to the segment selection; true when it did.
    bool selectPickedSegment();
    // A double-click on a segment of a selected figure turns that figure back
    // to rotation 0 in every selected key; true when a key changed.
    bool resetPickedSegmentRotation();
    // Reads and clears the one-shot flag that a press set a rig edit target.
    bool takeRigEditTargetSet();
    // The bone tool is current and edits the rig of that segment, or of that figure.
    bool isRigEditTarget(int figureId, int segmentId) const;
    bool isRigTargetFigure(int figureId) const;
    // A left press on a handle of the motion performance overlay; true when taken.
    bool performanceHandlePress(QPointF point);
    // The live-physics diagnostics for a frame, one fact a line.
    QString livePhysicsDebugText(int viewerFrame) const;
    // The edit tool's selection mode from the top bar (2 selects segments only).
    void topBarEditSelectionModeChanged(int index);
    // Line and circle segments take the style of the segment they grow from.
    void topBarSegmentInheritChanged(bool value);
    // Shape outlines grow with the shape's size.
    void topBarShapeRelativeThicknessChanged(bool value);
    // Stop-motion capture services used by key deletion.
    int lastFilledFrameOfLayer(int layerIndex) const;
    void pullBackStopMotionCamera(int cameraAtBefore, int lastFilledDeleted, bool shifted,
                                  int removedBefore, bool pushUndo);

    // ---- Figure, segment and style commands --------------------------------------------------
    // Each changes the selected figures (or their selected segments) in the
    // selected keys of the current layer as one undo step; without a
    // selection they do nothing.
    // Scale of the figures, or thickness of the selected segments: back to
    // 1, or 0.1 more or less. Thickness stays at 0 or above, figure scale at
    // minimumFigureScale or above (or where it already was when below).
    void resetScale(bool ignore = false);
    void scaleUp(bool ignore = false);
    void scaleDown(bool ignore = false);
    static constexpr double minimumFigureScale = 0.1;
    // Line colour alpha, or alpha of every stop of the fill paint, by 10 within 0..255.
    void raiseAlpha(bool ignore = false);
    void lowerAlpha(bool ignore = false);
    void raiseFillAlpha(bool ignore = false);
    void lowerFillAlpha(bool ignore = false);
    // Asks for the colour (or the gradient's end colour) of the selected
    // segment, else of the selected figures, and applies it.
    void pickColor(bool ignore = false);
    void pickGradientColor(bool ignore = false);
    // Runs the colour choice; a null runner restores the real dialog.
    using ColorChoiceRunner =
        std::function<std::optional<QColor>(QWidget* parent, QColor initial, QString title)>;
    void setColorChoiceRunner(ColorChoiceRunner runner);
    // The selected segment's branch (it and its descendants): copied onto
    // the same parent, mirrored, or both.
    void dupAndMirrorBranch(bool ignore = false);
    void mirrorBranch(bool ignore = false);
    void duplicateBranch(bool ignore = false);
    void duplicateSegment(bool ignore = false);
    // Segments of one figure that move together.
    void linkSelectedSegments();
    void unlinkSelectedSegments();
    // The selected segment's content mirrored across or along its axis.
    void flipSegH(bool ignore = false);
    void flipSegV(bool ignore = false);
    // The selected figures mirrored about their location.
    void flipH(bool ignore = false);
    void flipV(bool ignore = false);
    // Every figure of the current key, unless the character part is locked.
    void selectAll(bool ignore = false);
    // Mouth and eye clips on the selected segment.
    void createMouth(bool ignore = false);
    void createEyes(bool ignore = false);
    // The selection as a library item; an empty name takes the next free
    // "Figure %1". False, with a message, when nothing was stored.
    void saveToLibraryCommand(bool ignore = false);
    bool saveToLibrary(const QString& name);
    // Splits the sound clip under the playhead into two clips there.
    void splitAudioAtPlayhead();
    // The index of the first stop-motion layer, adding one when there is none.
    int ensureStopMotionLayer();
    // Leaves the Character workspace; nothing when it is off.
    void leaveCharacterWorkspace();
    // Off stops the camera drive: recording, countdown and live performance.
    void setMotionCameraOn(bool on);

public slots:
    // Shows a message in the main window's status bar for a while.
    void showTransientStatus(QString text, int timeoutMs);
    void firstFrame();
    void lastFrame();
    void prevFrame();
    void nextFrame();
    void prevKeyframe();
    void nextKeyframe();
    void selectAllFrames();
    void selectFramesToBeginning();
    void selectFramesToEnd();
    void addSelectionBackward();
    void addSelectionForward();
    void autosave();
    // Opens the newest backup.
    void recover(bool checked = false);
    void liveDynamicsTick();
    void soundPreviewTick();
    void stopAllSounds();
    void togglePlay();
    void playFifty();
    void shortPlay();
    void stopPlaying();
    void onFpsChanged(int rate);
    void rememberFrameRate(bool remember);
    void toggleRuleOfThirds(bool on);
    void toggleOverlays(bool on);
    void toggleHighQuality(bool on);
    void toggleMiddleDots(bool on);
    void toggleShowDots(bool on);
    void togglePreviousOnionSkin(bool on);
    void toggleNextOnionSkin(bool on);
    void setDotDisplayMode(int mode);
    void setOnionSkinEnabled(bool on);
    void showLivePhysicsDebugOverlay(bool shown);
    void newZelk(bool checked = false);
    void sceneResolution(bool checked = false);
    void cancel(bool checked = false);
    void topBarAttachFigureModeChanged(bool active);
    void topBarJoinFiguresModeChanged(bool active);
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
    void deletePressed(bool ignore = false);
    // Delete without the path overlay and the advanced timeline's frames.
    void rippleDeletePressed(bool ignore = false);
    // Return: leaves a numeric field, or closes a polyfill or a pen path.
    void enterCommand();
    void deleteSelection(bool ignore = false);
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
    // Camera keys from the commands.
    void setCameraFrame(bool ignore = false);
    void clearCameraFrame(bool ignore = false);
    void setCameraTweenNone(bool ignore = false);
    void setCameraTweenLinear(bool ignore = false);
    void setCameraTweenEaseIn(bool ignore = false);
    void setCameraTweenEaseOut(bool ignore = false);
    void setCameraTweenEaseInOut(bool ignore = false);
    // Layers.
    void moveToLayer1(bool ignore = false);
    void moveToLayer2(bool ignore = false);
    void moveToLayer3(bool ignore = false);
    // Markers.
    void setMarkerColor(QColor color);
    void greenMarker(bool ignore = false);
    void redMarker(bool ignore = false);
    void blueMarker(bool ignore = false);
    void yellowMarker(bool ignore = false);
    void cyanMarker(bool ignore = false);
    void magentaMarker(bool ignore = false);
    void grayMarker(bool ignore = false);
    void blackMarker(bool ignore = false);
    void whiteMarker(bool ignore = false);
    void toggleMarker(bool ignore = false);
    void nextMarkerColor(bool ignore = false);
    void nextMarker(bool ignore = false);
    void previousMarker(bool ignore = false);
    void clearAllMarkers(bool ignore = false);
    // Clip-change keys and segments.
    void setClipIndex(int value, bool dragging);
    void ripOffSelectedSegment(bool ignore = false);

public:
    // ---- Canvas commands of the selection ----------------------------------------------------
    // Moves the selection by (dx, dy) in the selected keys: whole attachment
    // trees in figure mode; the selected segment's end in segment mode,
    // turning the segment instead when keepLength holds. No undo step.
    void nudge(double dx, double dy, bool keepLength);
    // Points the selected segment along (dx, dy), its length kept; one undo step.
    void snap(double dx, double dy);
    // Stacking order of the selected figures in the current key.
    void sendBackward(bool ignore = false);
    void bringForward(bool ignore = false);
    void sendBack(bool ignore = false);
    void bringFront(bool ignore = false);
    // The selected free figures of the current key to the scene origin.
    void centerFigure(bool ignore = false);
    // Fill of the selected figures; static and anchor flags of the selected segment.
    void toggleFillCommand(bool ignore = false);
    void toggleStatic(bool ignore = false);
    void toggleAnchor(bool ignore = false);
    // Cap style (0 round, 1 block, 2 square) of the selected figures' segments.
    void setCapStyle(int style);
    void setAllCapsRound();
    void setAllCapsBlock();
    void setAllCapsSquare();
    void changeCurveType(bool ignore = false);
    void changeSegmentType(bool ignore = false);
    void splitSegment(bool ignore = false);
    void makeRubberLimb(bool ignore = false);
    // ---- Clip and character commands ---------------------------------------------------------
    void endEditGroup(bool cancel);
    void editSelectedClip();
    void convertToClip();
    void newBlankClip();
    void addSelectedFigureClipsToCharacter();
    void addActiveCharacterToStage();
    void splitClip();
    void makeClipUnique();
    void frameRangeMovieClip(bool ignore = false);
    void allFrameMovieClip(bool ignore = false);
    void replaceWithClip(bool ignore = false);
    // ---- Image segment commands --------------------------------------------------------------
    void convertSelectionToImage(bool ignore = false);
    void removeImage(bool ignore = false);
    void importImages(bool ignore = false);
    void addImagesToSegment(bool ignore = false);
    void clearSegmentImages(bool ignore = false);
    void toggleImageBackground(bool ignore = false);
    void scaleImageToCanvas(bool ignore = false);
    void rotateImageCounterClockwise(bool ignore = false);
    void rotateImageClockwise(bool ignore = false);
    void nextImage(bool ignore = false);
    void previousImage(bool ignore = false);
    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    // Mode 0 the selected frames, 1 every frame of the layer, 2 every later frame.
    void applyRigToFrames(int mode);
    void generatePhysicsFrames(bool ignore = false);
    void toggleLivePhysics(bool ignore = false);
    void toggleLiveDynamics(bool ignore = false);
    void bakeLivePhysics(bool ignore = false);
    // Toggle the physics marker at the playhead; one prop-keyframes undo step.
    void setPhysicsStartMarker(bool ignore = false);
    void setPhysicsEndMarker(bool ignore = false);
    void exportAnimation();
    void frameToBackground(bool ignore = false);
    void exportCurrentFrame(bool ignore = false);
    void exportStopMotionSequence();
    void importImageSequence(bool ignore = false);
    void importVideo(bool ignore = false);
    void rebuildStopMotionFromFolder();
    void applyLipSync();
    void saveTimelineAction();

signals:
    void selectedEmitterChanged(int emitterId);
    void selectedFigureFxChanged(int stackIndex);
    void frameNumberChanged(int frame);
    void updateTitle();
    void updateFps(int fps);
    void updateNextOnions(int count);
    void updatePrevOnions(int count);
    void onionSkinSettingsChanged();
    void frameTextUpdated(QString text);
    void multiStrokeBuildSessionChanged();
    void playbackFpsUpdated(double currentFps, double targetFps, bool playing);
    void tweenStateUpdated(int tweenFrames, int tweenType, int tweenStepAmount);
    void propTweenStateUpdated(bool show, int tweenType);
    void transientStatusMessage(QString text, int timeoutMs);
    void projectPaletteChanged();
    void characterWorkspaceChanged();
    void drawColorChanged(QColor color);
    void polyfillGradientChanged(GradientData paint);
    void drawFillPaintChanged(FillPaintData paint);

public:
    // ---- Document and scene content -----------------------------------------------------------
    std::vector<Layer> layers;
    int currentLayer = 0;
    PropKeyframes propKeyframes;
    SoundClips soundClips;
    // Lengths in frames of the sound clips decoded so far, by clip id; a clip
    // sounds only once its length is known.
    std::map<int, int> soundClipLengths;
    std::map<int, QColor> markers;
    std::map<int, QPixmap> thumbnails;
    bool hasMarkers = false;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
    std::vector<Group> groups;
    std::deque<Frame> groupFrameCache;
    std::int64_t groupsRevision = 0;
    std::vector<Character> characters;
    int activeCharacterId = -1;
    int activeCharacterPartIndex = -1;
    int fps = 12;
    int projectFps = 12;
    int sceneWidth = 1920;
    int sceneHeight = 1080;
    std::vector<PhysicsExplosion> explosions;
    int nextExplosionId = 1;
    bool simulateEntireScene = true;
    int physicsRangeStart = 1;
    int physicsRangeEnd = 1;
    // The wind that blows when no wind key is set.
    double staticWindAngle = 0.0;
    double staticWindStrength = 0.0;
    double staticWindTurbulence = 3.0;
    QString projectPath = QStringLiteral("Untitled");
    // Set for a recovered backup: its path is a suggestion the next Save asks about.
    bool savePathUnconfirmed = false;
    bool modified = false;
    // Grows with every edit; a save clears the modified flag only when no
    // edit came after its snapshot.
    std::uint64_t editCount = 0;
    // Sounds kept in the project, by asset key.
    AssetMap soundAssets;
    // Recently saved or opened projects, newest first.
    QStringList recentFiles;
    // Saving: the newest save's generation, whether its result is still
    // out, the user save whose result is awaited (0 for none) and the
    // outcome of the last user save.
    std::atomic<std::uint64_t> saveGeneration{0};
    std::atomic<bool> saving{false};
    std::uint64_t userSaveGeneration = 0;
    bool lastSaveOk = false;
    bool pendingAutosave = false;
    bool pendingSave = false;
    bool pendingSaveAs = false;
    bool pendingCloseAfterSave = false;
    // The project's stroke-brush settings by brush id, and the stamps and
    // textures it carries.
    ProjectBrushPresets strokeBrushPresets;
    EmbeddedAssets embeddedStamps;
    EmbeddedAssets embeddedTextures;

    // ---- Navigation, playback and selection ---------------------------------------------------
    int playhead = 0;
    int currentKey = 0;
    int displayedFrame = 0;
    bool playing = false;
    bool inPlayLoop = false;
    bool loopPlayback = false;
    // Clicks that hit nothing on the current layer pick on the others.
    bool pickAcrossLayers = false;
    double measuredFps = 0.0;
    int playRangeStart = -1;
    int playRangeEnd = -1;
    int playLimit = 0;
    bool liveViewHeld = false;
    bool onTweenFrame = false;
    bool rememberFps = false;
    int lastFps = 12;
    std::vector<int> selectedFrames{0};
    std::vector<int> selectedFigureIds;
    std::vector<std::pair<int, int>> selectedSegmentPairs;
    int primaryFigureId = -1;
    int selectedSegment = -1;
    int selectedPolyfill = -1;
    int selectionFocus = 0;
    TimelineRowSelection timelineSelection;
    int selectedEmitterId = -1;
    // The press point minus the dragged figure's position; (-1, -1) for none.
    QPointF grabOffset{-1.0, -1.0};
    // What the canvas shows of the scene-level rows.
    bool cameraShown = true;
    bool backgroundShown = true;

    // ---- Tools and drawing options ------------------------------------------------------------
    int activeTool = 0;
    // Canvas handles: shown, their size (0 normal, 1 half, 2 quarter), the bend
    // handles, and the edit tool's mode (2 hides the handles, 1 the stroke edit).
    bool handlesShown = true;
    int handleSize = 0;
    bool bendHandlesShown = true;
    int editToolMode = 0;
    TransformBox transformBox;
    // What the shape tool draws: 0 ellipse, 1 rectangle, 2 diamond, 3 star, 4 heart.
    int shapeKind = 0;
    std::unique_ptr<IKTool> ikTool;
    std::unordered_map<int, std::unique_ptr<Tool>> toolRegistry;
    Tool* activeToolObject = nullptr;
    std::array<ToolColorSlot, toolColorSlotCount> toolColorSlots;
    std::array<SwatchLink, toolColorSlotCount> toolStrokeLinks;
    std::array<SwatchLink, toolColorSlotCount> toolFillLinks;
    QColor polyfillColor{0, 100, 200};
    // Smooths the pointer of a stroke being drawn with the string method.
    StringStabilizer stringStabilizer;
    std::array<bool, 3> moveDragMode{false, false, false};
    bool attachFigureModeActive = false;
    bool joinFiguresModeActive = false;
    int toolTargetId = -1;
    QString toolTargetName;
    // A polyfill being collected with the fill tool, and its corners.
    bool drawingPolyfill = false;
    std::vector<int> pendingPolyfillPoints;
    MultiStrokeBuildSession multiStrokeSession;
    DrawingStrokeEditTarget drawingStrokeEditTarget;
    DrawingStrokeEditAnchor drawingStrokeEditAnchor;
    // The selected drawing stroke: segment id and stroke index, -1 for none.
    int activeDrawingStrokeSegment = -1;
    int activeDrawingStrokeIndex = -1;
    // Further options of the drawing tools, read from the settings at start.
    double eraserThickness = 24.0;
    double sculptThickness = 40.0;
    double sculptStrength = 8.0;
    int eraserMode = 5;
    int eraserStabilization = 20;
    bool eraserPressure = true;
    bool stringStabilization = false;
    bool snapEnabled = false;
    int snapRadius = 16;
    int sculptMode = 0;
    double widthThickness = 40.0;
    double widthStrength = 8.0;
    int ikChainLength = 2;
    int placeholderReach = 100;
    bool bucketHoles = false;
    bool bucketHairlines = false;
    double bucketGapSize = 0.0;
    double shapePointRounding = 100.0;
    int starPoints = 5;
    double starIndent = 62.0;
    // Tool-bar flags, not saved: see topBarSegmentInheritChanged and
    // topBarShapeRelativeThicknessChanged.
    bool segmentInherit = false;
    bool shapeRelativeThickness = false;
    // Folders the file dialogs start in.
    QString lastBrowseFolder;
    QString lastExportFolder;
    QString lastSaveFolder;
    // The user's own stores.
    BrushLibrary strokeBrushLibrary;
    UserStampStore userStamps;
    UserTileTextureStore userTileTextures;
    FillTextureLibrary fillTextureLibrary;

    // ---- Display options ----------------------------------------------------------------------
    bool showOverlays = false;
    bool showPrevOnions = true;
    bool showNextOnions = false;
    int prevOnionCount = 1;
    int nextOnionCount = 1;
    QColor prevOnionColor{214, 69, 65};
    QColor nextOnionColor{80, 196, 73};
    std::array<float, 5> prevOnionOpacity{0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    std::array<float, 5> nextOnionOpacity{0.5f, 0.35f, 0.22f, 0.14f, 0.08f};
    std::array<bool, 5> prevOnionSlotOn{true, true, true, true, true};
    std::array<bool, 5> nextOnionSlotOn{true, true, true, true, true};
    bool onionEnabled = false;
    int onionSourceMode = 1;
    int onionColorMode = 0;
    bool linkOnionCounts = true;
    bool linkOnionOpacities = true;
    bool highQuality = true;
    // The eye of the effects row: scene, layer and (on the canvas) figure
    // effects are shown.
    bool showSceneFx = true;
    bool ruleOfThirds = false;
    bool drawMiddleDots = true;
    bool showDots = true;
    int dotDisplayMode = 0;
    // Shown while a clip is edited: the scene around it, and how opaque.
    bool clipEditSceneContextShown = true;
    int clipEditSceneContextOpacity = 35;
    bool livePhysicsDebugOverlay = false;

    // ---- Panels (not owned; set by the main window, null until then) --------------------------
    QPointer<DirectorWindow> mainWindow;
    Utilities* utilities = nullptr;
    QPointer<TopBar> topBar;
    QPointer<Viewer> viewer;
    QPointer<FrameViewer> frameViewer;
    QPointer<AdvancedTimeline> advancedTimeline;
    QPointer<Properties> properties;
    QPointer<Library> library;

    // ---- Timers, media and background work (owned) --------------------------------------------
    QTimer* autosaveTimer = nullptr;
    QTimer* liveDynamicsRedrawTimer = nullptr;
    QTimer* liveDynamicsTimer = nullptr;
    QTimer* soundPreviewTimer = nullptr;
    // Both absent where the machine cannot build a media player.
    QMediaPlayer* mediaPlayer = nullptr;
    QAudioOutput* audioOutput = nullptr;
    std::thread saveThread;
    QElapsedTimer playClock;
    QElapsedTimer liveDynamicsClock;
    double liveDynamicsAccumulator = 0.0;

    // ---- Render caches ------------------------------------------------------------------------
    // Ink meshes of figures and brush meshes of segments, and the content
    // indexes that let another frame reuse them.
    std::map<FigureMeshKey, CachedInkMesh> figureMeshCache;
    std::map<SegmentMeshKey, CachedInkMesh> segmentMeshCache;
    std::map<MeshContentKey, FigureMeshKey> figureMeshIndex;
    std::map<MeshContentKey, SegmentMeshKey> segmentMeshIndex;
    // Drawing render hashes by (layer index, figure id) at their last mesh build.
    std::map<std::pair<int, int>, std::uint64_t> drawingHashIndex;
    SegmentDynamicsState segmentDynamics;
    // In-between frames by (total frame, layer index), bounded by their cost.
    std::map<std::pair<int, int>, Frame> inBetweenCache;
    std::int64_t inBetweenCacheBytes = 0;
    static constexpr std::int64_t inBetweenCacheBudget = 268435456;
    // Figure outlines by (total frame, layer index, figure id).
    std::map<std::tuple<int, int, int>, QPainterPath> outlinePathCache;
    std::map<std::tuple<int, int, int>, QPixmap> figurePixmapCache;
    std::uint64_t renderGeneration = 0;
    // Dab layouts of stamp strokes by their content key.
    std::map<std::uint64_t, std::shared_ptr<const StampBatch>> strokeStampLayouts;
    // The scene's sound clips mixed into one track; null when there is none.
    std::shared_ptr<const TSoundTrack> sceneSoundtrack;
    bool soundtrackStale = true;
    LivePhysicsPreview livePhysicsPreview;

    // ---- State kept for other subsystems ------------------------------------------------------
    // Clip editing.
    bool editingClip = false;
    int editingClipId = -1;
    std::vector<Layer> sceneLayersAside;
    std::vector<ClipEditContext> clipEditStack;
    // Set while the edited clip was just made and has no size of its own yet.
    bool pendingBlankClipPlacement = false;
    bool pendingSegmentAssignment = false;
    // Character workspace.
    bool characterWorkspaceActive = false;
    std::vector<Layer> characterLayersAside;
    // Morph sessions; the undo stack size noted when a session opened.
    bool morphSessionOpen = false;
    bool morphSessionDirty = false;
    int morphSessionKey = -1;
    int morphSessionUndoMark = 0;
    std::vector<std::pair<QString, QString>> morphRenames;
    // Clip-change previews, and the key a drag of the clip index control made.
    LookPreview lookPreview;
    MorphPreview morphPreview;
    bool clipIndexUndoPending = false;
    int clipIndexNewKey = -1;
    // Live physics and live dynamics.
    bool livePhysicsEnabled = false;
    LivePhysicsSession livePhysicsSession;
    bool livePhysicsPendingInvalidate = false;
    bool livePhysicsPendingReset = false;
    bool liveDynamicsOn = false;
    bool liveDynamicsTickRunning = false;
    double gravityAngle = 90.0;
    double gravityStrength = 1.0;
    // Motion performance: the live drive and each figure's binding to motion.
    bool motionRecording = false;
    // The overlays of a recording: the countdown before it and the gesture holds.
    bool motionCountdownActive = false;
    int motionCountdownValue = 3;
    double recordHoldProgress = 0.0;
    bool homeGestureEnabled = false;
    double homeHoldProgress = 0.0;
    QElapsedTimer homeSetClock;
    bool liveMotionDriveActive = false;
    // The looks and morph weights the drive holds, by (figure id, segment id).
    std::map<std::pair<int, int>, QPointF> liveDriveLooks;
    std::map<std::pair<int, int>, QMap<QString, double>> liveDriveMorphs;
    std::map<int, MotionBinding> motionBindings;
    // Stop-motion captures and images linked to files: their lookup tables are
    // rebuilt when marked stale.
    bool captureImagesStale = true;
    bool linkedImagesStale = true;
    // Drawing: the live preview of the stroke being drawn, and the drawings
    // of drawn segments taken when a drag of them began.
    InkMesh inkStrokePreview;
    InkPlacementCapture inkPlacementCapture;
    // The key whose thumbnail is rendered on the next turn of the event loop.
    int pendingThumbnailFrame = -1;
    // Canvas gestures: a bone or segment drag bypasses the in-between cache.
    bool canvasDragActive = false;
    // The playhead is being dragged.
    bool scrubbing = false;
    // Set while the physics simulation reads the keyed animation.
    bool livePhysicsBuilding = false;
    // Re-entry guards of the segment-dynamics step of getFrameAt and of the
    // live dynamics step of getFiguresAt.
    bool dynamicsStepRunning = false;
    bool liveDynamicsStepRunning = false;
    bool canvasGestureActive = false;
    // The left gesture's press and current points: the rubber band and the
    // line, circle and shape previews; (-1, -1) when unset.
    QPointF gestureStartPoint{-1.0, -1.0};
    QPointF gestureEndPoint{-1.0, -1.0};
    // The segment under the last press on a figure (-1 for none); double
    // clicks act on it.
    int pickedSegmentId = -1;
    bool rigEditTargetSet = false;
    // What the bone tool rigs: the figure and its picture or clip segment (-1 each).
    int rigTargetFigureId = -1;
    int rigTargetSegmentId = -1;
    int editSelectionMode = 0;
    // Smooths the eraser's path; on while the eraser's stabilization is above 0.
    StringStabilizer eraserStabilizer;
    // Pressing on a figure of an in-between makes a key from it first.
    bool tweenBridgeMode = false;
    // Set by motion recording while it bakes keys: key edits push no undo.
    bool noUndo = false;
    // Canvas input: the right drag in progress and the open erase or sculpt gesture.
    bool rightDragActive = false;
    int rightDragFigureId = -1;
    QPointF gestureLastPoint;
    bool gestureHasPoint = false;
    bool strokeGestureChanged = false;
    CanvasMenuRunner canvasMenuRunner;
    // Raised by every new or opened scene.
    std::uint64_t documentGeneration = 0;

private:
    Director();

    // The frames a playback shows: start, range start and range end.
    struct PlaybackRange {
        int start = 0;
        int first = 0;
        int last = 0;
    };

    // One visible layer "Layer 1" with an empty key at frame 0.
    static Layer defaultSceneLayer(int tweenType);
    void fillToolRegistry();
    void loadViewerSettings();
    void loadUserAssetStores();
    void loadFrameRateSettings();
    void loadToolOptions();
    void setActionChecked(const QString& id, bool checked);
    void dropOnionSkinsAndRepaint();
    PlaybackRange playbackRange(int playheadAtStart) const;
    // The frame loops; both return the frame shown last and whether the
    // user stopped playback.
    std::pair<int, bool> runTimerPlayback(const PlaybackRange& range);
    std::optional<std::pair<int, bool>> runSoundPlayback(const PlaybackRange& range);
    void reportPlaybackRate(QElapsedTimer& reportTimer);
    void selectCellAfterStop(int lastShown);
    void runDeferredRequests();
    void renderPendingThumbnail();
    void showOptionalWarning(const QString& settingsKey, const QString& title, const QString& text);
    void livePhysicsRedrawStep();
    // The cached unfinished frame at (frame, layer), built into the cache on a
    // miss; null when no key owns the frame or the cache took nothing.
    const Frame* ensureInBetween(int frame, int layerIndex);
    // The unfinished frame of a layer: a key, a held key or a blend (with the
    // Wiggle motion), stored in the cache unless dragging, live or wiggling;
    // nothing when no key owns the frame.
    std::optional<Frame> buildInBetween(int frame, int layerIndex, bool baking, bool live);
    // Effect clips, then (unless baking) dynamics and live performance.
    Frame finishFrame(Frame frame, int totalFrame, int layerIndex, bool baking, bool dragging);
    void applyLivePhysicsState(Frame& frame, int totalFrame, int layerIndex);
    // The figures of a key with the layer's effect clips resolved.
    std::vector<Figure> keyFiguresWithClips(int layerIndex, int key, int totalFrame) const;

    // Figure interpolation once the skin bones of both states agree.
    Figure interpolateReconciled(const Figure& a, const Figure& b, double t, bool baking);

    // Reused by every blend; blends never nest.
    Frame m_blendScratch;
    bool m_blending = false;
    void refreshPastLayerEnd(bool settled, bool stepping);
    void onionSkinsAfterMove(bool settled, bool stepping);
    void updateTopBarRows(const Frame& frame, bool stopMotion);
    void updateMoveBox(const Frame& frame);
    // The first selected figure the frame holds; earlier ids may be missing there.
    const Figure* firstSelectedFigureIn(const Frame& frame) const;

    // Shared by the range, cycle and paste commands.
    FrameDialogRunners frameDialogs();
    void showFrameMessage(const QString& text);
    // Deletes the selected keys of the current layer, as one undo step.
    void deleteSelectedKeys();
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
    // Undoable camera edits at frame F: snapshot, change, kind-8 step, refresh.
    void editCameraAt(int frame, bool selectKeyFrame, const std::function<bool()>& change);
    // One prop-keyframes step over one frame around a change; false when
    // nothing changed (no step).
    bool recordPropKeysAt(int frame, const std::function<void()>& change);
    void moveSelectedFigures(int targetLayer);
    // The steps the clip-change setters share; the writers put the value
    // into a clip-only-change key's entry or into a full key's segment.
    void setClipValueAtPlayhead(int layerIndex, int figureId, int segmentId, bool clipLook,
                                const std::function<void(Frame&)>& writeEntry,
                                const std::function<void(Segment&)>& writeSegment);
    // Before- and after-state of the key drags: keys, frames and what moves with them.
    struct KeyDragState {
        LayerKeysSnapshot keys;
        PropKeyframes tracks;
        std::map<int, QColor> markers;
        std::map<int, QPixmap> thumbnails;
        SoundClips sound;
    };
    KeyDragState keyDragState() const;
    // The kind-10 step from the state before; ripple retimes also restore sound clips.
    void pushKeyDrag(const KeyDragState& before, bool withSound);
    // The selected keys that are keys of the current layer, ascending.
    std::vector<int> draggedKeys() const;
    void replaceCurrentLayerKeys(std::map<int, Frame> keys, std::map<int, QPixmap> keyThumbnails);
    // Two prop-key snapshots around a move from one frame to another.
    void recordPropKeyMove(int fromFrame, int toFrame, const std::function<void()>& move);
    StepDragSnapshot m_stepDrag;
    // Saving and opening.
    QString askProjectSavePath();
    // True, with a status message, while a user save awaits its result.
    bool refuseWhileSaving();
    bool runUserSave(const QString& path);
    // Asks about unsaved work before it is replaced; false to stay.
    bool maySetProjectAside();

    OptionalWarningRunner m_warningRunner;
    SceneSizeRunner m_sceneSizeRunner;
    // The figure and segment commands: `edit` runs on every selected figure
    // of each selected key of the current layer (the current key when none
    // is selected); keys where it returned true are rebuilt and make one
    // undo step together. False when nothing changed.
    bool editSelectedFigures(const std::function<bool(Frame& key, Figure& figure)>& edit);
    // `edit` on the first selected figure of the current key that holds the
    // selected segment; rebuilt and one undo step when it returned true.
    bool editSelectedSegment(const std::function<bool(Figure& figure, Segment& segment)>& edit);
    ProjectPromptRunner m_projectPromptRunner;
    ColorChoiceRunner m_colorChoiceRunner;
    std::unique_ptr<TSoundOutputDevice> m_soundOutput;
};
