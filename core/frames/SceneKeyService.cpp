#include "core/frames/SceneKeyService.h"

#include "core/Director.h"

SceneKeyService::SceneKeyService(Director& director)
    : DirectorService(director) {}

SceneKeyService::~SceneKeyService() = default;
