#pragma once

#include "core/DirectorService.h"

// The bone tool's rig target and rig commands.
class RigService : public DirectorService {
    Q_OBJECT

public:
    explicit RigService(Director& director);
    ~RigService() override;

    // ---- Frames and keys -------------------------------------------------------------------
    // Adds to the target the skin bones the source has; true when any was added.
    bool reconcileSkinBones(Figure& target, const Figure& source);

    std::vector<int> rigTargetFrames() const;

    // ---- What the canvas overlays show -----------------------------------------------------
    // The bone tool's overlays of its target.
    RigBrushOverlay rigBrushOverlay() const;
    std::vector<RigOverlayBone> rigOverlayBones() const;
    std::vector<CurvedChainOverlay> curvedChainOverlay() const;
    RigDragPreview rigDragPreview() const;
    // The bone tool is current and edits the rig of that segment, or of that figure.
    bool isRigEditTarget(int figureId, int segmentId) const;
    bool isRigTargetFigure(int figureId) const;

    // ---- Rig, physics, import, export, lip sync and motion commands --------------------------
    // Mode 0 the selected frames, 1 every frame of the layer, 2 every later frame.
    void applyRigToFrames(int mode);
    // Delete with the bone tool: the selected bone of the target's rig. The
    // tool selects no bone but the target's host yet, which stays.
    void deleteSelectedBone(bool ignore = false);

    bool rigEditTargetSet = false;
    // What the bone tool rigs: the figure and its picture or clip segment (-1 each).
    int rigTargetFigureId = -1;
    int rigTargetSegmentId = -1;
};
