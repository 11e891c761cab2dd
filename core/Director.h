#pragma once

#include "core/ClipEditContext.h"
#include "core/OptionalWarning.h"
#include "core/TimelineCellSelection.h"
#include "core/canvasedit/InkStrokeMesh.h"
#include "core/ToolColorSlot.h"
#include "core/frames/KeyLookup.h"
#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"
#include "model/PropKeyframes.h"
#include "model/SoundClips.h"
#include "model/SwatchLink.h"
#include "physics/LivePhysicsPreview.h"
#include "physics/LivePhysicsSession.h"
#include "physics/PhysicsExplosion.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

class AdvancedTimeline;
class FrameViewer;
class IKTool;
class MainWindow;
class Properties;
class QAudioOutput;
class QMediaPlayer;
class QTimer;
class Tool;
class TopBar;
class Viewer;

// The document controller: the one object that owns the scene being edited
// and through which every panel, tool and command changes it. Its operations
// live with the subsystems that use them; this header holds the state they
// share. Panels are pointed to, never owned, and any of them may be missing.
class Director : public QObject {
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
    // Back to an empty scene of the given size, with an empty undo history.
    void resetScene(int width, int height);
    void resetProjectPalette();
    // A frame rate from the settings or a file; anything below 1 becomes the
    // fallback of 12, so no time computation divides by zero.
    static int validFrameRate(int rate) { return rate >= 1 ? rate : 12; }
    // Runs every optional warning; a null runner restores the real box.
    void setWarningRunner(OptionalWarningRunner runner);

    // ---- Refresh services ------------------------------------------------------------------

    void markModified();
    void updateViewer(bool interactive);
    void updateThumbnail(int frame);
    void updateTopBar();
    void setPlayheadFrame(int frame, bool settled, bool stepping);
    void setPrevOnionCount(int count);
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

    // ---- Tool registry ---------------------------------------------------------------------

    // The registry object of a tool id; null for ids without one.
    Tool* toolObject(int toolId) const;
    // Deactivates the current tool object and activates the one of the id.
    void switchToolObject(int toolId);

    // ---- Frames and keys -------------------------------------------------------------------

    void setMainWindow(MainWindow* window);
    KeyPosition findKeyForFrame(int totalFrame, int layerIndex, bool skipClipOnly) const;
    int keyAtIndex(int layerIndex, int index) const;
    int keyIndexOf(int layerIndex, int key) const;
    int getKeyForFrameOrIndex(int frameOrIndex, int layerIndex) const;
    int getTweenFrameCount(int key, int layerIndex) const;
    int getKeyTweenType(int key, int layerIndex) const;
    int getTotalFramesInLayer(int layerIndex) const;
    int getTotalFrames() const;
    int getMaxFrameCount() const;
    int previousFullKeyAt(int layerIndex, int totalFrame) const;
    int nextFullKeyAfter(int layerIndex, int totalFrame) const;
    void syncCurrentKeyFromPlayhead();
    Frame getFrameAt(int frame, int layerIndex, bool baking);
    void prebuildInBetweens(int first, int last);
    void storeInBetween(int totalFrame, int layerIndex, const Frame& frame);
    void dropFrameCacheEntry(int totalFrame, int layerIndex);
    void invalidateCaches();
    void invalidateFrameCaches(int totalFrame);
    void invalidateFramesCaches(const std::vector<int>& frames);
    void moveSelectedKeysTo(int targetIndex, bool record);
    void updateLayerButtons();
    void ensureInitialBackgroundKey();

    // ---- Playback --------------------------------------------------------------------------

    void applyPlayheadFrame(int key, int offset, bool settled, bool stepping);
    void setLiveViewHold(bool hold);

    // ---- Services of the other subsystems --------------------------------------------------

    void updateProperties();
    int selectedSegmentId() const;
    bool canRipOffSelectedSegment() const;
    bool segmentIsSoleRoot(const Figure& figure, int segmentId) const;
    std::vector<int> rigTargetFrames() const;
    void deleteLastFillPoint(bool fromUndo);
    void setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd);
    void setCharacterPartOffset(int partIndex, QPointF offset);
    bool currentKeyHasMorphs() const;
    void commitMorphSession();
    void refreshMorphSession();
    void applyMorphRename(const QString& oldName, const QString& newName);
    void revertMorphRename(const QString& oldName, const QString& newName);
    void invalidateLivePhysicsCache();
    bool livePhysicsFrameChanged(int frame);
    void scrubFrameSound(int frame);
    void invalidateSoundCache();
    void updateCaptureImageCache();
    void invalidateCaptureImages();
    void refreshLinkedImageCache();
    void markLinkedImagesDirty();

public slots:
    void autosave();
    void liveDynamicsTick();
    void soundPreviewTick();
    void stopAllSounds();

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

