/*
 * Turns pointer events into rig edits: press picks what lies under the pointer and stores it as a
 * gesture number, move passes the pointer to RigService according to that number, and release
 * commits or drops the edit. The gesture, boneId, anchor, moved and painted fields carry the drag
 * from one call to the next, and gesture 0 means there is none. An edit opened by a press has to
 * be closed again, by release or, on a tool switch, by deactivate.
 */
#include "tools/BindTool.h"

#include "core/CanvasView.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "geometry/Utilities.h"
#include "rig/RigFigureEdits.h"
#include "rig/RigService.h"

#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// Stays empty until setMenuRunner is called; contextMenu then falls back to running the menu
// itself.
BindTool::MenuRunner& menuRunner() {
    static BindTool::MenuRunner runner;
    return runner;
}

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Projects p on the line and clamps to the segment's ends. With a = (0,0), b = (10,0) and p =
// (13,4), t is 1.3, clamped to 1, so the distance is measured to b and is 5.
double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double dd = d.x() * d.x() + d.y() * d.y();
    // A segment under a thousandth of a unit long counts as a point, which keeps the division
    // below away from zero.
    if (dd <= 1e-6)
        return distance(p, b);
    const double t = std::clamp(((p - a).x() * d.x() + (p - a).y() * d.y()) / dd, 0.0, 1.0);
    return distance(p, a + t * d);
}

} // namespace

void BindTool::setMenuRunner(MenuRunner runner) {
    menuRunner() = std::move(runner);
}

double BindTool::hitRadius() const {
    return sceneTolerance(14.0, 8.0);
}

// One running best distance is shared by ends, starts and bodies, so the closest candidate over
// all bones wins; boneId stays -1 when nothing is in reach.
BindTool::JointHit BindTool::pickJoint(QPointF point, bool jointsOnly) const {
    JointHit hit;
    double best = hitRadius();
    for (const RigOverlayBone& bone : hub->rig().rigOverlayBones()) {
        // The end test accepts an equal distance and the start test does not, so where one bone's
        // end meets another's start the end wins, whichever bone is listed first.
        if (const double d = distance(point, bone.end); d <= best) {
            best = d;
            hit = {bone.segmentId, false, bone.root, bone.end, d};
        }
        if (const double d = distance(point, bone.start); d < best) {
            best = d;
            hit = {bone.segmentId, true, bone.root, bone.start, d};
        }
        if (jointsOnly)
            continue;
        const QPointF v = bone.end - bone.start;
        const double vv = v.x() * v.x() + v.y() * v.y();
        if (vv <= 1e-6)
            continue;
        const double t = std::clamp(
            ((point - bone.start).x() * v.x() + (point - bone.start).y() * v.y()) / vv, 0.0, 1.0);
        const QPointF body = bone.start + t * v;
        // The last 18 percent of a bone does not count as body: on a bone 100 long, a pointer
        // projecting to 90 gives t = 0.9 and is left to the end joint.
        if (const double d = distance(point, body); t < 0.82 && d < best) {
            best = d;
            // A body hit has isStart false like an end hit, and its point is the closest spot on
            // the bone, not a joint.
            hit = {bone.segmentId, false, bone.root, body, d};
        }
    }
    return hit;
}

// The rig's target figure goes before the first selected one, but an empty selection gives -1 even
// when there is a target. On equal distances the segment stored first wins.
int BindTool::pickSegment(QPointF point) const {
    const SelectionService& selection = hub->selection();
    const Utilities* utilities = hub->utilities;
    if (selection.selectedFigureIds.empty() || !utilities)
        return -1;
    const RigService& rig = hub->rig();
    const Frame* frame = rig.currentKeyFrame();
    const int figureId =
        rig.rigTargetFigureId >= 0 ? rig.rigTargetFigureId : selection.selectedFigureIds.front();
    const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    if (!figure)
        return -1;
    int found = -1;
    double best = hitRadius();
    for (const Segment& segment : figure->segments) {
        if (segment.polyfillPlaceholder)
            continue;
        const double d = segmentDistance(point, rigBasePoint(*figure, segment, utilities),
                                         utilities->segmentPosition(*figure, segment));
        if (d < best) {
            best = d;
            found = segment.id;
        }
    }
    return found;
}

void BindTool::setDragging(bool on) {
    hub->canvasInput().canvasDragActive = on;
}

