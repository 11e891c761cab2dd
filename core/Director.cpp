#include "core/Director.h"

#include "core/CacheFolder.h"
#include "core/DirectorWindow.h"
#include "core/ProjectPalette.h"
#include "geometry/Utilities.h"
#include "model/ColorPalette.h"
#include "settings/SceneDefaults.h"
#include "settings/SettingsStore.h"
#include "brushes/BrushAssetSources.h"
#include "sound/MediaPlayerBackend.h"
#include "sound/TSoundOutputDevice.h"
#include "tools/IKTool.h"
#include "tools/Tool.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

namespace {

constexpr int autosaveIntervalMs = 300000;

} // namespace

Layer Director::defaultSceneLayer(int tweenType) {
    Layer layer;
    layer.name = tr("Layer 1");
    Frame first;
    first.tweenType = tweenType;
    layer.frames[0] = first;
    return layer;
}

Director* Director::instance() {
    static Director director;
    return &director;
}

Director::Director()
    : QObject(nullptr)
    , m_warningRunner(showOptionalWarningBox) {
    resetProjectPalette();
    clearCacheFolder();
    utilities = &Utilities::instance();
    layers.push_back(defaultSceneLayer(defaultNewSceneTweenType()));
    utilities->setDirector(this);

    autosaveTimer = new QTimer(this);
    connect(autosaveTimer, &QTimer::timeout, this, &Director::autosave);
    autosaveTimer->start(autosaveIntervalMs);

    liveDynamicsRedrawTimer = new QTimer(this);
    connect(liveDynamicsRedrawTimer, &QTimer::timeout, this, &Director::livePhysicsRedrawStep);
    liveDynamicsTimer = new QTimer(this);
    connect(liveDynamicsTimer, &QTimer::timeout, this, &Director::liveDynamicsTick);
    soundPreviewTimer = new QTimer(this);
    connect(soundPreviewTimer, &QTimer::timeout, this, &Director::soundPreviewTick);

    mediaPlayer = createMediaPlayer(this);
    if (mediaPlayer) {
        audioOutput = new QAudioOutput(this);
        mediaPlayer->setAudioOutput(audioOutput);
    }
    m_soundOutput = std::make_unique<TSoundOutputDevice>();

    currentKey = 0;
    selectedFrames = {0};
    ikTool = std::make_unique<IKTool>(this);
    fillToolRegistry();
    pruneBackups();
    setBrushPanelServices(this);
    brushAssetSources() = {&userStamps, &userTileTextures, &embeddedStamps, &embeddedTextures};
}

Director::~Director() {
    // A save in progress finishes before the scene it reads goes away.
    if (saveThread.joinable())
        saveThread.join();
    if (utilities)
        utilities->setDirector(nullptr);
    setBrushPanelServices(nullptr);
    brushAssetSources() = {};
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
    if (!mainWindow || mainWindow->settings().getSettingBool(settingsKey))
        return;
    if (m_warningRunner(mainWindow, title, text))
        mainWindow->settings().updateSettingBool(settingsKey, true);
}
