#include "core/clips/ClipService.h"

#include "core/Director.h"

ClipService::ClipService(Director& director)
    : DirectorService(director) {}

ClipService::~ClipService() = default;
