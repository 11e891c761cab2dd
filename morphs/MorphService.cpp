#include "morphs/MorphService.h"

#include "core/Director.h"

MorphService::MorphService(Director& director)
    : DirectorService(director) {}

MorphService::~MorphService() = default;
