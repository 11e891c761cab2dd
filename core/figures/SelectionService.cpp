#include "core/figures/SelectionService.h"

#include "core/Director.h"

SelectionService::SelectionService(Director& director)
    : DirectorService(director) {}

SelectionService::~SelectionService() = default;
