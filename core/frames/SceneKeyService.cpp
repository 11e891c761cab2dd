#include "core/frames/SceneKeyService.h"

#include "core/Hub.h"

SceneKeyService::SceneKeyService(Hub& director)
    : DirectorService(director) {}

SceneKeyService::~SceneKeyService() = default;
