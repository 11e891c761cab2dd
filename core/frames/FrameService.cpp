#include "core/frames/FrameService.h"

#include "core/Director.h"

FrameService::FrameService(Director& director)
    : DirectorService(director) {}

FrameService::~FrameService() = default;
