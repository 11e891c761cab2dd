#include "core/frames/ClipChangeService.h"

#include "core/Hub.h"

ClipChangeService::ClipChangeService(Hub& hub)
    : HubService(hub) {}

ClipChangeService::~ClipChangeService() = default;
