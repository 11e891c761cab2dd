#include "morphs/MorphService.h"

#include "core/Hub.h"

MorphService::MorphService(Hub& director)
    : DirectorService(director) {}

MorphService::~MorphService() = default;
