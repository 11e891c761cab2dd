#include "physics/PhysicsService.h"

#include "core/Hub.h"
#include "physics/PhysicsPreviewSnapshot.h"

#include <QTimer>

PhysicsService::PhysicsService(Hub& hub)
    : HubService(hub) {
    liveDynamicsRedrawTimer = new QTimer(this);
    connect(liveDynamicsRedrawTimer, &QTimer::timeout, this,
            &PhysicsService::livePhysicsRedrawStep);
    liveDynamicsTimer = new QTimer(this);
    connect(liveDynamicsTimer, &QTimer::timeout, this, [this] { tickLiveDynamics(true); });
}

PhysicsService::~PhysicsService() = default;
