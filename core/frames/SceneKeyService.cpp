// The scene-key service is made here; camera and background keys live in
// SceneKeyServiceCamera.cpp, the resolved scene state in
// SceneKeyServiceResolvedState.cpp.
#include "core/frames/SceneKeyService.h"

#include "core/Hub.h"

SceneKeyService::SceneKeyService(Hub& hub)
    : HubService(hub) {}

SceneKeyService::~SceneKeyService() = default;