// Opens the edit and shows the band, but adds no bone yet; release does that if the band was
// pulled far enough. With moved still false, a plain click ends in a dropped edit.
void BindTool::startRubberBand(int bone, bool fromStart, QPointF joint, QPointF pointer) {
    gesture = 2;
    boneId = bone;
    fromStartJoint = fromStart;
    anchor = joint;
    moved = false;
    hub->rig().beginRigEdit();
    setDragging(true);
    hub->rig().setBindCursor(true, anchor, pointer);
}

// Targets are tried in a fixed order: joint, curve handle, rigidity brush, new bone, bone body,
// segment. The first to take the press returns, so reordering the tests changes what a click on
// overlapping targets does.
bool BindTool::press(const ToolPointerEvent& event) {
    if (!hub || event.contextRequest)
        return false;
    RigService& rig = hub->rig();
    SelectionService& selection = hub->selection();
    // With no rig target yet, the selected segment is tried before the one under the pointer. Once
    // editBones succeeds the press carries on, so the same click can already grab a joint.
    if (rig.rigTargetFigureId < 0) {
        if (selection.selectedFigureIds.empty())
            return true;
        int segment = selection.selectedSegment;
        if (segment < 0)
            segment = pickSegment(event.position);
        if (segment < 0 || !rig.editBones(selection.selectedFigureIds.front(), segment))
            return true;
    }
    rootJoint = false;
    int curveFigure = -1, curveBone = -1;
    bool curvePart = false;
    // Asked before the joints because a double click needs the answer; on a single press a joint
    // in reach still goes before the handle.
    const bool onHandle = rig.pickBoneAt(event.position, curveFigure, curveBone, curvePart);
    if (event.doubleClick) {
        if (onHandle)
            rig.straightenBoneCurve(curveFigure, curveBone);
        return true;
    }
    const JointHit joint = pickJoint(event.position, true);
    if (joint.boneId >= 0) {
        // The start of a non-root bone pulls out a new bone. An end, or the start of a root, is
        // moved instead.
        if (joint.isStart && !joint.isRoot) {
            startRubberBand(joint.boneId, true, joint.point, event.position);
            return true;
        }
        gesture = 1;
        // True only for a root's start, since other starts have returned above; move hands it on
        // to moveBoneJoint.
        rootJoint = joint.isStart;
        boneId = joint.boneId;
        moved = false;
        rig.selectedBoneId = joint.boneId;
        selection.selectedSegment = joint.boneId;
        rig.beginRigEdit();
        setDragging(true);
        return true;
    }
    if (onHandle) {
        // The edit is opened before the drag is tried and dropped if the drag is refused, so the
        // tests below start without it.
        rig.beginRigEdit();
        if (rig.beginBoneDrag(curveFigure, curveBone, curvePart)) {
            gesture = 5;
            boneId = curveBone;
            moved = false;
            return true;
        }
        rig.dropRigEdit();
    }
    if (rig.rigidityPaintMode) {
        const bool dab = rig.beginRigidityStroke(event.position);
        // The gesture depends on the open edit, not on the dab: a stroke whose first point painted
        // nothing can still paint on a later move.
        if (rig.pending.open) {
            gesture = 4;
            painted = moved = dab;
            setDragging(true);
        }
        return true;
    }
    if (rig.addBoneMode) {
        // Any click pulls a bone out of the nearest joint; a root's start is favoured.
        JointHit nearest;
        // A negative best means no bone has been looked at yet. There is no hit radius here, so
        // distance alone never rules a joint out.
        double best = -1.0;
        for (const RigOverlayBone& bone : rig.rigOverlayBones()) {
            // A root's start 100 units away scores 72 and so beats an end 80 units away.
            const double toStart = distance(event.position, bone.start) * (bone.root ? 0.72 : 1.0);
            if (best < 0.0 || toStart < best) {
                best = toStart;
                nearest = {bone.segmentId, true, bone.root, bone.start, toStart};
            }
            const double toEnd = distance(event.position, bone.end);
            if (toEnd < best) {
                best = toEnd;
                nearest = {bone.segmentId, false, bone.root, bone.end, toEnd};
            }
        }
        if (nearest.boneId >= 0) {
            startRubberBand(nearest.boneId, nearest.isStart, nearest.point, event.position);
            return true;
        }
    }
    // Reached with add-bone mode off or with no bone to pull from. A hit on a body only selects
    // the bone and opens no edit here.
    const JointHit body = pickJoint(event.position, false);
    if (body.boneId >= 0) {
        rig.selectedBoneId = body.boneId;
        selection.selectedSegment = body.boneId;
        hub->redrawCanvasAndTimeline();
    } else if (const int segment = pickSegment(event.position); segment >= 0) {
        rig.bindSegmentAsBone(segment);
    }
    return true;
}

