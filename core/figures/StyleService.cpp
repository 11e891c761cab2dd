#include "core/figures/StyleService.h"

#include "core/Hub.h"

StyleService::StyleService(Hub& director)
    : DirectorService(director) {}

StyleService::~StyleService() = default;
