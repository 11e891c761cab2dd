// The clip-change service is made here; its keys live in
// ClipChangeServiceKeys.cpp.
#include "core/frames/ClipChangeService.h"

#include "core/Hub.h"

ClipChangeService::ClipChangeService(Hub& hub)
    : HubService(hub) {}

ClipChangeService::~ClipChangeService() = default;
