#pragma once

#include "core/DirectorTypes.h"
#include "core/clips/GroupFrameCache.h"

class CanvasInputService;
class ClipChangeService;
class ClipService;
class DisplayService;
class FxService;
class FigureEditService;
class FrameService;
class ImageCommandService;
class ImportExportService;
class KeyDragService;
class KeyEditService;
class LayerService;
class LibraryService;
class LipSyncService;
class MarkerService;
class MorphService;
class MotionService;
class PhysicsService;
class PlaybackService;
class ProjectFileService;
class RigService;
class SceneKeyService;
class SelectionService;
class SoundService;
class StyleService;
class StopMotionService;
class TimelineCellService;
class ToolService;
class ToolSettingsService;

// The document controller: the one object that owns the scene being edited
// and through which every panel, tool and command changes it. Its operations
// live with the subsystems that use them; this header holds the state they
// share. Panels are pointed to, never owned, and any of them may be missing.
// It serves the stroke brush panel as its BrushPanelServices.
class Director : public QObject, public BrushPanelServices {
    Q_OBJECT

public:
    static Director* instance();

    // ---- Services --------------------------------------------------------------------------
    PlaybackService& playback() const { return *m_playback; }
    DisplayService& display() const { return *m_display; }
    ToolSettingsService& toolSettings() const { return *m_toolSettings; }
    ToolService& tools() const { return *m_tools; }
    SelectionService& selection() const { return *m_selection; }
    FrameService& frames() const { return *m_frames; }
    KeyEditService& keys() const { return *m_keys; }
    SceneKeyService& sceneKeys() const { return *m_sceneKeys; }
    KeyDragService& keyDrags() const { return *m_keyDrags; }
    TimelineCellService& timelineCells() const { return *m_timelineCells; }
    LayerService& layerCommands() const { return *m_layerCommands; }
    ClipChangeService& clipChanges() const { return *m_clipChanges; }
    CanvasInputService& canvasInput() const { return *m_canvasInput; }
    ImageCommandService& imageCommands() const { return *m_imageCommands; }
    FigureEditService& figures() const { return *m_figures; }
    StyleService& styles() const { return *m_styles; }
    ClipService& clips() const { return *m_clips; }
    ProjectFileService& projectFiles() const { return *m_projectFiles; }
    SoundService& sound() const { return *m_sound; }
    PhysicsService& physics() const { return *m_physics; }
    RigService& rig() const { return *m_rig; }
    MorphService& morphs() const { return *m_morphs; }
    LipSyncService& lipSync() const { return *m_lipSync; }
    StopMotionService& stopMotion() const { return *m_stopMotion; }
    LibraryService& libraries() const { return *m_libraries; }
    MotionService& motion() const { return *m_motion; }
    ImportExportService& exports() const { return *m_exports; }
    MarkerService& markerCommands() const { return *m_markerCommands; }
    FxService& effects() const { return *m_effects; }

    ~Director() override;
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // ---- Construction-time services -------------------------------------------------------

    // Empties the clip lookup cache; called after every change of the clip list.
    void clearGroupCache();
    // Removes the files of the program's own cache folder (never anything else).
    void clearCacheFolder();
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
    int defaultInterpolation() const;
    GradientData defaultCanvasBackground() const;
    // Runs the scene-size dialog; a null runner restores the real dialog.
    void setSceneSizeRunner(SceneSizeRunner runner);

    // ---- Drawing-tool settings ---------------------------------------------------------------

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

    // ---- Queries, renders and small services -------------------------------------------------

    QRectF getSceneRect() const;

    // ---- Frames and keys -------------------------------------------------------------------

    bool isValidLayer(int layerIndex) const {
        return layerIndex >= 0 && layerIndex < int(layers.size());
    }

    // ---- Services of the other subsystems --------------------------------------------------

