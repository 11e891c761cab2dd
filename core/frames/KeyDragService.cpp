// The key-drag service is made here; its drags live in
// KeyDragServiceMoves.cpp.
#include "core/frames/KeyDragService.h"

#include "core/Hub.h"

KeyDragService::KeyDragService(Hub& hub)
    : HubService(hub) {}

KeyDragService::~KeyDragService() = default;
