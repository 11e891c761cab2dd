// The rig service is made here; its targets, bones, curves, rigidity and
// overlays live in its other sources.
#include "rig/RigService.h"

#include "core/Hub.h"

RigService::RigService(Hub& hub)
    : HubService(hub) {}

RigService::~RigService() = default;

void RigService::clearSceneState() {
    // The target, its bones and any edit, drag or bind pose under way name
    // figures of the scene that is gone; the bone tool's modes and brush
    // are the user's.
    rigTargetFigureId = -1;
    rigTargetSegmentId = -1;
    selectedBoneId = -1;
    rigEditTargetSet = false;
    rubberBand = BoneRubberBand();
    anchor = RigAnchor();
    pending = PendingRigEdit();
    meshEdgeEditOpen = false;
    snapshot = BindPoseSnapshot();
    boneDrag = BoneDragState();
    curveStraightened = false;
    lattice = PictureLattice();
}
