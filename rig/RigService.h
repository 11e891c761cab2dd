#pragma once

#include "core/BoneServices.h"
#include "core/HubService.h"
#include "rig/PictureLattice.h"
#include "rig/RigEditState.h"
#include "rig/RigOverlay.h"
#include "rig/SkinBones.h"

#include <set>

// The bone tool's rig target, editing bones in bind pose, and applying rigs.
class RigService : public HubService, public BoneServices {
    Q_OBJECT

public:
    explicit RigService(Hub& hub);
    void clearSceneState() override;
    ~RigService() override;

    // ---- Keys and hosts --------------------------------------------------------------------
    Frame* currentKeyFrame() const;
    // The selected keys of the current layer when the current key is among
    // them, else the current key; sorted.
    std::vector<int> rigTargetFrames() const;
    std::vector<std::pair<int, Frame*>> rigTargetKeyFrames() const;
    SkinPictureSpace pictureSpaceOf(const Segment& host) const;
    SkinSimilarity hostSimilarity(const Figure& figure, const Segment& host,
                                  const SkinPictureSpace& space) const;
    // The target figure and host on the current key; false when either is missing.
    bool targetOnCurrentKey(Figure*& figure, Segment*& host) const;

    // ---- Target, bind pose and undo --------------------------------------------------------
    bool editBones(int figureId, int segmentId);
    void releaseBindPose();
    void restoreSnapshotPose(Frame& frame, const BindPoseSnapshot& snapshot) const;
    void beginRigEdit();
    void commitRigEdit();
    // Closes an open edit without an undo step.
    void dropRigEdit();
    void propagateRig(int figureId, int hostId, const std::vector<SegmentSkinBone>& bones);
    void syncRigPose(Figure& figure, Segment& host);
    void placeBoneSegments(Figure& figure, const Segment& host, const SkinPictureSpace& space);
    // Gives the figure's rigged segments without a picture record one, from
    // their vector, on every key of the current layer; true when a key changed.
    bool initRigPictures(const Figure& figure);
    void dropUnusedRig();

    // ---- Bone commands ---------------------------------------------------------------------
    bool addBone(int fromSegmentId, QPointF worldPoint, bool fromStart);
    void moveBoneJoint(int segmentId, QPointF worldPoint, bool moveRoot);
    bool bindSegmentAsBone(int segmentId);
    // The selected bone of the target's rig, alone or with its rig descendants.
    void deleteSelectedBone(bool withChildren) override;

    // ---- Applying rigs ---------------------------------------------------------------------
    // Type 0 the selected frames, 1 every frame of the layer, 2 every later frame.
    void applyRig(int type);
    void copyRig(Figure& target, const Figure& source, int hostId) const;
    bool copyMissingBoneSegments(Figure& target, const Figure& source, int hostId) const;
    void placeCopiedBoneSegments(Figure& figure, int hostId, const std::set<int>& created) const;
    // Adds to the target the bones (and bone segments) the source has.
    bool reconcileBoneSegments(Figure& target, const Figure& source) const override;
    bool skinBonesDiffer(const Figure& a, const Figure& b) const override;
    std::map<int, std::pair<QPointF, QPointF>> skinBoneHandles(const Figure& figure) const override;

    // ---- Rig settings of the target host on the rig target keys --------------------------
    void setCurvedChain(bool on);
    bool isCurvedChain() const;
    void setSkinSolverFlexi(bool flexi);
    bool isSkinSolverFlexi() const;
    // A drag changes the mesh live and records one step on release; 10..32.
    void setMeshEdge(double value, bool dragging);
    double rigMeshEdge() const;
    // Custom-curved bones of a curved chain back to automatic curves.
    void resetBoneCurves();

    // ---- Bone tool state -------------------------------------------------------------------
    void setAddBoneMode(bool on);
    // The rubber band of a bone being pulled out; no repaint.
    void setBindCursor(bool shown, QPointF start, QPointF end);
    void clearRigAnchor() { anchor.valid = false; }

    // ---- Curve control points of bones ------------------------------------------------------
    bool boneHandlePoints(int figureId, int segmentId, QPointF& start, QPointF& end,
                          QPointF& control1, QPointF& control2) const;
    // The control point under the pointer; joints win over handles.
    bool pickBoneAt(QPointF point, int& figureId, int& segmentId, bool& part) const;
    bool beginBoneDrag(int figureId, int segmentId, bool part);
    // The edit and IK tools grab the curve control points of the selected
    // figures' bones; a double-click on one straightens its bone.
    bool pressBoneCurveHandle(QPointF point, bool doubleClick) override;
    bool boneDragging() const override { return boneDrag.dragging; }
    void dragBone(QPointF point) override;
    // Whether the drag changed anything.
    bool finishBoneDrag() override;
    void straightenBoneCurve(int figureId, int segmentId);
    bool takeCurveStraightened() { return std::exchange(curveStraightened, false); }
    PressMarks takePressMarks() override {
        return {takeCurveStraightened(), std::exchange(rigEditTargetSet, false)};
    }

    // ---- Rigidity painting on the target host's picture ------------------------------------
    void setRigidityPaintMode(bool on);
    void setRigidityErase(bool on) { rigidityErase = on; }
    // Picture pixels (clip units), 8..160.
    void setRigidityBrushSize(double size);
    void setRigidityCursor(QPointF point);
    // True when a dab landed on the picture.
    bool beginRigidityStroke(QPointF point);
    bool continueRigidityStroke(QPointF point);

    // ---- What the canvas overlays show -----------------------------------------------------
    RigBrushOverlay rigidityOverlay() const;
    std::vector<RigOverlayBone> rigOverlayBones() const;
    std::vector<CurvedChainOverlay> boneCurveHandles() const;
    // The bone tool is current and edits the rig of that segment, or of that figure.
    bool isRigEditTarget(int figureId, int segmentId) const;
    bool isRigTargetFigure(int figureId) const;

    // What the bone tool rigs: the figure and its picture or clip segment (-1 each).
    int rigTargetFigureId = -1;
    int rigTargetSegmentId = -1;
    // A segment id; the host's own id selects the host.
    int selectedBoneId = -1;
    // Set by each new target, read once by the canvas's double-click handling.
    bool rigEditTargetSet = false;
    bool addBoneMode = false;
    BoneRubberBand rubberBand;
    RigAnchor anchor;
    PendingRigEdit pending;
    bool rigidityPaintMode = false;
    bool rigidityErase = false;
    double rigidityBrushSize = 36.0;
    bool brushCursorShown = false;
    QPointF brushCursor;
    // The pending edit was opened by a dragged mesh edge.
    bool meshEdgeEditOpen = false;
    BindPoseSnapshot snapshot;
    BoneDragState boneDrag;
    bool curveStraightened = false;
    // Lives from the press of a rigidity stroke through its moves.
    PictureLattice lattice;

private:
    // The id one above every segment id of the figure on every key of the layer.
    int freeSegmentId(int figureId) const;
    bool paintRigidityAt(QPointF point, bool rebuildLattice);
    void rebuild(Frame& frame, int figureId);
    // Runs the edit on the target host of every rig target key, rebuilding each.
    template <typename Edit> void editTargetHosts(Edit edit);
    template <typename Test> bool anyTargetHost(Test test) const;
};
