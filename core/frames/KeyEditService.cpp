#include "core/frames/KeyEditService.h"

#include "core/Hub.h"

KeyEditService::KeyEditService(Hub& hub)
    : HubService(hub) {}

KeyEditService::~KeyEditService() = default;
