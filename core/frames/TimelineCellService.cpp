// The timeline-cell service is made here; its selections live in the
// TimelineCellService*.cpp files.
#include "core/frames/TimelineCellService.h"

#include "core/Hub.h"

TimelineCellService::TimelineCellService(Hub& hub)
    : HubService(hub) {}

TimelineCellService::~TimelineCellService() = default;
