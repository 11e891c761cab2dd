#include "core/DisplayService.h"

#include "core/Director.h"

DisplayService::DisplayService(Director& director)
    : DirectorService(director) {}

DisplayService::~DisplayService() = default;
