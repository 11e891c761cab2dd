#include "stopmotion/StopMotionService.h"

#include "core/Director.h"

StopMotionService::StopMotionService(Director& director)
    : DirectorService(director) {}

StopMotionService::~StopMotionService() = default;
