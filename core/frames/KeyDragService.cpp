#include "core/frames/KeyDragService.h"

#include "core/Director.h"

KeyDragService::KeyDragService(Director& director)
    : DirectorService(director) {}

KeyDragService::~KeyDragService() = default;
