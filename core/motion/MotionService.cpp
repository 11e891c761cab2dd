#include "core/motion/MotionService.h"

#include "core/Director.h"

MotionService::MotionService(Director& director)
    : DirectorService(director) {}

MotionService::~MotionService() = default;
