#include "core/frames/MarkerService.h"

#include "core/Director.h"

MarkerService::MarkerService(Director& director)
    : DirectorService(director) {}

MarkerService::~MarkerService() = default;
