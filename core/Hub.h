#pragma once

#include "core/FeatureService.h"
#include "core/PanelLinks.h"
#include "core/SceneDocument.h"

#include <type_traits>

class CanvasInputService;
class CharacterService;
class ClipChangeService;
class ClipService;
class Director;
class DisplayService;
class FxService;
class HubService;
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
class ProjectPaletteService;
class ProjectFileService;
class RigService;
class SceneKeyService;
class SelectionService;
class SoundService;
class StyleService;
class StopMotionService;
class TimelineCellService;
struct SceneChange;
class ToolService;
class ToolSettingsService;

// What every service and panel reaches through the Director: the scene, the
// panels, the other services and the refresh plumbing they share. A file that
// needs only these includes this header and the services it calls; the
// Director's signals, slots and scene-wide commands stay in core/Director.h,
// so changing those rebuilds only the files that use them.
class Hub : public SceneDocument, public PanelLinks {
public:
    static Hub* instance();
    // The same object as the Qt face, for its signals and scene-wide commands.
    Director& asDirector();

    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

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
    CharacterService& characterCommands() const { return *m_characterCommands; }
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
    ProjectPaletteService& palette() const { return *m_palette; }

    // The feature services, made by the program's composition (core/ProgramComposition.h).
    template <class S> void registerFeature(FeatureOwner<S> service) {
        if constexpr (std::is_same_v<S, ProjectFileService>)
            m_projectFiles = std::move(service);
        else if constexpr (std::is_same_v<S, SoundService>)
            m_sound = std::move(service);
        else if constexpr (std::is_same_v<S, PhysicsService>)
            m_physics = std::move(service);
        else if constexpr (std::is_same_v<S, RigService>)
            m_rig = std::move(service);
        else if constexpr (std::is_same_v<S, MorphService>)
            m_morphs = std::move(service);
        else if constexpr (std::is_same_v<S, LipSyncService>)
            m_lipSync = std::move(service);
        else if constexpr (std::is_same_v<S, StopMotionService>)
            m_stopMotion = std::move(service);
        else if constexpr (std::is_same_v<S, LibraryService>)
            m_libraries = std::move(service);
        else if constexpr (std::is_same_v<S, MotionService>)
            m_motion = std::move(service);
        else if constexpr (std::is_same_v<S, FxService>)
            m_effects = std::move(service);
        else
            static_assert(!std::is_same_v<S, S>, "the hub holds no such feature service");
    }

    // Every service, in the order they were made: New and Open reset them all.
    const std::vector<HubService*>& services() const { return m_services; }

    // ---- Refresh services ------------------------------------------------------------------

    // Marks the document edited: edit count, modified flag, title. An edit
    // that changed what a cache holds passes the notice that says so.
    void markModified();
    void markModified(const SceneChange& change);
    // The canvas shows the current frame again, as a drag step needs: the
    // current key stays on a key of the current layer, the figures it shows
    // are built, live dynamics step, and the canvas and the key strip hear it.
    void redrawCanvas();
    // After an edit that settled: the canvas as above, the frames ahead of
    // the playhead prebuilt while idle, and the timeline redrawn.
    void redrawCanvasAndTimeline();
    void updateThumbnail(int frame);
    // The thumbnails of a layer's keys from first to last, a few per event-loop
    // turn, so that writing thousands of keys keeps the window responsive. A
    // range asked for while one is pending joins it, and a new scene drops it.
    void updateThumbnailsInTurns(int layer, int first, int last);
    bool thumbnailTurnsPending() const { return !m_thumbnailTurns.empty(); }
    void updateTopBar();
    void setPlayheadFrame(int frame, bool settled, bool stepping);
    void showPlaybackFrame(int frame);
    void validateSelection();
    static bool viewerBusy();
    void updateFrameText();
    // The epilogue of an edit of one key, after the undo entry and the change:
    // caches (when rendered frames changed), modified mark, thumbnail, onion
    // skins, canvas and panels, in that order.
    void refreshAfterEdit(int changedKey, bool renderedFramesChanged = true);
    // Tells the properties panel and the frame picker to show the selection
    // again (owed while the ruler holds the playhead); the tween state and the
    // status text follow the current key.
    void updateProperties();
    void onionSkinsAfterMove(bool settled, bool stepping);
    void refreshPastLayerEnd(bool settled, bool stepping);
    void setActionChecked(const QString& id, bool checked);
    // Shows a message in the main window's status bar for a while.
    void showTransientStatus(const QString& text, int timeoutMs);
    // Tells the playback bar whether a property key (camera, effect, wind...) is
    // selected, and the tween it has.
    void showPropTweenState(bool show, int tweenType);
    // Tells the character panels that the workspace's parts or choice changed.
    void notifyCharacterWorkspaceChanged();
    // Empties the clip lookup cache; called after every change of the clip list.
    void clearGroupCache();

