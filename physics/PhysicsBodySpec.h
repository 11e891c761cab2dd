#pragma once

#include <QRectF>

class Figure;

// One figure's part in a physics run, read from the figure at the run's start.
struct PhysicsBodySpec {
    int layerKey = -1;
    int figureId = -1;
    int bodyType = 1; // 0 static, 1 dynamic, 2 kinematic; others act as dynamic
    double x = 0.0;
    double y = 0.0;
    double linearVelocityX = 0.0;
    double linearVelocityY = 0.0;
    double rotation = 0.0;        // degrees
    double angularVelocity = 0.0; // degrees per second
    double restitution = 0.1;
    double friction = 0.4;
    double linearDamping = 0.02;
    double angularDamping = 0.05;
    double gravityScale = 1.0;
    bool lockedRotation = false;
    bool pinned = false;
    bool allowSleep = false;
    double motorSpeed = 0.0; // degrees per second
    double motorTorque = 0.0;
    QRectF colliderBounds;
    double ragdollAmount = 0.0;
    double colliderPadding = 0.0;
};

PhysicsBodySpec makePhysicsBodySpec(const Figure& figure, int layerKey);

// The figure's bounds grown by the padding, at least 2 x 2 px; a figure
// without visible content gets a 40 px square around its position.
QRectF figureColliderBounds(const Figure& figure, double padding);
