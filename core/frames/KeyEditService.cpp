#include "core/frames/KeyEditService.h"

#include "core/Hub.h"

KeyEditService::KeyEditService(Hub& director)
    : DirectorService(director) {}

KeyEditService::~KeyEditService() = default;
