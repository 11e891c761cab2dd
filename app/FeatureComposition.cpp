#include "app/FeatureComposition.h"

#include "core/BoneServices.h"
#include "core/Director.h"
#include "core/EffectServices.h"
#include "core/MorphServices.h"
#include "core/PhysicsServices.h"
#include "core/ProgramComposition.h"
#include "core/motion/FaceBuildServices.h"
#include "fx/FxService.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "morphs/MorphService.h"
#include "physics/PhysicsService.h"
#include "rig/RigService.h"

namespace {

void composeFeatures(Director& hub) {
    auto effects = makeFeature<FxService>(hub);
    setEffectServices(effects.get());
    hub.registerFeature(std::move(effects));
    auto morphs = makeFeature<MorphService>(hub);
    setMorphServices(morphs.get());
    hub.registerFeature(std::move(morphs));
    auto physics = makeFeature<PhysicsService>(hub);
    setPhysicsServices(physics.get());
    hub.registerFeature(std::move(physics));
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
