#pragma once

#include "core/DirectorService.h"

// Figure, segment and style commands on the selection.
class FigureEditService : public DirectorService {
    Q_OBJECT

public:
    explicit FigureEditService(Director& director);
    ~FigureEditService() override;

    // ---- Figure, segment and style commands --------------------------------------------------
    // Each changes the selected figures (or their selected segments) in the
    // selected keys of the current layer as one undo step; without a
    // selection they do nothing.
    // Scale of the figures, or thickness of the selected segments: back to
    // 1, or 0.1 more or less. Thickness stays at 0 or above, figure scale at
    // minimumFigureScale or above (or where it already was when below).
    void resetScale(bool ignore = false);
    void scaleUp(bool ignore = false);
    void scaleDown(bool ignore = false);
    static constexpr double minimumFigureScale = 0.1;
    // The selected segment's branch (it and its descendants): copied onto
    // the same parent, mirrored, or both.
    void dupAndMirrorBranch(bool ignore = false);
    void mirrorBranch(bool ignore = false);
    void duplicateBranch(bool ignore = false);
    void duplicateSegment(bool ignore = false);
    // Segments of one figure that move together.
    void linkSelectedSegments();
    void unlinkSelectedSegments();
    // The selected segment's content mirrored across or along its axis.
    void flipSegH(bool ignore = false);
    void flipSegV(bool ignore = false);
    // The selected figures mirrored about their location.
    void flipH(bool ignore = false);
    void flipV(bool ignore = false);
    // Every figure of the current key, unless the character part is locked.

    // ---- Canvas commands of the selection ----------------------------------------------------
    // Moves the selection by (dx, dy) in the selected keys: whole attachment
    // trees in figure mode; the selected segment's end in segment mode,
    // turning the segment instead when keepLength holds. No undo step.
    void nudge(double dx, double dy, bool keepLength);
    // Points the selected segment along (dx, dy), its length kept; one undo step.
    void snap(double dx, double dy);
    // Stacking order of the selected figures in the current key.
    void sendBackward(bool ignore = false);
    void bringForward(bool ignore = false);
    void sendBack(bool ignore = false);
    void bringFront(bool ignore = false);
    // The selected free figures of the current key to the scene origin.
    void centerFigure(bool ignore = false);
    // Flags of the selected segments in every selected key, one undo step
    // each. Static and Smart exclude each other; a clip mask mode other than
    // 1 is 0; a segment never becomes its own clip target.
    void setSegmentAnchor(bool isAnchor);
    void setSegmentStatic(bool isStatic);
    void setSegmentFixedAngle(bool fixed);
    void setSegmentSmart(bool isSmart);
    void setSegmentStretch(bool isStretch);
    void setSegmentDontRotateChildren(bool value);
    void setSegmentClipToParent(bool clip);
    void setSegmentClipsChildren(bool clips);
    void setSegmentClipMaskOnly(bool maskOnly);
    void setSegmentClipMaskMode(int mode);
    void setSegmentClipTarget(int segmentId);
    void setSegmentDrawOver(bool drawOver);
    void setSegmentIgnoreFillOnly(bool ignore);
    // Limbs and image or clip segments only; a change resets the bend.
    void setSegmentBendy(bool bendy);
    // Flip the flag of every target to the negation of the first target's.
    void toggleStatic(bool ignore = false);
    void toggleAnchor(bool ignore = false);
    // Sets the selected segment as the figure's temporary root in the
    // current key, or clears it; no undo step.
    void toggleTempRoot(bool ignore = false);

    // ---- Rubber segments, dynamics and tapers ------------------------------------------------
    // The value slots with `dragging` make one undo step per slider drag.
    void setSegmentTaperStart(double taper, bool dragging);
    void setSegmentTaperMiddle(double taper, bool dragging);
    void setSegmentTaperEnd(double taper, bool dragging);
    // Switching rubber on keeps where a drawn segment's ink sat; switching it
    // off maps the ink onto where the stretched segment now is.
    void setSegmentRubber(bool isRubber);
    void setSegmentRubberBend(double value, bool dragging);
    // The dynamics slots restart the simulation from rest.
    void setSegmentDynamics(bool enabled);
    void setSegmentDynamicsWeight(double value, bool dragging);
    void setSegmentDynamicsTension(double value, bool dragging);
    void setSegmentDynamicsDamping(double value, bool dragging);
    // Base point and drawing end anchor of each drawn segment, by figure id
    // and segment id, taken when rubber was switched on.
    std::map<int, std::map<int, std::pair<QPointF, QPointF>>> rubberInkCaptures;
    void changeCurveType(bool ignore = false);
    void changeSegmentType(bool ignore = false);
    void splitSegment(bool ignore = false);
    void makeRubberLimb(bool ignore = false);

public slots:
    void deletePressed(bool ignore = false);
    // Delete without the path overlay and the advanced timeline's frames.
    void rippleDeletePressed(bool ignore = false);
    void deleteSelection(bool ignore = false);

private:
    // 0 weight, 1 tension, 2 damping.
    void setSegmentDynamicsValue(int field, double value, bool dragging);
    void captureRubberInk(const Figure& figure);
    void restoreRubberInk(Figure& figure);

public:
    std::vector<int> resolveCoMoveGroup(const Figure& figure, int segmentId, bool none) const;
    bool segmentIsSoleRoot(const Figure& figure, int segmentId) const;
    static void clearSegmentDrawingStrokes(Segment& segment);
    static QPointF mapOffsetToSegmentFrame(const QPointF& a, const QPointF& b, const QPointF& r,
                                           const QPointF& offset);
};
