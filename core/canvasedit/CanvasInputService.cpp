#include "core/canvasedit/CanvasInputService.h"

#include "core/Hub.h"

CanvasInputService::CanvasInputService(Hub& director)
    : DirectorService(director) {}

CanvasInputService::~CanvasInputService() = default;
