/*
 * Compares two explosions; as the tolerance is relative, a coordinate of exactly 0 equals only
 * another exact 0.
 */
#include "model/PhysicsExplosion.h"

#include <QtGlobal>

bool PhysicsExplosion::operator==(const PhysicsExplosion& other) const {
    return id == other.id && qFuzzyCompare(x, other.x) && qFuzzyCompare(y, other.y) &&
           qFuzzyCompare(power, other.power) && qFuzzyCompare(radius, other.radius) &&
           qFuzzyCompare(cutoff, other.cutoff) && frame == other.frame &&
           frameSet == other.frameSet;
}
