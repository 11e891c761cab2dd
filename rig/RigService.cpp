// The rig service is made here; its targets, bones, curves, rigidity and
// overlays live in its other sources.
#include "rig/RigService.h"

#include "core/Hub.h"

RigService::RigService(Hub& hub)
    : HubService(hub) {}

RigService::~RigService() = default;
