#include "core/motion/MotionService.h"

#include "core/Hub.h"
#include "core/motion/MotionMappingHost.h"

MotionService::MotionService(Hub& director)
    : DirectorService(director)
    , m_host(std::make_unique<MotionMappingHost>(director)) {}

MotionService::~MotionService() = default;
