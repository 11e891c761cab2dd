#include "core/frames/TimelineCellService.h"

#include "core/Hub.h"

TimelineCellService::TimelineCellService(Hub& hub)
    : HubService(hub) {}

TimelineCellService::~TimelineCellService() = default;
