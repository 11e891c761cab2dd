#include "app/FeatureComposition.h"

#include "core/BoneServices.h"
#include "core/Director.h"
#include "core/ProgramComposition.h"
#include "core/motion/FaceBuildServices.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "rig/RigService.h"
#include "tools/ToolRegistry.h"

namespace {

void composeFeatures(Director& hub) {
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
