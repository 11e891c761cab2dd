#include "rig/RigService.h"

#include "core/Hub.h"

RigService::RigService(Hub& director)
    : DirectorService(director) {}

RigService::~RigService() = default;
