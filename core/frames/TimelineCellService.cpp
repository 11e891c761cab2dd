#include "core/frames/TimelineCellService.h"

#include "core/Director.h"

TimelineCellService::TimelineCellService(Director& director)
    : DirectorService(director) {}

TimelineCellService::~TimelineCellService() = default;
