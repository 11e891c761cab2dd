#include "core/frames/ClipChangeService.h"

#include "core/Director.h"

ClipChangeService::ClipChangeService(Director& director)
    : DirectorService(director) {}

ClipChangeService::~ClipChangeService() = default;
