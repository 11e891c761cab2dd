// Curve control points of bones: picking, dragging and straightening them.
#include "core/CanvasView.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"

#include <algorithm>
#include <cmath>

namespace {

// A segment's joints and the frame its Bézier control points are stored in.
struct SegmentBoneFrame {
    // False while either measured length is 1e-4 or less; direction, normal and k then keep their
    // defaults and must not be used to convert points.
    bool valid = false;
    QPointF start;
    QPointF end;
    QPointF direction{1, 0};
    QPointF normal{0, 1};
    // World length over own length.
    double k = 1.0;

    // Projects the offset from start on the two axes and divides by k, which gives a point in the
    // segment's own length units. With start (10, 0), direction (0, 1), normal (-1, 0) and k 2,
    // the point (10, 6) becomes (3, 0).
    QPointF toLocal(const QPointF& p) const {
        const QPointF d = p - start;
        return {(d.x() * direction.x() + d.y() * direction.y()) / k,
                (d.x() * normal.x() + d.y() * normal.y()) / k};
    }
};

// Measures the segment between its posed ends and compares that with the length of dx, dy. An own
// vector of (30, 40) posed from (0, 0) to (0, 100) gives direction (0, 1), normal (-1, 0) and k
// 100 / 50 = 2. The caller must pass a non-null utilities and test valid on the result.
SegmentBoneFrame segmentBoneFrame(const Figure& figure, const Segment& segment,
                                  const Utilities* utilities) {
    SegmentBoneFrame frame;
    frame.start = rigBasePoint(figure, segment, utilities);
    frame.end = utilities->segmentPosition(figure, segment);
    const QPointF world = frame.end - frame.start;
    const double worldLength = std::hypot(world.x(), world.y());
    const double ownLength = std::hypot(segment.dx, segment.dy);
    frame.valid = worldLength > 1e-4 && ownLength > 1e-4;
    // Leaves before the divisions below, which need both lengths to be clearly above zero.
    if (!frame.valid)
        return frame;
    frame.direction = world / worldLength;
    frame.normal = {-frame.direction.y(), frame.direction.x()};
    frame.k = worldLength / ownLength;
    return frame;
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Searches the bone lists of all segments in the figure, so a bone counts whichever host lists it.
// The id -1 never matches, so a parent of -1 can be passed in without a test.
bool isIncludedBone(const Figure& figure, int id) {
    return std::any_of(figure.segments.begin(), figure.segments.end(), [id](const Segment& host) {
        return std::any_of(
            host.skinBones().begin(), host.skinBones().end(),
            [id](const SegmentSkinBone& b) { return b.segmentId == id && b.included && id != -1; });
    });
}

// The one child of the segment that is an included bone; -1 for none or several.
int soleIncludedBoneChild(const Figure& figure, int id) {
    int found = -1;
    for (const Segment& segment : figure.segments) {
        // Children that are not included bones are passed over rather than counted, so they do not
        // hide a single bone child.
        if (segment.parent != id || !isIncludedBone(figure, segment.id))
            continue;
        if (found != -1)
            return -1;
        found = segment.id;
    }
    return found;
}

// Writes both points, given in the segment's own frame, and sets geometry 2, the value that the
// partner test and the straightening look for. The pair is written together so that a segment
// without a custom curve gets a complete one.
void setCustomCurve(Segment& segment, QPointF control1, QPointF control2) {
    segment.editBezierHandles().cp1 = control1;
    segment.editBezierHandles().cp2 = control2;
    segment.setCurveGeometry(2);
    segment.setBezierHandleMode(2);
}

} // namespace

// Reads the same overlay records that pickBoneAt tests, so a picked handle can be found again by
// its ids. The four points are written only on success.
bool RigService::boneHandlePoints(int figureId, int segmentId, QPointF& start, QPointF& end,
                                  QPointF& control1, QPointF& control2) const {
    if (m_hub.tools().activeTool == ToolId::Bind && figureId == rigTargetFigureId) {
        for (const RigOverlayBone& bone : rigOverlayBones()) {
            if (bone.segmentId != segmentId || !bone.curveHandles)
                continue;
            start = bone.start;
            end = bone.end;
            control1 = bone.startHandle;
            control2 = bone.endHandle;
            return true;
        }
        // Under the Bind tool the target figure is answered from its own overlay alone, with no
        // second try in the list below.
        return false;
    }
    for (const CurvedChainOverlay& chain : boneCurveHandles()) {
        if (chain.figureId != figureId || chain.segmentId != segmentId || chain.points.size() < 2 ||
            !chain.curveHandles)
            continue;
        start = chain.points.front();
        end = chain.points.back();
        control1 = chain.startHandle;
        control2 = chain.endHandle;
        return true;
    }
    return false;
}

// Collects the handles available to the active tool and keeps the nearest one within reach; part
// is false for the start handle and true for the end handle. The outputs change only on a hit.
bool RigService::pickBoneAt(QPointF p, int& figureId, int& segmentId, bool& part) const {
    if (!m_hub.display().showDots)
        return false;
    // The first value is the radius around a bone's ends where its handles cannot be picked. The
    // second starts as the pick radius and shrinks to the distance of each hit.
    const double joint = sceneTolerance(14.0, 8.0);
    double best = sceneTolerance(9.0, 6.0);
    struct Candidate {
        int figureId;
        int segmentId;
        QPointF start, end, control1, control2;
    };
    std::vector<Candidate> candidates;
    if (m_hub.tools().activeTool == ToolId::Bind) {
        const auto& selected = m_hub.selection().selectedFigureIds;
        // The target figure must also be among the selected ones, or the Bind tool has no handles
        // to pick.
        if (std::find(selected.begin(), selected.end(), rigTargetFigureId) != selected.end())
            for (const RigOverlayBone& bone : rigOverlayBones())
                if (bone.curveHandles)
                    candidates.push_back({rigTargetFigureId, bone.segmentId, bone.start, bone.end,
                                          bone.startHandle, bone.endHandle});
    } else {
        for (const CurvedChainOverlay& chain : boneCurveHandles())
            if (chain.points.size() >= 2 && chain.curveHandles)
                candidates.push_back({chain.figureId, chain.segmentId, chain.points.front(),
                                      chain.points.back(), chain.startHandle, chain.endHandle});
    }
    bool found = false;
    for (const Candidate& c : candidates) {
        // A pointer near either end rules out both handles of that bone, even one lying right
        // under it. Other bones are still tested.
        if (distance(p, c.start) <= joint || distance(p, c.end) <= joint)
            continue;
        // Hits at distances 5 and then 3 end with the second; at 3 and then 5 the first stays,
        // because best is already 3. At equal distances the later handle wins.
        if (const double d = distance(p, c.control1); d <= best) {
            best = d;
            figureId = c.figureId;
            segmentId = c.segmentId;
            part = false;
            found = true;
        }
        if (const double d = distance(p, c.control2); d <= best) {
            best = d;
            figureId = c.figureId;
            segmentId = c.segmentId;
            part = true;
            found = true;
        }
    }
    return found;
}

// Prepares boneDrag for dragBone. A missing segment, missing handles or a frame that is not valid
// return false before boneDrag is touched.
bool RigService::beginBoneDrag(int figureId, int segmentId, bool part) {
    const Utilities* utilities = m_hub.utilities;
    Frame* frame = currentKeyFrame();
    Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    Segment* segment = figure ? rigSegment(*figure, segmentId) : nullptr;
    QPointF start, end, control1, control2;
    if (!utilities || !segment ||
        !boneHandlePoints(figureId, segmentId, start, end, control1, control2))
        return false;
    const SegmentBoneFrame own = segmentBoneFrame(*figure, *segment, utilities);
    if (!own.valid)
        return false;
    boneDrag = BoneDragState{};
    boneDrag.dragging = true;
    boneDrag.part = part ? 1 : 0;
    boneDrag.figureId = figureId;
    boneDrag.segmentId = segmentId;
    // Both handles are kept in the segment's frame, because dragBone writes the pair on each move
    // with only one of them following the pointer.
    boneDrag.control1 = own.toLocal(control1);
    boneDrag.control2 = own.toLocal(control2);
    // The partner is the bone across the joint of the dragged handle: the sole included child at
    // the end, or the parent at the start if this segment is its sole included child. A joint that
    // forks into several bones has no partner.
    int partner = -1;
    if (part) {
        partner = soleIncludedBoneChild(*figure, segmentId);
        boneDrag.partnerIsChild = true;
    } else if (isIncludedBone(*figure, segment->parent) &&
               soleIncludedBoneChild(*figure, segment->parent) == segmentId) {
        partner = segment->parent;
    }
    QPointF partnerStart, partnerEnd, partner1, partner2;
    if (const Segment* other = partner >= 0 ? rigSegment(*figure, partner) : nullptr;
        other &&
        boneHandlePoints(figureId, partner, partnerStart, partnerEnd, partner1, partner2)) {
        const SegmentBoneFrame frameOfPartner = segmentBoneFrame(*figure, *other, utilities);
        if (frameOfPartner.valid) {
            boneDrag.partnerId = partner;
            // Decided once at the start: only a partner that already has a custom curve is moved
            // along, so a drag never makes the neighbour's curve custom.
            boneDrag.partnerCustom = other->curveGeometry == 2;
            boneDrag.partnerControl1 = frameOfPartner.toLocal(partner1);
            boneDrag.partnerControl2 = frameOfPartner.toLocal(partner2);
            const QPointF jointPoint = part ? end : start;
            // At the shared joint a child has its first control point and a parent its second. The
            // distance is kept in scene units for the whole drag.
            boneDrag.partnerHandleLength =
                distance(jointPoint, boneDrag.partnerIsChild ? partner1 : partner2);
        }
    }
    if (m_hub.tools().activeTool == ToolId::Bind) {
        selectedBoneId = segmentId;
        m_hub.selection().selectedSegment = segmentId;
    }
    m_hub.canvasInput().canvasDragActive = true;
    return true;
}

// Returns whether the press was used. A double click on a handle counts as used even if the curve
// had nothing to straighten, while a single click can still fail in beginBoneDrag.
bool RigService::pressBoneCurveHandle(QPointF point, bool doubleClick) {
    int figureId = -1, segmentId = -1;
    bool part = false;
    if (!pickBoneAt(point, figureId, segmentId, part))
        return false;
    if (!doubleClick)
        return beginBoneDrag(figureId, segmentId, part);
    straightenBoneCurve(figureId, segmentId);
    return true;
}

// Finds the figure and the segments by id on each move, since the rebuild at the end may leave
// earlier pointers stale.
void RigService::dragBone(QPointF p) {
    const Utilities* utilities = m_hub.utilities;
    Frame* frame = currentKeyFrame();
    Figure* figure = frame ? frame->findFigure(boneDrag.figureId) : nullptr;
    Segment* segment = figure ? rigSegment(*figure, boneDrag.segmentId) : nullptr;
    if (!boneDrag.dragging || !utilities || !segment || !m_hub.isValidLayer(m_hub.currentLayer))
        return;
    const SegmentBoneFrame own = segmentBoneFrame(*figure, *segment, utilities);
    if (!own.valid)
        return;
    // Outside the Bind tool the undo step opens on the first move and before any write, so a press
    // without a move leaves none. The flag tells finishBoneDrag that this drag opened the step and
    // has to commit it.
    if (m_hub.tools().activeTool != ToolId::Bind && !boneDrag.undoBegun &&
        !Undo::instance()->isPending()) {
        Undo::instance()->beginFrameEdit(*frame, m_hub.playback().currentKey, m_hub.currentLayer);
        boneDrag.undoBegun = true;
    }
    const QPointF local = own.toLocal(p);
    if (boneDrag.part == 0)
        setCustomCurve(*segment, local, boneDrag.control2);
    else
        setCustomCurve(*segment, boneDrag.control1, local);
    // The partner's handle mirrors the pointer through the shared joint.
    const QPointF joint = boneDrag.part == 1 ? own.end : own.start;
    const double reach = distance(p, joint);
    Segment* partner = boneDrag.partnerId >= 0 ? rigSegment(*figure, boneDrag.partnerId) : nullptr;
    // The mirrored direction divides by reach, so a pointer within 0.001 of the joint leaves the
    // partner alone. So does a partner handle of length 1 or less.
    if (boneDrag.partnerCustom && boneDrag.partnerHandleLength > 1 && partner && reach > 0.001) {
        const SegmentBoneFrame other = segmentBoneFrame(*figure, *partner, utilities);
        if (other.valid) {
            // With the joint at (0, 0), the pointer at (3, 4) and a handle length of 10, reach is
            // 5 and the mirrored point is (-6, -8). The handle turns opposite the pointer and
            // keeps its length.
            const QPointF mirrored =
                other.toLocal(joint - (p - joint) / reach * boneDrag.partnerHandleLength);
            if (boneDrag.partnerIsChild)
                setCustomCurve(*partner, mirrored, boneDrag.partnerControl2);
            else
                setCustomCurve(*partner, boneDrag.partnerControl1, mirrored);
        }
    }
    boneDrag.changed = true;
    rebuild(*frame, boneDrag.figureId);
    m_hub.redrawCanvas();
}

// Copies the two flags before the reset clears them. The drag state is reset even when nothing
// moved, and the result tells whether a curve changed.
bool RigService::finishBoneDrag() {
    const bool changed = boneDrag.changed;
    const bool undoBegun = boneDrag.undoBegun;
    m_hub.canvasInput().canvasDragActive = false;
    boneDrag = BoneDragState{};
    if (!changed)
        return false;
    // A drag that opened no undo step of its own, as under the Bind tool, leaves the commit and
    // the modified mark to whoever holds the edit.
    if (undoBegun) {
        if (Frame* frame = currentKeyFrame())
            Undo::instance()->commitFrameEdit(*frame);
        m_hub.updateThumbnail(m_hub.playback().currentKey);
        m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
    }
    m_hub.redrawCanvasAndTimeline();
    return true;
}

void RigService::straightenBoneCurve(int figureId, int segmentId) {
    // Raised before the checks, so it is set even when there turns out to be nothing to
    // straighten.
    curveStraightened = true;
    Frame* frame = currentKeyFrame();
    Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    Segment* segment = figure ? rigSegment(*figure, segmentId) : nullptr;
    if (!segment || segment->curveGeometry != 2)
        return;
    // Read once, so that the edit is committed in the same way as it was begun: as a rig edit or
    // as a frame edit.
    const bool boneTool = m_hub.tools().activeTool == ToolId::Bind;
    if (boneTool)
        beginRigEdit();
    else
        Undo::instance()->beginFrameEdit(*frame, m_hub.playback().currentKey, m_hub.currentLayer);
    segment->setCurveGeometry(0);
    rebuild(*frame, figureId);
    if (boneTool) {
        // The rig commit marks the layer modified and redraws by itself, so the frame edit steps
        // below do not apply.
        commitRigEdit();
        return;
    }
    Undo::instance()->commitFrameEdit(*frame);
    m_hub.updateThumbnail(m_hub.playback().currentKey);
    m_hub.markModified(keyContentChange(m_hub.currentLayer, m_hub.playback().currentKey));
    m_hub.redrawCanvasAndTimeline();
}
