#include "core/frames/SceneKeyService.h"

#include "core/Hub.h"

SceneKeyService::SceneKeyService(Hub& hub)
    : HubService(hub) {}

SceneKeyService::~SceneKeyService() = default;
