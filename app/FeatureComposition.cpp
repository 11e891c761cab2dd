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

// Makes the feature, hands the scene services the interface it implements
// and gives it to the hub.
template <class S, class I> void composeFeature(Director& hub, void (*setServices)(I*)) {
    auto service = makeFeature<S>(hub);
    setServices(service.get());
    hub.registerFeature(std::move(service));
}

void composeFeatures(Director& hub) {
    composeFeature<FxService>(hub, setEffectServices);
    composeFeature<MorphService>(hub, setMorphServices);
    composeFeature<PhysicsService>(hub, setPhysicsServices);
    composeFeature<RigService>(hub, setBoneServices);
    composeFeature<LipSyncService>(hub, setFaceBuildServices);
    hub.registerFeature(makeFeature<LibraryService>(hub));
}

} // namespace

void installFeatureComposition() {
    setProgramComposition(composeFeatures);
}
