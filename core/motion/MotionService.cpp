#include "core/motion/MotionService.h"

#include "core/Hub.h"

MotionService::MotionService(Hub& director)
    : DirectorService(director) {}

MotionService::~MotionService() = default;
