// The selection service is made here; its commands live in
// SelectionServiceCommands.cpp.
#include "core/figures/SelectionService.h"

#include "core/Hub.h"

SelectionService::SelectionService(Hub& hub)
    : HubService(hub) {}

SelectionService::~SelectionService() = default;
