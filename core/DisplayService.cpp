#include "core/DisplayService.h"

#include "core/Hub.h"

DisplayService::DisplayService(Hub& director)
    : DirectorService(director) {}

DisplayService::~DisplayService() = default;
