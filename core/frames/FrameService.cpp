#include "core/frames/FrameService.h"

#include "core/Hub.h"

FrameService::FrameService(Hub& director)
    : DirectorService(director) {}

FrameService::~FrameService() = default;
