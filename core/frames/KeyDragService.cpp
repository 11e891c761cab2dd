#include "core/frames/KeyDragService.h"

#include "core/Hub.h"

KeyDragService::KeyDragService(Hub& hub)
    : HubService(hub) {}

KeyDragService::~KeyDragService() = default;
