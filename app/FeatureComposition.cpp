/*
 * Builds the feature services in a fixed order and ties them to the hub. The usual pattern is to
 * make a service, pass its plain pointer to the setter of the interface it implements, then move
 * its ownership into the hub. Project files come first because the sound and stop-motion services
 * take a reference to them, and the tool registry is filled last.
 */
#include "app/FeatureComposition.h"

#include "audio/TSoundOutputDevice.h"
#include "core/BoneServices.h"
#include "core/Director.h"
#include "core/EffectServices.h"
#include "core/MorphServices.h"
#include "core/MotionServices.h"
#include "core/PhysicsServices.h"
#include "core/ProgramComposition.h"
#include "core/SceneProjectFiles.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "fx/FxService.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "morphs/MorphService.h"
#include "motion/FaceBuildServices.h"
#include "motion/MotionService.h"
#include "physics/PhysicsService.h"
#include "project/ProjectFileService.h"
#include "rig/RigService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionService.h"
#include "tools/ToolRegistry.h"

#include <QTimer>

namespace {

// 300000 ms are 300 seconds, or five minutes.
constexpr int autosaveIntervalMs = 300000;

// Makes the feature, hands the scene services the interface it implements
// and gives it to the hub.
template <class S, class I> void composeFeature(Director& hub, void (*setServices)(I*)) {
    auto service = makeFeature<S>(hub);
    setServices(service.get());
    hub.registerFeature(std::move(service));
}

void composeSound(Director& hub, ProjectFileService& projectFiles) {
    auto sound = makeFeature<SoundService>(hub, projectFiles);
    // The timer belongs to the hub and is not started here. With the service as the receiver, the
    // connection ends when the service is destroyed, even if the timer lives on.
    sound->soundPreviewTimer = new QTimer(&hub);
    QObject::connect(sound->soundPreviewTimer, &QTimer::timeout, sound.get(),
                     &SoundService::updateSoundPreviewPosition);
    sound->setSoundOutput(nullptr);
    setSoundServices(sound.get());
    hub.registerFeature(std::move(sound));
}

// Written out because the constructor needs the project files as well, which composeFeature cannot
// pass.
void composeStopMotion(Director& hub, ProjectFileService& projectFiles) {
    auto stopMotion = makeFeature<StopMotionService>(hub, projectFiles);
    setStopMotionServices(stopMotion.get());
    hub.registerFeature(std::move(stopMotion));
}

// The project's files, and the sound and stop-motion services that keep
// their media in them.
void composeProjectFiles(Director& hub) {
    auto projectFiles = makeFeature<ProjectFileService>(hub);
    setSceneProjectFiles(projectFiles.get());
    // Owned by the service, so autosaving stops when the service is destroyed.
    projectFiles->autosaveTimer = new QTimer(projectFiles.get());
    QObject::connect(projectFiles->autosaveTimer, &QTimer::timeout, projectFiles.get(),
                     &ProjectFileService::autosave);
    // The timer repeats, and its first autosave comes one full interval after the start.
    projectFiles->autosaveTimer->start(autosaveIntervalMs);
    projectFiles->pruneBackups();
    // Both calls need the owner still filled, so the project files are registered only after them.
    composeSound(hub, *projectFiles);
    composeStopMotion(hub, *projectFiles);
    hub.registerFeature(std::move(projectFiles));
}

void composeFeatures(Director& hub) {
    composeProjectFiles(hub);
    composeFeature<FxService>(hub, setEffectServices);
    composeFeature<MorphService>(hub, setMorphServices);
    composeFeature<PhysicsService>(hub, setPhysicsServices);
    composeFeature<RigService>(hub, setBoneServices);
    composeFeature<LipSyncService>(hub, setFaceBuildServices);
    composeFeature<MotionService>(hub, setMotionServices);
    hub.registerFeature(makeFeature<LibraryService>(hub));
    // Runs once all the features above are registered with the hub.
    fillToolRegistry(hub);
}

} // namespace

void installFeatureComposition() {
    // Passes the function itself, not its result: the services are made when it is called with a
    // hub.
    setProgramComposition(composeFeatures);
}