    void updateProperties();

public slots:
    // Shows a message in the main window's status bar for a while.
    void showTransientStatus(QString text, int timeoutMs);
    void newZelk(bool checked = false);
    void sceneResolution(bool checked = false);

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
    std::map<int, QColor> markers;
    std::map<int, QPixmap> thumbnails;
    bool hasMarkers = false;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
    std::vector<Group> groups;
    mutable GroupFrameCache groupFrameCache;
    std::int64_t groupsRevision = 0;
    std::vector<Character> characters;
    int activeCharacterId = -1;
    int activeCharacterPart = -1;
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
    bool modified = false;
    // Grows with every edit; a save clears the modified flag only when no
    // edit came after its snapshot.
    std::uint64_t editCount = 0;
    // Sounds kept in the project, by asset key.
    AssetMap soundAssets;
    // The project's stroke-brush settings by brush id, and the stamps and
    // textures it carries.
    ProjectBrushPresets strokeBrushPresets;
    EmbeddedAssets embeddedStamps;
    EmbeddedAssets embeddedTextures;

    // ---- Tools and drawing options ------------------------------------------------------------
    // The user's own stores.
    BrushLibrary strokeBrushLibrary;
    UserStampStore userStamps;
    UserTileTextureStore userTileTextures;
    FillTextureLibrary fillTextureLibrary;

    // ---- Panels (not owned; set by the main window, null until then) --------------------------
    QPointer<DirectorWindow> mainWindow;
    Utilities* utilities = nullptr;
    QPointer<TopBar> topBar;
    QPointer<Viewer> viewer;
    QPointer<FrameViewer> frameViewer;
    QPointer<AdvancedTimeline> advancedTimeline;
    QPointer<Properties> properties;
    QPointer<Library> library;

    // ---- State kept for other subsystems ------------------------------------------------------
    // Set by motion recording while it bakes keys: key edits push no undo.
    bool noUndo = false;
    // Raised by every new or opened scene.
    std::uint64_t documentGeneration = 0;

    // The first selected figure the frame holds; earlier ids may be missing there.
    const Figure* firstSelectedFigureIn(const Frame& frame) const;

    void onionSkinsAfterMove(bool settled, bool stepping);

    void refreshPastLayerEnd(bool settled, bool stepping);

    void setActionChecked(const QString& id, bool checked);

private:
    Director();

    // The services, made and gone with the Director.
    std::unique_ptr<PlaybackService> m_playback;
    std::unique_ptr<DisplayService> m_display;
    std::unique_ptr<ToolSettingsService> m_toolSettings;
    std::unique_ptr<ToolService> m_tools;
    std::unique_ptr<SelectionService> m_selection;
    std::unique_ptr<FrameService> m_frames;
    std::unique_ptr<KeyEditService> m_keys;
    std::unique_ptr<SceneKeyService> m_sceneKeys;
    std::unique_ptr<KeyDragService> m_keyDrags;
    std::unique_ptr<TimelineCellService> m_timelineCells;
    std::unique_ptr<LayerService> m_layerCommands;
    std::unique_ptr<ClipChangeService> m_clipChanges;
    std::unique_ptr<CanvasInputService> m_canvasInput;
    std::unique_ptr<ImageCommandService> m_imageCommands;
    std::unique_ptr<FigureEditService> m_figures;
    std::unique_ptr<StyleService> m_styles;
    std::unique_ptr<ClipService> m_clips;
    std::unique_ptr<ProjectFileService> m_projectFiles;
    std::unique_ptr<SoundService> m_sound;
    std::unique_ptr<PhysicsService> m_physics;
    std::unique_ptr<RigService> m_rig;
    std::unique_ptr<MorphService> m_morphs;
    std::unique_ptr<LipSyncService> m_lipSync;
    std::unique_ptr<StopMotionService> m_stopMotion;
    std::unique_ptr<LibraryService> m_libraries;
    std::unique_ptr<MotionService> m_motion;
    std::unique_ptr<ImportExportService> m_exports;
    std::unique_ptr<MarkerService> m_markerCommands;
    std::unique_ptr<FxService> m_effects;

    // One visible layer "Layer 1" with an empty key at frame 0.
    static Layer defaultSceneLayer(int tweenType);
    void loadViewerSettings();
    void loadUserAssetStores();
    void loadFrameRateSettings();
    void loadToolOptions();
    void showOptionalWarning(const QString& settingsKey, const QString& title, const QString& text);
    void livePhysicsRedrawStep();

    void updateTopBarRows(const Frame& frame, bool stopMotion);
    void updateMoveBox(const Frame& frame);

    OptionalWarningRunner m_warningRunner;
    SceneSizeRunner m_sceneSizeRunner;
};
