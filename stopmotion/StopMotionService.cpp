#include "stopmotion/StopMotionService.h"

#include "core/Hub.h"

StopMotionService::StopMotionService(Hub& director)
    : DirectorService(director) {}

StopMotionService::~StopMotionService() = default;
