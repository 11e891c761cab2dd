#include "physics/PhysicsService.h"

#include "core/Hub.h"
#include "physics/PhysicsPreviewSnapshot.h"

PhysicsService::PhysicsService(Hub& director)
    : DirectorService(director) {}

PhysicsService::~PhysicsService() = default;
