#pragma once

#include "core/HubService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// Figure, segment and style commands on the selection.
class FigureEditService : public HubService {
    Q_OBJECT

public:
    explicit FigureEditService(Hub& hub);
    void clearSceneState() override;
    ~FigureEditService() override;

    // ---- Figure, segment and style commands --------------------------------------------------
    // Each changes the selected figures (or their selected segments) in the
    // selected keys of the current layer as one undo step; without a
    // selection they do nothing.

    // ---- Position, length, angle and scale (FigureEditServiceTransforms.cpp) --------------------------
    // The Properties move fields: the first selected figure's x and shown y
    // (the stored y negated), the selected segment's length and angle in
    // degrees, in the current key. A drag is one undo step.
    void xChanged(double x, bool dragging);
    void yChanged(double y, bool dragging);
    void lengthChanged(double length, bool dragging);
    void angleChanged(double degrees, bool dragging);
    // Scales the selected figures with what hangs from them in the selected
    // keys: one figure about its origin, several about their common box.
    // Values at or below 0 are refused.
    void setScale(double value, bool dragging);
    // Scale of the figures, or thickness of the selected segments: back to
    // 1, or 0.1 more or less. Thickness stays at 0 or above, figure scale at
    // minimumFigureScale or above (or where it already was when below).
    void resetScale(bool ignore = false);
    void scaleUp(bool ignore = false);
    void scaleDown(bool ignore = false);
    static constexpr double minimumFigureScale = 0.1;

    // ---- Nudge, snap and centre (FigureEditServiceNudge.cpp) ------------------------------------------
    // Moves the selection by (dx, dy) in the selected keys: whole attachment
    // trees in figure mode; the selected segment's end in segment mode,
    // turning the segment instead when keepLength holds. A run of nudges
    // with nothing recorded between is one undo step.
    void nudge(double dx, double dy, bool keepLength);
    // Points the selected segment along (dx, dy), its length kept; one undo step.
    void snap(double dx, double dy);
    // The arrow commands. Left and right step or move the timeline's keys
    // while those have the keyboard (SelectionService::arrowKeysTargetFrames).
    void nudgeSmallLeft(bool ignore = false);
    void nudgeSmallRight(bool ignore = false);
    void nudgeSmallUp(bool ignore = false);
    void nudgeSmallDown(bool ignore = false);
    void nudgeLeft(bool ignore = false);
    void nudgeRight(bool ignore = false);
    void nudgeUp(bool ignore = false);
    void nudgeDown(bool ignore = false);
    void nudgeBigLeft(bool ignore = false);
    void nudgeBigRight(bool ignore = false);
    void nudgeBigUp(bool ignore = false);
    void nudgeBigDown(bool ignore = false);
    void slideSmallLeft(bool ignore = false);
    void slideSmallRight(bool ignore = false);
    void slideSmallUp(bool ignore = false);
    void slideSmallDown(bool ignore = false);
    void snapLeft(bool ignore = false);
    void snapRight(bool ignore = false);
    void snapUp(bool ignore = false);
    void snapDown(bool ignore = false);
    // The selected free figures of the current key to the scene origin.
    void centerFigure(bool ignore = false);
    // A double click on the grabbed handle of a bent segment straightens it
    // in the selected keys; true when the click was consumed.
    bool straightenSelectedSegment();
    // Set by a press that grabbed the selected segment's handle.
    bool grabbedHandle = false;
    // The selected segment's end to the point while its children's ends stay
    // put; the canvas drag records the undo step.
    void moveSegmentEndKeepingChildren(QPointF point);
    // A drag of the selected segment's end that has seen Shift alone keeps
    // the children's ends for the rest of the drag.
    bool keepingChildren = false;

    // ---- Flips (FigureEditServiceFlips.cpp) -----------------------------------------------------------
    // The selected figures with everything hanging from them mirrored in the
    // selected keys: one figure about its origin, several about their
    // common box. One undo step.
    void flipH(bool ignore = false);
    void flipV(bool ignore = false);
    // One figure and the figures hanging from it mirrored in the current key.
    void realFlipH(int figureId);
    void realFlipV(int figureId);
    // The selected segment alone mirrored in the current key; its children
    // keep their directions.
    void flipSegH(bool ignore = false);
    void flipSegV(bool ignore = false);
    // The image flip flags of the selected segments in the selected keys.
    void setFlippedHImage(bool flipped);
    void setFlippedVImage(bool flipped);

