// The canvas-input service and the polyfill editor it owns.
#include "core/canvasedit/CanvasInputService.h"

#include "core/Hub.h"

CanvasInputService::CanvasInputService(Hub& hub)
    : HubService(hub)
    , m_polyfills(hub) {}

CanvasInputService::~CanvasInputService() = default;
