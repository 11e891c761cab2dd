// The canvas-input service and the polyfill editor and menus it owns.
#include "core/canvasedit/CanvasInputService.h"

#include "core/Hub.h"

CanvasInputService::CanvasInputService(Hub& hub)
    : HubService(hub)
    , m_polyfills(hub)
    , m_menus(hub) {}

CanvasInputService::~CanvasInputService() = default;
