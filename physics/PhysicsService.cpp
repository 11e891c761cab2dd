// The physics service is made here, with the timers that redraw live
// dynamics and live physics.
#include "physics/PhysicsService.h"

#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "physics/PhysicsPreviewSnapshot.h"

#include <QTimer>

PhysicsService::PhysicsService(Hub& hub)
    : HubService(hub) {
    liveDynamicsRedrawTimer = new QTimer(this);
    connect(liveDynamicsRedrawTimer, &QTimer::timeout, this,
            &PhysicsService::livePhysicsRedrawStep);
    liveDynamicsTimer = new QTimer(this);
    connect(liveDynamicsTimer, &QTimer::timeout, this, [this] { tickLiveDynamics(true); });
    // The live simulation steps from the frames: an edit of them starts it again.
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (change.parts & (SceneChange::LayerFrames | SceneChange::KeyContent))
                    invalidateLivePhysics();
            });
}

PhysicsService::~PhysicsService() = default;
