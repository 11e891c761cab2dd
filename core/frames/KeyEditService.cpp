#include "core/frames/KeyEditService.h"

#include "core/Director.h"

KeyEditService::KeyEditService(Director& director)
    : DirectorService(director) {}

KeyEditService::~KeyEditService() = default;
