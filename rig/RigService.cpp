#include "rig/RigService.h"

#include "core/Director.h"

RigService::RigService(Director& director)
    : DirectorService(director) {}

RigService::~RigService() = default;
