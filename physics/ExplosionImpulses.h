#pragma once

#include "model/PhysicsExplosion.h"

#include <QPointF>
#include <QRectF>

#include <vector>

class PhysicsWorld;

// Where and when scene explosions act. An explosion's centre is relative to
// the scene rectangle (-1 left or top edge, +1 right or bottom edge); radius
// and cutoff are fractions of half the scene's larger side; its frame is a
// timeline frame when set, else an offset from the run's start.

int explosionEffectiveFrame(const PhysicsExplosion& explosion, int simulationStart);
// Whether it fires on that step of a run at that timeline frame; the extra
// frame fires too on step 0.
bool explosionFiresAt(const PhysicsExplosion& explosion, int stepIndex, int timelineFrame,
                      int extraFrame);

// The impulses of the explosions firing at this step.
void applyExplosionsToWorld(PhysicsWorld& world, const std::vector<PhysicsExplosion>& explosions,
                            const QRectF& scene, int stepIndex, int timelineFrame,
                            double pixelsPerMetre, int extraFrame);

// A point body of the live session an explosion may kick (px, px/s).
struct ExplosionTarget {
    QPointF position;
    QPointF* velocity = nullptr;
    double* angularVelocity = nullptr;
    QRectF bounds; // relative to the position; null without extent
};

void applyExplosionsToPointBodies(const std::vector<PhysicsExplosion>& explosions,
                                  const QRectF& scene, int stepIndex, int timelineFrame,
                                  std::vector<ExplosionTarget>& targets, int extraFrame);
