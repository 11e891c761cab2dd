#include "core/DisplayService.h"

#include "core/Hub.h"

DisplayService::DisplayService(Hub& hub)
    : HubService(hub) {}

DisplayService::~DisplayService() = default;
