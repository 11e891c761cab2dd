#include "core/frames/KeyDragService.h"

#include "core/Hub.h"

KeyDragService::KeyDragService(Hub& director)
    : DirectorService(director) {}

KeyDragService::~KeyDragService() = default;
