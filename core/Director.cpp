// The hub's making and unmaking: its own services first, then the program's
// composition, then the state a fresh program starts with; and the default
// first layer every new scene gets.
#include "core/Director.h"

#include "core/BoneServices.h"
#include "core/DirectorUtilitiesHost.h"
#include "core/DisplayService.h"
#include "core/EffectServices.h"
#include "core/ImportExportService.h"
#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/StopMotionServices.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/MarkerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"

#include "assets/BrushAssetSources.h"
#include "core/CacheFolder.h"
#include "core/DirectorWindow.h"
#include "core/ProgramComposition.h"
#include "core/ProjectPaletteService.h"
#include "core/SceneProjectFiles.h"
#include "core/SoundServices.h"
#include "core/canvasedit/IKTool.h"
#include "geometry/Utilities.h"
#include "model/ColorPalette.h"
#include "settings/SceneDefaults.h"

#include <QTimer>

namespace {

// Has to be set before the first call of Director::instance(), because the constructor runs it; it
// is null until then.
ProgramComposition programComposition = nullptr;

} // namespace

// The tween type goes on the key at frame 0, so the layer starts with a key to draw on and not
// with an empty frame map.
Layer Director::defaultSceneLayer(int tweenType) {
    Layer layer;
    layer.name = tr("Layer 1");
    Frame first;
    first.tweenType = tweenType;
    layer.frames[0] = first;
    return layer;
}

void setProgramComposition(ProgramComposition composition) {
    programComposition = composition;
}

Director* Director::instance() {
    // Built on the first call and destroyed at program exit. Code that the constructor runs must
    // use the hub reference it is handed: entering this function again while the static is still
    // being initialised is undefined behaviour.
    static Director hub;
    return &hub;
}

Director::Director()
    : QObject(nullptr) {
    // The services take a reference to a hub that is still being built, so a service's constructor
    // cannot count on those made further down.
    m_playback = std::make_unique<PlaybackService>(*this);
    m_display = std::make_unique<DisplayService>(*this);
    m_toolSettings = std::make_unique<ToolSettingsService>(*this);
    m_tools = std::make_unique<ToolService>(*this);
    m_selection = std::make_unique<SelectionService>(*this);
    m_frames = std::make_unique<FrameService>(*this);
    m_keys = std::make_unique<KeyEditService>(*this);
    m_sceneKeys = std::make_unique<SceneKeyService>(*this);
    m_keyDrags = std::make_unique<KeyDragService>(*this);
    m_timelineCells = std::make_unique<TimelineCellService>(*this);
    m_layerCommands = std::make_unique<LayerService>(*this);
    m_clipChanges = std::make_unique<ClipChangeService>(*this);
    m_canvasInput = std::make_unique<CanvasInputService>(*this);
    m_imageCommands = std::make_unique<ImageCommandService>(*this);
    m_figures = std::make_unique<FigureEditService>(*this);
    m_styles = std::make_unique<StyleService>(*this);
    m_clips = std::make_unique<ClipService>(*this);
    m_characterCommands = std::make_unique<CharacterService>(*this);
    // qFatal ends the program, so the null function below is never called.
    if (!programComposition)
        qFatal("The hub was reached before the program's composition was installed");
    // Runs once the services above exist, but before the export, marker and palette services do,
    // so a composition must not reach for those three.
    programComposition(*this);
    m_exports = std::make_unique<ImportExportService>(*this);
    m_markerCommands = std::make_unique<MarkerService>(*this);
    m_palette = std::make_unique<ProjectPaletteService>(*this);
    // Forwards to the palette service, so it has to come after that service is made.
    resetProjectPalette();
    clearCacheFolder();
    utilities = &Utilities::instance();
    layers.push_back(defaultSceneLayer(defaultNewSceneTweenType()));
    // No pointer is kept because the host is a child of the hub, and Qt deletes children with
    // their parent.
    new DirectorUtilitiesHost(*this, *utilities);

    playback().currentKey = 0;
    selection().selectedFrames = {0};
    // The raw pointer is taken before the move, which leaves ik null. The registry owns the tool;
    // ikTool only borrows it and is good for as long as the registry entry lives.
    auto ik = std::make_unique<IKTool>(this);
    tools().ikTool = ik.get();
    tools().toolRegistry.emplace(ToolId::IK, std::move(ik));
    setBrushPanelServices(&toolSettings());
    // These are addresses of the hub's own stores, which is why the destructor empties the list
    // again.
    brushAssetSources() = {&userStamps, &userTileTextures, &embeddedStamps, &embeddedTextures,
                           &fillTextureLibrary};
}

// The service members are destroyed only after this body has run, so they can still answer the
// calls made here. Whatever outlives the hub and points to it or its services is cut loose first.
Director::~Director() {
    // A save in progress finishes before the scene it reads goes away.
    sceneProjectFiles().finishSaves();
    // Services go before the host (a child) does.
    if (utilities)
        utilities->setHost(nullptr);
    setBrushPanelServices(nullptr);
    // The composition registered this hub's rig, motion, sound, stop motion and project files;
    // they go with it.
    setBoneServices(nullptr);
    setMotionServices(nullptr);
    setSoundServices(nullptr);
    setStopMotionServices(nullptr);
    setSceneProjectFiles(nullptr);
    brushAssetSources() = {};
    // And its effects, morphs and physics.
    setEffectServices(nullptr);
    setMorphServices(nullptr);
    setPhysicsServices(nullptr);
}

// The constructor calls this too, so a run starts by clearing the cache.
void Director::clearCacheFolder() {
    removeCacheFiles(applicationCacheFolder());
    removeEndedRunCacheFolders();
}

void Director::resetProjectPalette() {
    palette().resetProjectPalette();
}
