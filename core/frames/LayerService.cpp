#include "core/frames/LayerService.h"

#include "core/Director.h"

LayerService::LayerService(Director& director)
    : DirectorService(director) {}

LayerService::~LayerService() = default;
