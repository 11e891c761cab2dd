// The key-edit service is made here; its commands live in the
// KeyEditService*.cpp files by theme.
#include "core/frames/KeyEditService.h"

#include "core/Hub.h"

KeyEditService::KeyEditService(Hub& hub)
    : HubService(hub) {}

KeyEditService::~KeyEditService() = default;

void KeyEditService::clearSceneState() {
    clearStepDragSnapshot();
}
