#include "core/frames/ClipChangeService.h"

#include "core/Hub.h"

ClipChangeService::ClipChangeService(Hub& director)
    : DirectorService(director) {}

ClipChangeService::~ClipChangeService() = default;
