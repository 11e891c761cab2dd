#include "app/FeatureComposition.h"

#include "core/BoneServices.h"
#include "core/Director.h"
#include "core/ProgramComposition.h"
#include "core/SceneProjectFiles.h"
#include "core/motion/FaceBuildServices.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "project/ProjectFileService.h"
#include "rig/RigService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionService.h"
#include "tools/ToolRegistry.h"

#include <QTimer>

namespace {

constexpr int autosaveIntervalMs = 300000;

// The project's files, and the sound and stop-motion services that keep
// their media in them.
void composeProjectFiles(Director& hub) {
    auto projectFiles = makeFeature<ProjectFileService>(hub);
    setSceneProjectFiles(projectFiles.get());
    projectFiles->autosaveTimer = new QTimer(projectFiles.get());
    QObject::connect(projectFiles->autosaveTimer, &QTimer::timeout, projectFiles.get(),
                     &ProjectFileService::autosave);
    projectFiles->autosaveTimer->start(autosaveIntervalMs);
    projectFiles->pruneBackups();
    hub.registerFeature(makeFeature<SoundService>(hub, *projectFiles));
    hub.registerFeature(makeFeature<StopMotionService>(hub, *projectFiles));
    hub.registerFeature(std::move(projectFiles));
}

void composeFeatures(Director& hub) {
    composeProjectFiles(hub);
    auto rig = makeFeature<RigService>(hub);
    setBoneServices(rig.get());
    hub.registerFeature(std::move(rig));
    auto lipSync = makeFeature<LipSyncService>(hub);
    setFaceBuildServices(lipSync.get());
    hub.registerFeature(std::move(lipSync));
    hub.registerFeature(makeFeature<LibraryService>(hub));
    fillToolRegistry(hub);
}

} // namespace

void installFeatureComposition() {
    setProgramComposition(composeFeatures);
}
