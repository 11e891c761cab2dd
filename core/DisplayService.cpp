// The display service is made here; its onion-skin, overlay and dot options
// live in DisplayServiceOptions.cpp.
#include "core/DisplayService.h"

#include "core/Hub.h"

DisplayService::DisplayService(Hub& hub)
    : HubService(hub) {}

DisplayService::~DisplayService() = default;
