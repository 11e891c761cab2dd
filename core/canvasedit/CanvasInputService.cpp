#include "core/canvasedit/CanvasInputService.h"

#include "core/Director.h"

CanvasInputService::CanvasInputService(Director& director)
    : DirectorService(director) {}

CanvasInputService::~CanvasInputService() = default;
