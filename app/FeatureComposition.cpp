#include "app/FeatureComposition.h"

#include "audio/TSoundOutputDevice.h"
#include "core/BoneServices.h"
#include "core/Director.h"
#include "core/ProgramComposition.h"
#include "core/SoundServices.h"
#include "core/StopMotionServices.h"
#include "core/motion/FaceBuildServices.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "project/ProjectFileService.h"
#include "rig/RigService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionService.h"

#include <QTimer>

namespace {

void composeSound(Director& hub) {
    auto sound = makeFeature<SoundService>(hub, hub.projectFiles());
    sound->soundPreviewTimer = new QTimer(&hub);
    QObject::connect(sound->soundPreviewTimer, &QTimer::timeout, sound.get(),
                     &SoundService::updateSoundPreviewPosition);
    sound->setSoundOutput(nullptr);
    setSoundServices(sound.get());
    hub.registerFeature(std::move(sound));
}

void composeStopMotion(Director& hub) {
    auto stopMotion = makeFeature<StopMotionService>(hub, hub.projectFiles());
    setStopMotionServices(stopMotion.get());
    hub.registerFeature(std::move(stopMotion));
}

void composeFeatures(Director& hub) {
    composeSound(hub);
    composeStopMotion(hub);
    auto rig = makeFeature<RigService>(hub);
    setBoneServices(rig.get());
    hub.registerFeature(std::move(rig));
    auto lipSync = makeFeature<LipSyncService>(hub);
    setFaceBuildServices(lipSync.get());
    hub.registerFeature(std::move(lipSync));
    hub.registerFeature(makeFeature<LibraryService>(hub));
}

} // namespace

void installFeatureComposition() {
    setProgramComposition(composeFeatures);
}
