#include "core/ToolSettingsService.h"

#include "core/Director.h"

ToolSettingsService::ToolSettingsService(Director& director)
    : DirectorService(director) {}

ToolSettingsService::~ToolSettingsService() = default;