public:
    // ---- Document and scene content -----------------------------------------------------------
    std::vector<Layer> layers;
    int currentLayer = 0;
    PropKeyframes propKeyframes;
    SoundClips soundClips;
    std::map<int, QColor> markers;
    std::map<int, QPixmap> thumbnails;
    bool hasMarkers = false;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
    std::vector<Group> groups;
    std::deque<Frame> groupFrameCache;
    std::int64_t groupsRevision = 0;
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
    QString projectPath = QStringLiteral("Untitled");
    bool modified = false;
    bool pendingAutosave = false;
    bool pendingSave = false;
    bool pendingSaveAs = false;
    bool pendingCloseAfterSave = false;

    // ---- Navigation, playback and selection ---------------------------------------------------
    int playhead = 0;
    int currentKey = 0;
    int displayedFrame = 0;
    bool playing = false;
    bool inPlayLoop = false;
    bool loopPlayback = false;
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
    int timelineRowKind = -1;
    TimelineCellSelection timelineSelection;

    // ---- Tools and drawing options ------------------------------------------------------------
    int activeTool = 0;
    std::unique_ptr<IKTool> ikTool;
    std::unordered_map<int, std::unique_ptr<Tool>> toolRegistry;
    Tool* activeToolObject = nullptr;
    std::array<ToolColorSlot, toolColorSlotCount> toolColorSlots;
    std::array<SwatchLink, toolColorSlotCount> toolStrokeLinks;
    std::array<SwatchLink, toolColorSlotCount> toolFillLinks;
    QColor polyfillColor{0, 100, 200};
    std::array<bool, 3> moveDragMode{false, false, false};
    bool attachFigureModeActive = false;
    bool joinFiguresModeActive = false;
    int toolTargetId = -1;
    QString toolTargetName;
    // Corners of a polyfill being collected with the fill tool.
    std::vector<int> pendingPolyfillPoints;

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
    bool ruleOfThirds = false;
    bool drawMiddleDots = true;
    bool showDots = true;
    int dotDisplayMode = 0;

    // ---- Panels (not owned; set by the main window, null until then) --------------------------
    QPointer<MainWindow> mainWindow;
    QPointer<TopBar> topBar;
    QPointer<Viewer> viewer;
    QPointer<FrameViewer> frameViewer;
    QPointer<AdvancedTimeline> advancedTimeline;
    QPointer<Properties> properties;

    // ---- Timers, media and background work (owned) --------------------------------------------
    QTimer* autosaveTimer = nullptr;
    QTimer* liveDynamicsRedrawTimer = nullptr;
    QTimer* liveDynamicsTimer = nullptr;
    QTimer* soundPreviewTimer = nullptr;
    QMediaPlayer* mediaPlayer = nullptr;
    QAudioOutput* audioOutput = nullptr;
    std::thread saveThread;
    QElapsedTimer playClock;
    QElapsedTimer liveDynamicsClock;

    // ---- Render caches ------------------------------------------------------------------------
    // In-between frames by (total frame, layer index), bounded by their cost.
    std::map<std::pair<int, int>, Frame> inBetweenCache;
    std::int64_t inBetweenCacheBytes = 0;
    static constexpr std::int64_t inBetweenCacheBudget = 268435456;
    // Figure outlines by (total frame, layer index, figure id).
    std::map<std::tuple<int, int, int>, QPainterPath> outlinePathCache;
    std::map<std::tuple<int, int, int>, QPixmap> figurePixmapCache;
    std::uint64_t renderGeneration = 0;
    bool soundtrackStale = true;
    LivePhysicsPreview livePhysicsPreview;

    // ---- State kept for other subsystems ------------------------------------------------------
    // Clip editing.
    bool editingClip = false;
    int editingClipId = -1;
    std::vector<Layer> sceneLayersAside;
    std::vector<ClipEditContext> clipEditStack;
    // Character workspace.
    bool characterWorkspaceActive = false;
    std::vector<Layer> characterLayersAside;
    // Morph sessions; the undo stack size noted when a session opened.
    bool morphSessionOpen = false;
    bool morphSessionDirty = false;
    int morphSessionKey = -1;
    int morphSessionUndoMark = 0;
    std::vector<std::pair<QString, QString>> morphRenames;
    // Live physics and live dynamics.
    bool livePhysicsEnabled = false;
    LivePhysicsSession livePhysicsSession;
    bool livePhysicsPendingInvalidate = false;
    bool livePhysicsPendingReset = false;
    bool liveDynamicsOn = false;
    bool liveDynamicsTickRunning = false;
    double gravityAngle = 90.0;
    double gravityStrength = 1.0;
    // Motion performance.
    bool motionRecording = false;
    bool liveMotionDriveActive = false;
    // Stop-motion captures and images linked to files: their lookup tables are
    // rebuilt when marked stale.
    bool captureImagesStale = true;
    bool linkedImagesStale = true;
    // Drawing: the live preview of the stroke being drawn.
    InkStrokeMesh inkStrokePreview;
    // Canvas gestures.
    bool canvasDragActive = false;
    bool canvasGestureActive = false;

private:
    Director();

    void fillToolRegistry();
    void showOptionalWarning(const QString& settingsKey, const QString& title, const QString& text);
    void livePhysicsRedrawStep();
    void refreshPastLayerEnd(bool settled, bool stepping);
    void onionSkinsAfterMove(bool settled, bool stepping);
    void updateTopBarRows(bool stopMotion);
    void updateMoveBox();

    OptionalWarningRunner m_warningRunner;
};
