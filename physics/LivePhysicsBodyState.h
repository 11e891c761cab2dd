#pragma once

#include <QPointF>

// A figure's rigid body in the live physics run at one frame.
struct LivePhysicsBodyState {
    bool valid = false;
    QPointF position;
    double rotation = 0.0;
    QPointF linearVelocity;
    double angularVelocity = 0.0;
};
