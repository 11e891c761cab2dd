#pragma once

#include <QPointF>

#include <vector>

class Hub;
class Figure;
class PhysicsWorld;
struct PhysicsBodySpec;

// One segment body of a ragdoll, with the segment's ends in its frame (m).
struct RagdollPart {
    int layerKey = -1;
    int figureId = -1;
    int segmentIndex = -1;
    int parentSegmentIndex = -1;
    int segmentId = -1;
    int parentSegmentId = -1;
    int body = -1;
    QPointF localStart;
    QPointF localEnd;
};

struct RagdollBodies {
    int layerKey = -1;
    int figureId = -1;
    std::vector<RagdollPart> parts;
};

// Collision groups of the ragdolls of one run: -1, -2, ... so that no two
// ragdolls share one, whatever their layers and ids.
class RagdollGroups {
public:
    int next() { return --m_last; }

private:
    int m_last = 0;
};

// A dynamic body per segment, hinged to its parent by a spring as stiff as
// the ragdoll amount leaves it; false, with nothing made, for a figure
// without segments or a body that is not dynamic.
bool buildRagdoll(Hub& hub, PhysicsWorld& world, int ground, const PhysicsBodySpec& spec,
                  const Figure& figure, double pixelsPerMetre, int collisionGroup,
                  RagdollBodies& out);
