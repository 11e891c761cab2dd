#include "physics/PhysicsService.h"

#include "core/Director.h"

PhysicsService::PhysicsService(Director& director)
    : DirectorService(director) {}

PhysicsService::~PhysicsService() = default;
