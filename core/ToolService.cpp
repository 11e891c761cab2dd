#include "core/ToolService.h"

#include "core/Hub.h"
#include "tools/IKTool.h"
#include "tools/Tool.h"

ToolService::ToolService(Hub& director)
    : DirectorService(director) {}

ToolService::~ToolService() = default;
