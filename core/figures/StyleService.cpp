#include "core/figures/StyleService.h"

#include "core/Hub.h"

StyleService::StyleService(Hub& hub)
    : HubService(hub) {}

StyleService::~StyleService() = default;
