#include "core/canvasedit/CanvasInputService.h"

#include "core/Hub.h"

CanvasInputService::CanvasInputService(Hub& hub)
    : HubService(hub) {}

CanvasInputService::~CanvasInputService() = default;
