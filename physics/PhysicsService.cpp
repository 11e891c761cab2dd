#include "physics/PhysicsService.h"

#include "core/Director.h"
#include "physics/PhysicsPreviewSnapshot.h"

PhysicsService::PhysicsService(Director& director)
    : DirectorService(director) {}

PhysicsService::~PhysicsService() = default;
