#pragma once

#include <QPointF>

#include <map>
#include <vector>

class Figure;
class Frame;
class PhysicsWorld;
struct PhysicsBodySpec;
struct RagdollBodies;

// A single rigid body of a run.
struct PhysicsBodyEntry {
    int layerKey = -1;
    int figureId = -1;
    int bodyType = 1;
    bool lockedRotation = false;
    int body = -1;
};

// A kinematic body standing for the point a physics figure hangs from on a
// parent without physics; it follows the parent's keyed pose.
struct AttachmentAnchor {
    int layerKey = -1;
    int figureId = -1;  // the parent
    int segmentId = -1; // on the parent; -1 its position
    int body = -1;
};

// Position (px) and angle (degrees) of the segment's end on the figure; the
// figure's own for a negative id. False when the figure has no such segment.
bool segmentAnchorPose(const Figure& figure, int segmentId, QPointF* position, double* angle);

std::vector<AttachmentAnchor> createAttachmentAnchors(PhysicsWorld& world,
                                                      const std::map<int, Frame>& startFrames,
                                                      const std::vector<int>& layers,
                                                      double pixelsPerMetre);

// Welds each attached physics figure to its parent's body or anchor, or
// hinges it there when pinned.
void createAttachmentJoints(PhysicsWorld& world, const std::map<int, Frame>& startFrames,
                            const std::vector<PhysicsBodyEntry>& bodies,
                            const std::vector<RagdollBodies>& ragdolls,
                            const std::vector<PhysicsBodySpec>& specs,
                            const std::vector<AttachmentAnchor>& anchors, double pixelsPerMetre);

// Moves every anchor onto its parent's keyed pose of the step, with the
// velocity that gets it there.
void updateAttachmentAnchors(PhysicsWorld& world, const std::vector<AttachmentAnchor>& anchors,
                             const std::map<int, std::vector<Frame>>& keyedFrames,
                             const std::map<int, Frame>& startFrames, int stepIndex, double dt,
                             double pixelsPerMetre);