bool BindTool::move(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    if (gesture == 0) {
        if (!hub->rig().rigidityPaintMode)
            return false;
        hub->rig().setRigidityCursor(event.position);
        return true;
    }
    // Even the smallest move counts, so a joint nudged by a fraction of a unit is committed on
    // release.
    moved = true;
    if (gesture == 1) {
        hub->rig().moveBoneJoint(boneId, event.position, rootJoint);
    } else if (gesture == 2) {
        hub->rig().setBindCursor(true, anchor, event.position);
        hub->redrawCanvas();
    } else if (gesture == 5) {
        hub->rig().dragBone(event.position);
    } else if (gesture == 4) {
        // The call has to stay left of the ||: with painted first, short-circuiting would stop the
        // stroke after its first successful dab.
        painted = hub->rig().continueRigidityStroke(event.position) || painted;
    }
    return true;
}

bool BindTool::release(const ToolPointerEvent&) {
    if (!hub || gesture == 0)
        return false;
    RigService& rig = hub->rig();
    const int done = gesture;
    // Read before the band is switched off below, as both the length test and addBone need it.
    const QPointF end = rig.rubberBand.end;
    gesture = 0;
    rootJoint = false;
    setDragging(false);
    rig.setBindCursor(false, anchor, end);
    bool committed = false;
    // A band that stays short counts as a click: with a hit radius of 14 it has to be longer than
    // 4.9 units to make a bone.
    if (done == 2 && moved && distance(anchor, end) > 0.35 * hitRadius()) {
        rig.addBone(boneId, end, fromStartJoint);
        rig.commitRigEdit();
        committed = true;
    } else if ((done == 1 && moved) || (done == 4 && painted) ||
               (done == 5 && rig.finishBoneDrag())) {
        // The && order in the condition means finishBoneDrag runs for gesture 5 alone, and its
        // result decides between commit and drop.
        rig.commitRigEdit();
        committed = true;
    }
    if (!committed)
        rig.dropRigEdit();
    hub->redrawCanvasAndTimeline();
    return true;
}

bool BindTool::contextMenu(const ToolPointerEvent&) {
    if (!hub || gesture != 0)
        return true;
    QMenu menu;
    for (const char* id : {"apply_rig_selection", "apply_rig_layer", "apply_rig_following"})
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            menu.addAction(action);
    // The menu runs its own event loop and may receive the button release in place of the canvas,
    // so the gesture is ended before it opens and again after it closes.
    hub->canvasInput().endPointerGesture();
    QAction* chosen = menuRunner() ? menuRunner()(menu, QCursor::pos()) : menu.exec(QCursor::pos());
    // QMenu::exec triggers the picked action itself, so nothing is left to do with the result.
    Q_UNUSED(chosen);
    hub->canvasInput().endPointerGesture();
    return true;
}

void BindTool::activate() {
    gesture = 0;
    if (!hub)
        return;
    // Add-bone mode is on whenever the tool starts, while a rig is opened only if a segment is
    // already selected.
    hub->rig().setAddBoneMode(true);
    const SelectionService& selection = hub->selection();
    if (!selection.selectedFigureIds.empty() && selection.selectedSegment >= 0)
        hub->rig().editBones(selection.selectedFigureIds.front(), selection.selectedSegment);
}

void BindTool::deactivate() {
    if (!hub)
        return;
    RigService& rig = hub->rig();
    // A drag cut short by a tool switch keeps what it did, as one undo step;
    // a rubber band has changed nothing yet.
    if (gesture == 2 || (gesture == 5 && !rig.finishBoneDrag()))
        rig.dropRigEdit();
    else if (rig.pending.open)
        rig.commitRigEdit();
    // Has to be tested before gesture is cleared on the next line.
    if (gesture != 0)
        setDragging(false);
    gesture = 0;
    // Comes after the open edit has been committed or dropped, so the pose and an unused rig are
    // let go with no drag pending.
    rig.releaseBindPose();
    rig.dropUnusedRig();
    rig.setBindCursor(false, {}, {});
    rig.setAddBoneMode(false);
    rig.clearRigAnchor();
}
