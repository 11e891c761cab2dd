#include "app/FeatureComposition.h"

#include "core/BoneServices.h"
#include "core/Director.h"
#include "core/ProgramComposition.h"
#include "library/LibraryService.h"
#include "rig/RigService.h"

namespace {

void composeFeatures(Director& hub) {
    auto rig = makeFeature<RigService>(hub);
    setBoneServices(rig.get());
    hub.registerFeature(std::move(rig));
    hub.registerFeature(makeFeature<LibraryService>(hub));
}

} // namespace

void installFeatureComposition() {
    setProgramComposition(composeFeatures);
}
