#include "core/frames/LayerService.h"

#include "core/Hub.h"

LayerService::LayerService(Hub& director)
    : DirectorService(director) {}

LayerService::~LayerService() = default;