    // ---- Figures ---------------------------------------------------------------------------

    // The union outline of a filled figure of a frame.
    void buildFigureUnionPath(Frame& frame, int layerIndex, int figureId);
    // Rebuilds a figure of a frame after an edit, and the figures attached to it.
    void buildFigure(Frame& frame, int layerIndex, int figureId, bool belowSelection = false);
    // The first selected figure the frame holds; earlier ids may be missing there.
    const Figure* firstSelectedFigureIn(const Frame& frame) const;

    // ---- Optional warnings -----------------------------------------------------------------

    void warnBoneToolSegment();
    void warnMorphTopologyBlocked();
    void warnTweenActionBlocked();
    // Runs every optional warning; a null runner restores the real box.
    void setWarningRunner(OptionalWarningRunner runner);

    // ---- Scene queries ---------------------------------------------------------------------

    // A frame rate from the settings or a file; anything below 1 becomes the
    // fallback of 12, so no time computation divides by zero.
    static int validFrameRate(int rate) { return rate >= 1 ? rate : 12; }
    int defaultInterpolation() const;
    GradientData defaultCanvasBackground() const;
    QRectF getSceneRect() const;

    // ---- The user's own stores -------------------------------------------------------------
    BrushLibrary strokeBrushLibrary;
    UserStampStore userStamps;
    UserTileTextureStore userTileTextures;
    FillTextureLibrary fillTextureLibrary;

protected:
    Hub();
    ~Hub();

    // Each service as it is made (before the owners below, so it outlives them).
    std::vector<HubService*> m_services;
    // The services, made by the Director or registered with it, and gone with it.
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
    std::unique_ptr<CharacterService> m_characterCommands;
    FeatureOwner<ProjectFileService> m_projectFiles;
    FeatureOwner<SoundService> m_sound;
    FeatureOwner<PhysicsService> m_physics;
    FeatureOwner<RigService> m_rig;
    FeatureOwner<MorphService> m_morphs;
    FeatureOwner<LipSyncService> m_lipSync;
    FeatureOwner<StopMotionService> m_stopMotion;
    FeatureOwner<LibraryService> m_libraries;
    FeatureOwner<MotionService> m_motion;
    std::unique_ptr<ImportExportService> m_exports;
    std::unique_ptr<MarkerService> m_markerCommands;
    FeatureOwner<FxService> m_effects;
    std::unique_ptr<ProjectPaletteService> m_palette;
    // Each layer's thumbnail keys still to draw, first and last.
    std::map<int, std::pair<int, int>> m_thumbnailTurns;

private:
    friend class HubService;
    void registerService(HubService& service) { m_services.push_back(&service); }
    void unregisterService(HubService& service) { std::erase(m_services, &service); }

    // The current key onto a key of the current layer: the one at the
    // playhead, else the layer's first.
    void settleCurrentKey();
    void showOptionalWarning(const QString& settingsKey, const QString& title, const QString& text);
    void takeThumbnailTurn(int layer);

    OptionalWarningRunner m_warningRunner;
};
