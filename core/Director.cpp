#include "core/Director.h"

#include "app/MainWindow.h"
#include "app/SceneDefaults.h"
#include "canvas/Viewer.h"
#include "color/ColorPalette.h"
#include "color/ProjectPalette.h"
#include "core/CacheFolder.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"
#include "tools/IKTool.h"
#include "tools/Tool.h"

#include <QAction>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

namespace {

constexpr int autosaveIntervalMs = 300000;

Layer defaultSceneLayer(int tweenType) {
    Layer layer;
    layer.name = Director::tr("Layer 1");
    Frame first;
    first.tweenType = tweenType;
    layer.frames[0] = first;
    return layer;
}

} // namespace

Director* Director::instance() {
    static Director director;
    return &director;
}

Director::Director()
    : QObject(nullptr)
    , m_warningRunner(showOptionalWarningBox) {
    resetProjectPalette();
    clearCacheFolder();
    layers.push_back(defaultSceneLayer(defaultNewSceneTweenType()));

    autosaveTimer = new QTimer(this);
    connect(autosaveTimer, &QTimer::timeout, this, &Director::autosave);
    autosaveTimer->start(autosaveIntervalMs);

    liveDynamicsRedrawTimer = new QTimer(this);
    connect(liveDynamicsRedrawTimer, &QTimer::timeout, this, &Director::livePhysicsRedrawStep);
    liveDynamicsTimer = new QTimer(this);
    connect(liveDynamicsTimer, &QTimer::timeout, this, &Director::liveDynamicsTick);
    soundPreviewTimer = new QTimer(this);
    connect(soundPreviewTimer, &QTimer::timeout, this, &Director::soundPreviewTick);

    mediaPlayer = new QMediaPlayer(this);
    audioOutput = new QAudioOutput(this);
    mediaPlayer->setAudioOutput(audioOutput);

    currentKey = 0;
    selectedFrames = {0};
    ikTool = std::make_unique<IKTool>(this);
    fillToolRegistry();
    pruneBackups();
}

Director::~Director() {
    // A save in progress finishes before the scene it reads goes away.
    if (saveThread.joinable())
        saveThread.join();
}

void Director::clearGroupCache() {
    groupFrameCache.clear();
    ++groupsRevision;
}

void Director::clearCacheFolder() {
    removeCacheFiles(applicationCacheFolder());
}

void Director::resetProjectPalette() {
    ColorPalette& palette = projectPalette();
    palette.id = QStringLiteral("project");
    palette.name = tr("Project Colors");
    palette.swatches.clear();
    palette.builtIn = false;
    for (int slot = 0; slot < toolColorSlotCount; ++slot) {
        toolStrokeLinks[slot].unlink();
        toolFillLinks[slot].unlink();
    }
    emit projectPaletteChanged();
}

void Director::setWarningRunner(OptionalWarningRunner runner) {
    m_warningRunner = runner ? std::move(runner) : OptionalWarningRunner(showOptionalWarningBox);
}

void Director::showOptionalWarning(const QString& settingsKey, const QString& title,
                                   const QString& text) {
    // The choice lives in the settings file, so without a window there is no
    // one to ask and nowhere to keep the answer.
    if (!mainWindow || mainWindow->getSettingBool(settingsKey))
        return;
    if (m_warningRunner(mainWindow, title, text))
        mainWindow->updateSettingBool(settingsKey, true);
}

void Director::resetScene(int width, int height) {
    liveMotionDriveActive = false;
    liveDynamicsOn = false;
    liveDynamicsTimer->stop();
    if (playing)
        return;

    invalidateCaches();
    const int tweenType = readDefaultInterpolation(mainWindow);
    layers.clear();
    layers.push_back(defaultSceneLayer(tweenType));
    propKeyframes.clear();
    soundClips.clear();
    resetProjectPalette();
    markers.clear();
    thumbnails.clear();
    hasMarkers = false;
    images.clear();
    imageGroups.clear();
    groups.clear();
    clearGroupCache();
    sceneWidth = width;
    sceneHeight = height;

    currentLayer = 0;
    currentKey = 0;
    playhead = 0;
    displayedFrame = 0;
    onTweenFrame = false;
    selectionFocus = 0;
    selectedFrames = {0};
    selectedFigureIds.clear();
    selectedSegmentPairs.clear();
    primaryFigureId = -1;
    selectedSegment = -1;
    selectedPolyfill = -1;
    pendingPolyfillPoints.clear();
    inkStrokePreview = InkStrokeMesh();
    timelineRowKind = -1;
    timelineSelection.clear();

    explosions.clear();
    nextExplosionId = 1;
    simulateEntireScene = true;
    physicsRangeStart = 1;
    physicsRangeEnd = 1;
    livePhysicsPreview.clear();

    editingClip = false;
    editingClipId = -1;
    sceneLayersAside.clear();
    clipEditStack.clear();
    characterWorkspaceActive = false;
    characterLayersAside.clear();
    morphSessionOpen = false;
    morphSessionDirty = false;
    morphRenames.clear();

    if (QAction* first = Commands::instance()->find(QStringLiteral("layer0"))) {
        first->setIcon(QIcon(QStringLiteral(":/Resources/layer1.png")));
        first->setToolTip(tr("Layer 1; hold for visibility"));
        first->setChecked(true);
    }
    for (const QString& id : {QStringLiteral("layer1"), QStringLiteral("layer2")}) {
        if (QAction* action = Commands::instance()->find(id))
            action->setChecked(false);
    }
    if (frameViewer) {
        frameViewer->updateStripWidth();
        frameViewer->update();
    }
    if (advancedTimeline)
        advancedTimeline->refresh();
    if (viewer) {
        viewer->sceneWidth = width;
        viewer->sceneHeight = height;
        viewer->invalidateOnionSkins();
    }
    Undo::instance()->clear();

    ensureInitialBackgroundKey();
    updateThumbnail(currentKey);
    updateViewer(false);

    fps = rememberFps ? validFrameRate(lastFps) : 12;
    StopMotionHost::instance()->frameRate = fps;
    emit updateFps(fps);
    modified = false;
    projectPath = QStringLiteral("Untitled");
    emit updateTitle();

    soundtrackStale = true;
    StopMotionSession::instance()->resetForNewScene();
    captureImagesStale = true;
    linkedImagesStale = true;
    updateProperties();
}
