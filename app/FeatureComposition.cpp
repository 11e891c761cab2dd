#include "app/FeatureComposition.h"

#include "core/Director.h"
#include "core/ProgramComposition.h"
#include "library/LibraryService.h"

namespace {

void composeFeatures(Director& hub) {
    hub.registerFeature(makeFeature<LibraryService>(hub));
}

} // namespace

void installFeatureComposition() {
    setProgramComposition(composeFeatures);
}