    // ---- Stacking (FigureEditServiceStacking.cpp) -----------------------------------------------------
    // The selected polyfill, else segment, else figures (as one block, in
    // their order) one place or all the way forward or back.
    void sendBackward(bool ignore = false);
    void bringForward(bool ignore = false);
    void sendBack(bool ignore = false);
    void bringFront(bool ignore = false);
    // The stacking commands act on a drawing stroke: one is selected or
    // edited on the canvas (never with the IK tool).
    bool hasDrawingStrokeTarget() const;
    // Moves that stroke within its segment in the selected keys (the key at
    // the playhead when none), found by its StrokeId: 0 forward, 1 backward,
    // 2 front, 3 back. True when some key changed.
    bool reorderDrawingStroke(int direction);

    // ---- Segment structure (FigureEditServiceBranchCommands.cpp) --------------------------------------
    // The selected segment's branch (it and its descendants) in the current
    // key: copied onto the same parent, mirrored, or both.
    void dupAndMirrorBranch(bool ignore = false);
    void mirrorBranch(bool ignore = false);
    void duplicateBranch(bool ignore = false);
    void duplicateSegment(bool ignore = false);
    // Asks for a rubber limb's segment count; empty when cancelled.
    using RubberLimbCountRunner = std::function<std::optional<double>(QWidget* parent)>;
    void setRubberLimbCountRunner(RubberLimbCountRunner runner);

    // ---- Roots (FigureEditServiceRoots.cpp) -----------------------------------------------------------
    // The selected segment becomes the one selected figure's root in the
    // current key, after the user agreed to its renumbered ids.
    void changeFigureRoot(bool ignore = false);
    bool canChangeFigureRoot() const;
    bool canRootAtSelectedSegment() const;
    // Hangs the figure on the target's segment in the current key; true when
    // it now hangs there. The caller records the undo step.
    bool attachFigureToSegment(int figureId, int targetFigureId, int targetSegmentId);
    // Asks whether to go on with a root change; a null runner restores the real box.
    using ConfirmRunner = std::function<bool(QWidget* parent, QString title, QString text)>;
    void setConfirmRunner(ConfirmRunner runner);

    // ---- Segment links (FigureEditServiceSegmentLinks.cpp) --------------------------------------------
    // Segments of one figure that move together, in the selected keys (the
    // current key when none is selected).
    void linkSelectedSegments();
    void applySegmentLinks();
    void unlinkSelectedSegments();
    bool removeSelectedSegmentLinks();
    // Esc: the active segment's group goes; true when there was one.
    bool unlinkActiveSegment();
    bool removeSegmentLinks(const std::map<int, std::vector<int>>& segmentsByFigure);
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
    // Line and ellipse, straight and bendy, two halves, a chain of rubber
    // links, in the selected keys; new segments get one id in every key.
    void changeCurveType(bool ignore = false);
    void changeSegmentType(bool ignore = false);
    void splitSegment(bool ignore = false);
    void makeRubberLimb(bool ignore = false);

public slots:
    // ---- Deleting the selection (FigureEditServiceDeleteSelection.cpp) --------------------------------
    void deletePressed(bool ignore = false);
    // Delete without the path overlay and the advanced timeline's frames.
    void rippleDeletePressed(bool ignore = false);
    // Segments, a polyfill, figures or keys, as the selection says; replay
    // is true when redo repeats a deletion of keys.
    void deleteSelection(bool replay = false);

public:
    // Removes the figures' entries from the clip-only keys that follow the
    // key up to the next full key; keys left empty go. True when some went.
    bool purgeClipChanges(int layerIndex, int key, const std::vector<int>& figureIds);

private:
    // 0 weight, 1 tension, 2 damping.
    void setSegmentDynamicsValue(int field, double value, bool dragging);
    void captureRubberInk(const Figure& figure);
    void restoreRubberInk(Figure& figure);
    // The selected keys of the current layer with their in-betweens, the
    // later keys closing the gap; replay when redo repeats it.
    void deleteSelectedKeyBlocks(bool replay);
    void refreshKeyStrip();
    void recordNudge(const std::vector<int>& keys, const std::vector<Frame>& before,
                     const std::vector<Frame>& after);
    RubberLimbCountRunner m_rubberLimbCountRunner;
    ConfirmRunner m_confirmRunner;
    // The undo revision right after the last nudge's step; a nudge at the
    // same revision folds into that step.
    std::uint64_t m_nudgeRunRevision = 0;
    bool m_nudgeRunOpen = false;

public:
    std::vector<int> resolveCoMoveGroup(const Figure& figure, int segmentId, bool none) const;
    static void clearSegmentDrawingStrokes(Segment& segment);
    static QPointF mapOffsetToSegmentFrame(const QPointF& a, const QPointF& b, const QPointF& r,
                                           const QPointF& offset);
};
