#include "core/ToolService.h"

#include "core/Director.h"
#include "tools/IKTool.h"
#include "tools/Tool.h"

ToolService::ToolService(Director& director)
    : DirectorService(director) {}

ToolService::~ToolService() = default;
