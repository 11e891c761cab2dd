// The tool service is made here; the current tool, the registry and the
// switching live in ToolServiceRegistry.cpp.
#include "core/ToolService.h"

#include "core/Hub.h"
#include "core/Tool.h"
#include "core/canvasedit/IKTool.h"

ToolService::ToolService(Hub& hub)
    : HubService(hub) {}

ToolService::~ToolService() = default;
