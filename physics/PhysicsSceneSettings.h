#pragma once

// The physics settings a scene file carries, each at the value a scene
// without them has.
struct PhysicsSceneSettings {
    bool physicsCanvasBounds = true;
    double gravityAngle = 90.0;
    double gravityStrength = 1.0;

    friend bool operator==(const PhysicsSceneSettings&, const PhysicsSceneSettings&) = default;
};
