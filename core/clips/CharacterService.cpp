// The character service; its commands live in the Character*.cpp files and
// PhotoshopImport.cpp.
#include "core/clips/CharacterService.h"

#include "core/Hub.h"

CharacterService::CharacterService(Hub& hub)
    : HubService(hub) {}

CharacterService::~CharacterService() = default;

void CharacterService::clearSceneState() {
    characterWorkspaceActive = false;
    savedAnimationLayers.clear();
}
