#include "core/figures/SelectionService.h"

#include "core/Hub.h"

SelectionService::SelectionService(Hub& director)
    : DirectorService(director) {}

SelectionService::~SelectionService() = default;
