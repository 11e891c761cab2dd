#include "core/frames/TimelineCellService.h"

#include "core/Hub.h"

TimelineCellService::TimelineCellService(Hub& director)
    : DirectorService(director) {}

TimelineCellService::~TimelineCellService() = default;
