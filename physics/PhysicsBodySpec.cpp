/*
 * Gathers what a physics run needs to know about one figure into a plain record, limiting bounce,
 * friction and damping to usable ranges on the way. The record's collider box starts from the
 * figure's bounding rectangle, which is then padded and kept from collapsing.
 */
#include "physics/PhysicsBodySpec.h"

#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>

PhysicsBodySpec makePhysicsBodySpec(const Figure& figure, int layerKey) {
    PhysicsBodySpec spec;
    spec.layerKey = layerKey;
    spec.figureId = figure.id;
    spec.bodyType = figure.physicsBodyType();
    spec.x = figure.location.x();
    spec.y = figure.location.y();
    spec.linearVelocityX = figure.physicsLinearVelocityX();
    spec.linearVelocityY = figure.physicsLinearVelocityY();
    spec.rotation = figure.rotation;
    spec.angularVelocity = figure.physicsAngularVelocity();
    // Only restitution, friction and the two dampings are limited; velocities, gravity scale and
    // motor values pass through, so a negative gravity scale stays negative.
    spec.restitution = std::clamp(figure.physicsRestitution(), 0.0, 1.0);
    spec.friction = std::clamp(figure.physicsFriction(), 0.0, 1.0);
    spec.linearDamping = std::max(figure.physicsLinearDamping(), 0.0);
    spec.angularDamping = std::max(figure.physicsAngularDamping(), 0.0);
    spec.gravityScale = figure.physicsGravityScale();
    spec.lockedRotation = figure.physicsLockedRotation();
    spec.pinned = figure.physicsPinned();
    spec.allowSleep = figure.physicsAllowSleep();
    spec.motorSpeed = figure.physicsMotorSpeed();
    spec.motorTorque = figure.physicsMotorTorque();
    spec.colliderBounds = figureColliderBounds(figure, figure.physicsColliderPadding());
    spec.ragdollAmount = figure.physicsRagdollAmount();
    spec.colliderPadding = figure.physicsColliderPadding();
    return spec;
}

QRectF figureColliderBounds(const Figure& figure, double padding) {
    QRectF bounds = Utilities::instance().figureBoundingRect(figure, false).rectangle.normalized();
    // Nothing visible: a small square where the figure stands.
    if (!bounds.isValid() || bounds.isNull())
        bounds = QRectF(figure.location - QPointF(20.0, 20.0), QSizeF(40.0, 40.0));
    if (std::abs(padding) > 1e-9)
        bounds.adjust(-padding, -padding, padding, padding);
    // Comes after the padding because a negative padding can overshoot: 10 px wide with -6 gives
    // -2, which is raised to 2. The left and top edges stay where the padding put them.
    bounds.setWidth(std::max(bounds.width(), 2.0));
    bounds.setHeight(std::max(bounds.height(), 2.0));
    return bounds;
}
