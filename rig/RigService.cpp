#include "rig/RigService.h"

#include "core/Hub.h"

RigService::RigService(Hub& hub)
    : HubService(hub) {}

RigService::~RigService() = default;
