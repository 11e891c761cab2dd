// The canvas's left and right gestures as the hub takes them: the tool
// object first, else what the press picks (core/canvasedit/PressPick.h) and,
// with the move tool, dragging figures and turning their segments.
#include "core/Hub.h"

#include "brushes/BrushIdKinds.h"
#include "core/BoneServices.h"
#include "core/DisplayService.h"
#include "core/ImageIds.h"
#include "core/MorphServices.h"
#include "core/SceneNotices.h"
#include "core/Tool.h"
#include "core/ToolEditStep.h"
#include "core/ToolIds.h"
#include "core/ToolOptionsView.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/IKTool.h"
#include "core/canvasedit/PressEdits.h"
#include "core/canvasedit/PressPick.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/FillRegions.h"
#include "geometry/SegmentGeometry.h"
#include "geometry/Utilities.h"
#include "geometry/UtilitiesJoin.h"
#include "model/Figure.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPolygonF>
#include <QScopeGuard>

#include <cmath>
#include <optional>
#include <set>

namespace {

const QPointF noGrab(-1.0, -1.0);

// The move (0) and edit (1) tools pick figures, segments and clips and start
// a rubber band on empty canvas; only the move tool drags what it picked.
bool isPickingTool(int tool) {
    return tool == ToolId::Move || tool == ToolId::Edit;
}

// The line, circle and shape tools drag out from the press point.
bool isDragOutTool(int tool) {
    return tool == ToolId::Line || tool == ToolId::Circle || tool == ToolId::Shape;
}

// The line and circle tools grow what the press selects; the IK tool drags it.
bool selectsOnPress(int tool) {
    return isPickingTool(tool) || tool == ToolId::Line || tool == ToolId::Circle ||
           tool == ToolId::IK;
}

// An IK drag of a figure with a temporary root solves from that root: the
// figure is rooted there for the drag, and the grabbed end is found again in
// the rooted figure. The release roots it back.
void rootIkDragAtTemporaryRoot(Hub& hub, IKTool& ik, Frame& key) {
    SelectionService& selection = hub.selection();
    Figure* figure = key.findFigure(selection.selectedFigureIds.front());
    if (!figure || figure->tempRootSegmentId == -1)
        return;
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    const int index = figure->segmentIndex(selection.selectedSegment);
    const std::optional<QPointF> grabbed =
        index >= 0
            ? std::optional(shapes.segmentPosition(*figure, figure->segments[std::size_t(index)]))
            : std::nullopt;
    if (!hub.canvasInput().applyTemporaryRoot(figure->id))
        return;
    if (grabbed)
        if (const PickResult again = shapes.pickInFigure(*grabbed, *figure); again.segmentId != -1)
            selection.selectedSegment = again.segmentId;
    ik.restartDrag();
}

// Shift and Shift+Alt turn, and turn alone, with the IK tool as with the move
// tool, as do the options bar's drag modes; Alt+Ctrl keeps the figure free to
// be joined at the release. None of them starts an IK drag.
bool ikDragYieldsToMove(const Hub& hub, bool shiftOnly, bool ctrlAlt, bool altShift,
                        bool ctrlAltShift) {
    const auto& mode = hub.tools().moveDragMode;
    return shiftOnly || ctrlAlt || altShift || ctrlAltShift || mode[0] || mode[1] || mode[2];
}

// One step of an IK drag; the first step opens the drag's undo entry before
// anything changes.
void dragIkChain(Hub& hub, QPointF point) {
    IKTool& ik = *hub.tools().ikTool;
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const auto& ids = hub.selection().selectedFigureIds;
    if (!ik.active || !key || ids.empty() || !key->findFigure(ids.front()))
        return;
    CanvasInputService& input = hub.canvasInput();
    if (!input.canvasDragActive) {
        openGestureEdit(hub, *key);
        rootIkDragAtTemporaryRoot(hub, ik, *key);
    }
    ik.drag(point);
    for (const int id : Utilities::attachmentGroupIds(*key, ids.front()))
        hub.buildFigure(*key, hub.currentLayer, id);
    tellKeyContentChanged(hub.currentLayer, hub.playback().currentKey);
    hub.redrawCanvas();
}

ToolPointerEvent toolEvent(QPointF point, bool control, bool alt, bool shift, bool doubleClick) {
    ToolPointerEvent event;
    event.position = point;
    event.control = control;
    event.alt = alt;
    event.shift = shift;
    event.doubleClick = doubleClick;
    return event;
}

// The selected figures with the figures attached to them: what a drag of
// the selection can move.
std::vector<int> movableFigureIds(Hub& hub, const Frame& key) {
    std::set<int> ids;
    for (const int id : hub.selection().selectedFigureIds)
        for (const int member : Utilities::attachmentGroupIds(key, id))
            ids.insert(member);
    return {ids.begin(), ids.end()};
}

// A stamp-brushed figure that only moved keeps its dabs, moved along; a
// figure without drawing strokes whose dabs could not follow drops them, to
// have them laid again where it stands.
void shiftStampDabs(Hub& hub, const Figure& figure, QPointF by) {
    if (!isStampBrushId(figure.brush->brushIndex))
        return;
    FrameService& frames = hub.frames();
    if (!frames.shiftStampLayouts(hub.currentLayer, figure.id, by) &&
        !figureHasDrawingStrokes(figure))
        frames.invalidateMeshCache(hub.currentLayer, figure.id);
}

// A segment grabbed off its axis turns by the pointer's direction from its
// start plus the angle between that direction and its end at the press;
// none when the press lies on the axis or on the start.
std::optional<double> grabAngleOffset(const Utilities& shapes, const Figure& figure,
                                      const Segment& segment, QPointF point) {
    const QPointF start = segmentBasePoint(figure, segment, &shapes);
    const QPointF toPointer = point - start;
    const QPointF toEnd = shapes.segmentPosition(figure, segment) - start;
    if (std::hypot(toPointer.x(), toPointer.y()) < 1.0 || toEnd.isNull())
        return std::nullopt;
    const double offset = std::remainder(
        std::atan2(toEnd.y(), toEnd.x()) - std::atan2(toPointer.y(), toPointer.x()), 2.0 * M_PI);
    if (std::abs(offset) < 1e-9)
        return std::nullopt;
    return offset;
}

// One step of a move-tool drag of the selection, in the drag mode of the
// top bar and the held keys: Shift turns, Shift+Alt turns alone, Ctrl+Alt+
// Shift snaps to 15 degree steps; the "Free" mode moves the grabbed
// segment's end instead. The first step opens the undo entry.
void dragGrabbedSelection(Hub& hub, QPointF point, bool shiftOnly, bool altShift,
                          bool ctrlAltShift) {
    CanvasInputService& input = hub.canvasInput();
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const Figure* figure = key && hub.selection().grabOffset != noGrab
                               ? key->findFigure(hub.selection().primaryFigureId)
                               : nullptr;
    if (!figure || point == input.gestureLastPoint)
        return;
    SelectionService& selection = hub.selection();
    int index = figure->segmentIndex(selection.selectedSegment);
    if (selection.selectedSegment >= 0 &&
        (index < 0 || figure->segments[std::size_t(index)].isStatic))
        return;
    // A press that changed the figure already opened the gesture's entry.
    openGestureEdit(hub, *key);
    input.captureInkPlacementSources();
    const auto& mode = hub.tools().moveDragMode;
    const bool solo = altShift || mode[1];
    bool rotate = !solo && (shiftOnly || mode[0]);
    // A lone figure with a temporary root turns about it: rooted there for
    // the drag, it turns by the segment that leads back to its own origin.
    if (selection.selectedFigureIds.size() == 1 && (index >= 0 || rotate) &&
        figure->tempRootSegmentId != -1 && input.applyTemporaryRoot(figure->id)) {
        if (index < 0)
            selection.selectedSegment = input.tempRootedFigures[figure->id].createdSegmentId;
        index = figure->segmentIndex(selection.selectedSegment);
    }
    const auto rooted = input.tempRootedFigures.find(figure->id);
    const bool turnsWhole = rooted != input.tempRootedFigures.end() && index >= 0 &&
                            selection.selectedSegment == rooted->second.createdSegmentId;
    rotate = rotate || turnsWhole;
    FigureEditService& edits = hub.figures();
    if (index >= 0 && !turnsWhole && (shiftOnly || edits.keepingChildren)) {
        // Shift alone moves the segment's end while its children's ends stay.
        edits.keepingChildren = true;
        edits.moveSegmentEndKeepingChildren(point - hub.selection().grabOffset);
        input.gestureLastPoint = point;
        return;
    }
    // Moving whole figures is the hot path: a step within 16 ms and one unit
    // of the last one carried out is dropped.
    const bool translating = !rotate && !solo && !(mode[2] && index >= 0);
    const qint64 now = input.moveClock();
    if (translating && input.lastMoveTime != 0 && now - input.lastMoveTime < 16 &&
        std::hypot(point.x() - input.lastMovePoint.x(), point.y() - input.lastMovePoint.y()) < 1.0)
        return;
    if (translating) {
        input.lastMoveTime = now;
        input.lastMovePoint = point;
    }
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    // A segment turned by its grab angle follows the pointer itself.
    const bool turnsByAngle = index >= 0 && !rotate && !mode[2] && input.selectionDrag.grabAngle;
    const QPointF target = turnsByAngle ? point : point - hub.selection().grabOffset;
    // Figures that only move keep their built geometry, shifted.
    const bool onlyMoves = translating && index < 0 && !ctrlAltShift;
    std::vector<std::pair<int, QPointF>> origins;
    FrameService& frames = hub.frames();
    if (onlyMoves) {
        for (const Figure& each : key->figures)
            origins.emplace_back(each.id, each.location);
        frames.noteStampLayoutSources(hub.currentLayer, movableFigureIds(hub, *key));
    }
    if (mode[2] && index >= 0)
        dragSegmentEndFree(shapes, target, true);
    else
        dragSelection(shapes, input.selectionDrag, target, rotate, input.gestureLastPoint, solo,
                      ctrlAltShift);
    input.gestureLastPoint = point;
    for (const auto& [id, before] : origins) {
        Figure* moved = key->findFigure(id);
        const QPointF by = moved ? moved->location - before : QPointF();
        if (std::abs(by.x()) >= 1e-4 || std::abs(by.y()) >= 1e-4) {
            shiftFigureCaches(*moved, by);
            frames.offsetCachedInkMeshes(id, by, moved);
            shiftStampDabs(hub, *moved, by);
        }
    }
    if (onlyMoves) {
        // What the step left stale: the frames built from the key. The
        // figures' meshes moved with them.
        tellKeyContentChanged(hub.currentLayer, hub.playback().playhead);
    } else {
        for (const int id : movableFigureIds(hub, *key))
            hub.buildFigure(*key, hub.currentLayer, id);
        tellKeyContentChanged(hub.currentLayer, hub.playback().currentKey);
    }
    hub.redrawCanvas();
}

// One step of a drag of the stroke box's grabbed handle; the first step
// opens the undo entry.
void dragStrokeBox(Hub& hub, QPointF point, bool shiftOnly) {
    CanvasInputService& input = hub.canvasInput();
    StrokeTransformBox& box = input.strokeBox;
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(box.figureId) : nullptr;
    Segment* segment = figure ? figure->drawingTargetSegment(box.segmentId) : nullptr;
    if (!segment)
        return;
    if (!box.undoOpen && !Undo::instance()->isPending()) {
        Undo::instance()->beginFrameEdit(*key, hub.playback().currentKey, hub.currentLayer);
        box.undoOpen = true;
    }
    input.dragStrokeBoxHandle(point, shiftOnly);
    input.applyStrokeBoxTransform(*figure, *segment);
    tellSceneChange({SceneChange::SegmentInk, figure->id, -1, segment->id});
    hub.buildFigure(*key, hub.currentLayer, figure->id);
    tellKeyContentChanged(hub.currentLayer, hub.playback().currentKey);
    hub.redrawCanvas();
}

// One step of a drag of the selected segment's bend dot or ellipse handle;
// the first step opens the undo entry.
void dragSegmentDot(Hub& hub, QPointF point, bool bend) {
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const auto& ids = hub.selection().selectedFigureIds;
    if (!key || ids.empty() || !key->findFigure(ids.front()))
        return;
    openGestureEdit(hub, *key);
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    if (bend)
        shapes.dragSegmentCurve(point);
    else
        shapes.dragSegmentRatio(point);
    hub.buildFigure(*key, hub.currentLayer, ids.front());
    tellKeyContentChanged(hub.currentLayer, hub.playback().currentKey);
    hub.redrawCanvas();
}

// Static children of a bent smart segment keep their side of its new bend.
void reseatChildrenOfBentSegment(Hub& hub, Frame& key) {
    const auto& ids = hub.selection().selectedFigureIds;
    Figure* figure = ids.empty() ? nullptr : key.findFigure(ids.front());
    const int index = figure ? figure->segmentIndex(hub.selection().selectedSegment) : -1;
    if (index < 0)
        return;
    const Segment& bent = figure->segments[std::size_t(index)];
    if (!bent.bendy || !bent.smart)
        return;
    const int bentId = bent.id;
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    for (Segment& child : figure->segments)
        if (child.parent == bentId)
            shapes.updateParentSideAttachment(*figure, child);
}

// Alt+Ctrl at the release joins the one figure dragged onto the segment end
// or origin of another figure under the point, in the drag's undo step.
void connectAtRelease(Hub& hub, QPointF point) {
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    const auto& ids = hub.selection().selectedFigureIds;
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    if (!key || ids.size() != 1 || !key->findFigure(ids.front()) ||
        !canJoinAt(shapes, ids.front(), point))
        return;
    openGestureEdit(hub, *key);
    if (!joinFigureAt(shapes, ids.front(), point) || ids.empty())
        return;
    hub.buildFigure(*key, hub.currentLayer, ids.front());
}

// Shift+Ctrl on a figure's origin selects it and lets it go of the figure it
// hangs on; the undo entry opens first and the release commits it, so the
// detach and the drag that follows are one step.
bool detachFigureAtOrigin(Hub& hub, QPointF point) {
    Utilities& shapes = hub.utilities ? *hub.utilities : Utilities::instance();
    const PickResult pick = shapes.pickFigureOrigin(point);
    Frame* key = keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(pick.figureId) : nullptr;
    if (!figure)
        return false;
    SelectionService& selection = hub.selection();
    selection.pickPlacedFigure(figure->id);
    selection.grabOffset = point - figure->location;
    CanvasInputService& input = hub.canvasInput();
    input.gestureLastPoint = point;
    input.selectionDrag = SelectionDrag{figure->id, false, {}};
    if (figure->attachedFigure != -1) {
        if (!Undo::instance()->isPending())
            Undo::instance()->beginFrameEdit(*key, hub.playback().currentKey, hub.currentLayer);
        input.canvasDragActive = true;
        Utilities::detachFigure(*figure);
        hub.buildFigure(*key, hub.currentLayer, figure->id);
    }
    hub.redrawCanvasAndTimeline();
    hub.updateProperties();
    return true;
}

// A gesture that ends without its release committing (a tool switched in
// the middle of a drag, a dialog the press opened) keeps what it changed:
// the changes stay, undoable in one step on the key they were made on.
void keepCutShortEdit(Hub& hub) {
    if (const int frameKey = closeOpenFrameEdit(hub); frameKey >= 0)
        hub.refreshAfterEdit(frameKey);
}

// The tween tool's press: the figure under the point, its pose now and in
// the neighbouring keys; false when no figure is there.
bool beginTweenDrag(Hub& hub, QPointF point, const Figure* figure) {
    if (!figure)
        return false;
    TweenDrag& drag = hub.canvasInput().tweenDrag;
    drag = TweenDrag();
    const int layer = hub.currentLayer;
    const int start = hub.playback().playhead;
    FrameService& frames = hub.frames();
    const Frame shown = frames.getFrameAt(start, layer, false);
    const Figure* now = shown.findFigure(figure->id);
    drag.startFigure = now ? *now : *figure;
    drag.tweenFigureId = figure->id;
    drag.startFrame = start;
    drag.tweenPressPoint = point;
    drag.startOnTween = frames.isTweenFrame(start, layer);
    const bool onKey = keyAt(hub.layers, layer, start) != nullptr;
    drag.prevKey = onKey ? frames.previousFullKeyAt(layer, start)
                         : frames.findKeyForFrame(start, layer, true).key;
    drag.nextKey = frames.nextFullKeyAfter(layer, start);
    drag.targetKey = onKey ? start : -1;
    const auto poseIn = [&](int frame, QPointF& position) {
        const Frame* key = frame >= 0 && frame != start ? keyAt(hub.layers, layer, frame) : nullptr;
        const Figure* there = key ? key->findFigure(figure->id) : nullptr;
        const Figure pose = there ? *there : drag.startFigure;
        position = pose.location;
        return pose;
    };
    drag.prevKeyFigure = poseIn(drag.prevKey, drag.prevKeyPosition);
    drag.nextKeyFigure = poseIn(drag.nextKey, drag.nextKeyPosition);
    drag.tweenFigurePosition = drag.startFigure.location;
    drag.savedPrevOnions = hub.display().prevOnionCount;
    drag.savedNextOnions = hub.display().nextOnionCount;
    drag.restoreOnions = true;
    drag.tweenGuideShown = true;
    drag.tweenActive = true;
    return true;
}

} // namespace

bool CanvasInputService::canvasMousePress(QPointF point, bool ctrlOnly, bool altOnly,
                                          bool shiftOnly, bool ctrlShift, bool ctrlAlt,
                                          bool altShift, bool ctrlAltShift, bool,
                                          bool doubleClick) {
    if (isBrushTool(m_hub.tools().activeTool))
        return false;
    if (m_hub.playback().playing)
        return true;
    // A second press (another pointer) must not pick while a gesture holds its
    // grab; the fill tool takes every press as a corner.
    if (canvasGestureActive && m_hub.tools().activeTool != ToolId::Fill)
        return true;
    if (morphServices().isMorphSessionOpen() && toolAddsOrErasesStrokes(m_hub.tools().activeTool)) {
        m_hub.warnMorphTopologyBlocked();
        return true;
    }
    canvasGestureActive = true;
    // A gesture cut short (a menu, a refused press) must not leave a grab.
    bendHandleDrag = ratioHandleDrag = false;
    const int tool = m_hub.tools().activeTool;
    if (isDragOutTool(tool)) {
        gestureStartPoint = gestureEndPoint = point;
        pointerDragged = false;
    }
    // A tool edits the current key only: without one its whole gesture is ignored.
    if (m_hub.tools().activeToolObject &&
        !keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey)) {
        pressIgnored = true;
        return true;
    }
    const ToolPointerEvent event =
        toolEvent(point, ctrlOnly || ctrlShift || ctrlAlt || ctrlAltShift,
                  altOnly || ctrlAlt || altShift || ctrlAltShift,
                  shiftOnly || ctrlShift || altShift || ctrlAltShift, doubleClick);
    if (m_hub.tools().activeToolObject && m_hub.tools().activeToolObject->press(event))
        return true;
    // The move and edit tools pick for themselves; the line, circle, IK and
    // tween tools fall back on the pick.
    if (isPickingTool(tool) || (!selectsOnPress(tool) && tool != ToolId::Tween))
        return false;
    if (tool == ToolId::IK && boneServices().pressBoneCurveHandle(point, doubleClick))
        return true;
    if (tool == ToolId::IK && pressTwoClickMode(point))
        return true;
    return pickPress(event);
}

bool CanvasInputService::pickPress(const ToolPointerEvent& event) {
    const QPointF point = event.position;
    const bool doubleClick = event.doubleClick;
    const bool ctrlOnly = event.holds(true, false, false);
    const bool altOnly = event.holds(false, true, false);
    const bool shiftOnly = event.holds(false, false, true);
    const bool ctrlShift = event.holds(true, false, true);
    const bool ctrlAlt = event.holds(true, true, false);
    const bool altShift = event.holds(false, true, true);
    const bool ctrlAltShift = event.holds(true, true, true);
    const int tool = m_hub.tools().activeTool;
    if (ctrlShift && !ctrlAltShift && (isPickingTool(tool) || tool == ToolId::IK) &&
        detachFigureAtOrigin(m_hub, point))
        return true;
    // A segment's end dot grabs that segment; an origin, a limb's body or a
    // drawn stroke grabs the whole figure.
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    // The line and circle tools take only what lies under the pointer.
    const bool nearest = tool != ToolId::Line && tool != ToolId::Circle;
    // Picking clears the selected segment; a miss of the line tools keeps it.
    const int segmentBefore = m_hub.selection().selectedSegment;
    const PickSwitches switches = pickSwitches(m_hub, tool);
    PressPick found = pickOnCurrentKey(m_hub, point, switches, nearest, ctrlOnly, !doubleClick);
    if (!found.figure && nearest && m_hub.selection().pickAcrossLayers)
        found = pickOnOtherLayers(m_hub, point, switches, ctrlOnly);
    const PickResult& pick = found.handle;
    const Figure* figure = found.figure;
    if (!figure) {
        // A modified press on empty canvas is the lasso's; a plain one
        // deselects and starts a rubber band.
        pickedSegmentId = -1;
        // The line and circle tools go on growing the selection from anywhere.
        if (tool == ToolId::Line || tool == ToolId::Circle) {
            m_hub.selection().selectedSegment = segmentBefore;
            return true;
        }
        if (ctrlOnly || shiftOnly)
            return false;
        // Beside the part view the edit tool picks another part of the character.
        if (tool == ToolId::Edit && m_hub.characterCommands().characterWorkspaceActive &&
            m_hub.characterCommands().switchToPartAt(point))
            return true;
        m_hub.selection().clearPick();
        gestureStartPoint = gestureEndPoint = point;
        // A press picks on the current layer only: one on a figure of
        // another layer says where it is, so that the miss is no mystery.
        if (nearest && !m_hub.selection().pickAcrossLayers) {
            if (const int layer = otherLayerPickAt(m_hub, point, switches, false, 0); layer >= 0)
                m_hub.showTransientStatus(
                    tr("That figure is on the layer \"%1\": make it the current layer in the "
                       "timeline, or turn on Scene → \"Pick Across Layers\".")
                        .arg(m_hub.layers[std::size_t(layer)].name),
                    6000);
        }
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        return true;
    }
    if (tool == ToolId::Tween) {
        // The tween tool takes the whole figure, never one of its segments.
        beginTweenDrag(m_hub, point, figure);
        m_hub.selection().pickPlacedFigure(figure->id);
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        return true;
    }
    // The clip a segment shows grabs it, as its body does.
    const int segmentIndex = segmentUnder(*figure, point, shapes);
    pickedSegmentId = segmentIndex >= 0 ? figure->segments[std::size_t(segmentIndex)].id : -1;
    const int grabbed = figure->segmentIndex(pick.segmentId);
    m_hub.selection().selectedSegment = grabbed >= 0 ? pick.segmentId : -1;
    m_hub.figures().grabbedHandle = grabbed >= 0 && pick.middleDot;
    bendHandleDrag = grabbed >= 0 && pick.middleDot;
    ratioHandleDrag = grabbed >= 0 && pick.ratioHandle > 0;
    // A press on a drawn stroke may select the stroke's segment as well; one
    // on a stroke's body away from any limb takes the whole figure.
    updateActiveDrawingStroke(figure, point, found.strokeIndex, found.strokeSegmentId);
    if (found.strokeIndex >= 0)
        m_hub.selection().selectedSegment = -1;
    updateDrawingStrokeEditAnchor(false);
    // Alt+Ctrl on a bend dot turns the segment bendy, or plain again.
    if (bendHandleDrag && ctrlAlt && (tool == ToolId::Move || tool == ToolId::Edit)) {
        m_hub.selection().pickFigure(figure->id, m_hub.selection().selectedSegment);
        m_hub.playback().setSelectionMode(2);
        m_hub.figures().changeCurveType();
        pressIgnored = true;
        return true;
    }
    // Alt+Ctrl roots the figure at the pressed segment for good.
    if (ctrlAlt && (tool == ToolId::Move || tool == ToolId::Edit) &&
        m_hub.selection().selectedSegment >= 0)
        rerootAtPressedSegment(m_hub, figure->id);
    // The temporary root takes the figure as its origin does (Ctrl alone
    // still lets it go).
    if ((tool == ToolId::Move || tool == ToolId::IK) && !ctrlOnly &&
        figure->tempRootSegmentId != -1 &&
        m_hub.selection().selectedSegment == figure->tempRootSegmentId)
        m_hub.selection().selectedSegment = -1;
    const int held = figure->segmentIndex(m_hub.selection().selectedSegment);
    m_hub.selection().grabOffset =
        point - (held >= 0 ? shapes.segmentPosition(*figure, figure->segments[std::size_t(held)])
                           : figure->location);
    gestureLastPoint = point;
    selectionDrag = SelectionDrag{figure->id, false, {}};
    if (held >= 0)
        selectionDrag.grabAngle =
            grabAngleOffset(shapes, *figure, figure->segments[std::size_t(held)], point);
    if (shiftOnly) {
        if (std::find(m_hub.selection().selectedFigureIds.begin(),
                      m_hub.selection().selectedFigureIds.end(),
                      figure->id) == m_hub.selection().selectedFigureIds.end())
            m_hub.selection().selectedFigureIds.push_back(figure->id);
    } else {
        // A plain press picks one figure or segment: a segment selection
        // left from a lasso or a branch would take the next edit elsewhere.
        m_hub.selection().pickFigure(figure->id, m_hub.selection().selectedSegment);
    }
    m_hub.selection().primaryFigureId = figure->id;
    m_hub.playback().setSelectionMode(2);
    // Alt alone tears the pressed segment off; the drag then moves the new figure.
    if (altOnly && (tool == ToolId::Move || tool == ToolId::Edit) &&
        m_hub.selection().selectedSegment >= 0 && ripOffAtPress(m_hub, point)) {
        m_hub.redrawCanvasAndTimeline();
        m_hub.updateProperties();
        m_hub.updateTopBar();
        return true;
    }
    // Ctrl alone makes the pressed segment the temporary root, or lets it go.
    if (ctrlOnly && (tool == ToolId::Move || tool == ToolId::IK)) {
        toggleTemporaryRootAtPress(m_hub);
        return true;
    }
    if (tool == ToolId::IK && !bendHandleDrag && !ratioHandleDrag &&
        !ikDragYieldsToMove(m_hub, shiftOnly, ctrlAlt, altShift, ctrlAltShift)) {
        // Alt alone drags the whole chain; Shift+Control ignores the Anchor pins.
        const int limit = altOnly ? 0 : m_hub.toolSettings().ikChainLength;
        m_hub.tools().ikTool->beginDrag(point, limit, ctrlShift);
    }
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    return true;
}

void CanvasInputService::canvasMouseMove(QPointF point, bool shiftOnly, bool ctrlOnly,
                                         bool altShift, bool ctrlAltShift, bool) {
    if (strokeBox.handle >= 0) {
        dragStrokeBox(m_hub, point, shiftOnly);
        return;
    }
    const int tool = m_hub.tools().activeTool;
    if (pressIgnored && (isPickingTool(tool) || tool == ToolId::IK))
        return;
    // The bone tool drives its own curve drags.
    if (boneServices().boneDragging() && tool != ToolId::Bind) {
        boneServices().dragBone(point);
        return;
    }
    if ((bendHandleDrag || ratioHandleDrag) && (isPickingTool(tool) || tool == ToolId::IK)) {
        dragSegmentDot(m_hub, point, bendHandleDrag);
        return;
    }
    if (tool == ToolId::Edit && editPressPoint != QPointF(-1.0, -1.0)) {
        dragStrokeEditTarget(point);
        return;
    }
    if (isPickingTool(m_hub.tools().activeTool) && gestureStartPoint != QPointF(-1.0, -1.0)) {
        gestureEndPoint = point;
        m_hub.redrawCanvas();
        return;
    }
    if (tool == ToolId::IK && m_hub.tools().ikTool->active) {
        dragIkChain(m_hub, point);
        return;
    }
    // Without a chain to solve the IK tool drags as the move tool does.
    if (tool == ToolId::Move || tool == ToolId::IK) {
        dragGrabbedSelection(m_hub, point, shiftOnly, altShift, ctrlAltShift);
        return;
    }
    if (isBrushTool(m_hub.tools().activeTool) || !m_hub.tools().activeToolObject || pressIgnored)
        return;
    m_hub.tools().activeToolObject->move(toolEvent(point, ctrlOnly || ctrlAltShift,
                                                   altShift || ctrlAltShift,
                                                   shiftOnly || altShift || ctrlAltShift, false));
}

void CanvasInputService::canvasMouseRelease(QPointF point, bool ctrlOnly, bool ctrlAlt,
                                            bool ctrlShift, bool) {
    // A reshape made during a morph session becomes a stop, however the release ends.
    const auto recordMorphEdit = qScopeGuard([] { morphServices().recordMorphEdit(); });
    if (isBrushTool(m_hub.tools().activeTool))
        return;
    if (strokeBox.handle >= 0) {
        finishStrokeBoxDrag();
        endPointerGesture();
        return;
    }
    if (boneServices().boneDragging() && m_hub.tools().activeTool != ToolId::Bind) {
        boneServices().finishBoneDrag();
        endPointerGesture();
        return;
    }
    if (isPickingTool(m_hub.tools().activeTool) && gestureStartPoint != QPointF(-1.0, -1.0)) {
        rubberBandSelect(QRectF(gestureStartPoint, point).normalized());
        endPointerGesture();
        return;
    }
    const int tool = m_hub.tools().activeTool;
    restoreTemporaryRoots();
    if (ctrlAlt && (isPickingTool(tool) || tool == ToolId::IK) && !pressIgnored)
        connectAtRelease(m_hub, point);
    if ((isPickingTool(tool) || tool == ToolId::IK) && canvasDragActive) {
        Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
        if (key && Undo::instance()->pendingKind() == FrameEditUndo) {
            if (bendHandleDrag)
                reseatChildrenOfBentSegment(m_hub, *key);
            Figure* edited = tool == ToolId::Edit && editTargetMoved &&
                                     !m_hub.selection().selectedFigureIds.empty()
                                 ? key->findFigure(m_hub.selection().selectedFigureIds.front())
                                 : nullptr;
            if (edited) {
                // An outline dragged across itself keeps its larger lobe.
                repairSelfIntersectingFills(*edited, m_hub.utilities);
                realignDrawingSegments(*edited);
                m_hub.buildFigure(*key, m_hub.currentLayer, edited->id);
            }
            Undo::instance()->commitFrameEditIfChanged(*key);
            canvasDragActive = false;
            m_hub.refreshAfterEdit(m_hub.playback().currentKey);
            if (edited)
                updateDrawingStrokeEditAnchor(true);
        }
    }
    if (m_hub.tools().activeToolObject && !pressIgnored) {
        // The canvas passes only the Control combinations of a release; Alt
        // and Shift alone come from the keys held now. Control never does: a
        // Ctrl released over another window stays in that record and would
        // turn a plain release into a join.
        const auto held = ToolService::currentModifiers();
        m_hub.tools().activeToolObject->release(toolEvent(point, ctrlOnly || ctrlAlt || ctrlShift,
                                                          held[1] || ctrlAlt, held[2] || ctrlShift,
                                                          false));
    }
    endPointerGesture();
}

void CanvasInputService::restoreTemporaryRoots() {
    while (!tempRootedFigures.empty())
        restoreTemporaryRoot(tempRootedFigures.begin()->first);
}

void CanvasInputService::endPointerGesture() {
    // A gesture cut short leaves no figure rooted anywhere but at its own root.
    restoreTemporaryRoots();
    if (canvasDragActive || strokeBox.undoOpen)
        keepCutShortEdit(m_hub);
    // A chain left grabbed would take the next drag of the IK tool.
    if (m_hub.tools().ikTool)
        m_hub.tools().ikTool->endDrag();
    strokeBox.handle = -1;
    strokeBox.undoOpen = false;
    strokeBox.pressStrokes.clear();
    editPressPoint = QPointF(-1.0, -1.0);
    lastMoveTime = 0;
    lastMovePoint = QPointF(-1.0, -1.0);
    canvasGestureActive = false;
    canvasDragActive = false;
    gestureStartPoint = gestureEndPoint = QPointF(-1.0, -1.0);
    pointerDragged = false;
    pressIgnored = false;
    bendHandleDrag = ratioHandleDrag = false;
    tweenDrag = TweenDrag();
    clearInkPlacementSources();
    m_hub.selection().grabOffset = noGrab;
    selectionDrag = SelectionDrag{};
    m_hub.figures().keepingChildren = false;
}

bool CanvasInputService::endsOnDoubleClick(bool taken, bool doubleClick) {
    const BoneServices::PressMarks rig = boneServices().takePressMarks();
    if (!doubleClick || !taken)
        return false;
    SelectionService& selection = m_hub.selection();
    // On a figure picked by its body the branch is the segment's under the click.
    const auto selectBranch = [&] {
        if (selection.selectedSegment < 0 && !selection.selectedFigureIds.empty())
            selection.selectedSegment = pickedSegmentId;
        return selection.selectSegmentBranch();
    };
    if (!(rig.curveStraightened || m_hub.figures().straightenSelectedSegment() ||
          resetPickedSegmentRotation() || selectBranch() || rig.editTargetSet))
        return false;
    endPointerGesture();
    return true;
}

bool CanvasInputService::resetPickedSegmentRotation() {
    if (m_hub.selection().selectedFigureIds.empty() || pickedSegmentId < 0)
        return false;
    const int figureId = m_hub.selection().selectedFigureIds.front();
    const Frame* current = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* picked = current ? current->findFigure(figureId) : nullptr;
    if (!picked || picked->segmentIndex(pickedSegmentId) < 0)
        return false;
    return editSelectedKeys(m_hub, [figureId](Frame& key) {
        Figure* figure = key.findFigure(figureId);
        if (!figure || figure->rotation == 0.0)
            return false;
        figure->rotation = 0.0;
        figure->invalidateRenderCache();
        return true;
    });
}

void CanvasInputService::topBarEditSelectionModeChanged(int index) {
    if (index < 0 || index > 2)
        return;
    m_hub.tools().editSelectionMode = index;
    // The node buttons belong to the stroke modes only.
    if (ToolOptionsView* bar = ToolOptionsView::current())
        bar->setEditSelectionMode(index);
    m_hub.redrawCanvasAndTimeline();
}

void CanvasInputService::topBarSegmentInheritChanged(bool value) {
    m_hub.tools().segmentInherit = value;
    m_hub.redrawCanvasAndTimeline();
}

void CanvasInputService::topBarShapeRelativeThicknessChanged(bool value) {
    m_hub.tools().shapeRelativeThickness = value;
}

void CanvasInputService::canvasRightPress(QPointF point) {
    rightDragFigureId = -1;
    rightDragActive = false;
    if (canvasGestureActive || m_hub.tools().activeTool == ToolId::ClipHandles)
        return;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    const Figure* figure =
        key ? figureUnder(*key, point, m_hub.utilities ? *m_hub.utilities : Utilities::instance())
            : nullptr;
    if (figure)
        rightDragFigureId = figure->id;
    gestureLastPoint = point;
}

void CanvasInputService::canvasRightDrag(QPointF point, bool shiftOnly) {
    Q_UNUSED(shiftOnly);
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    Figure* figure = key ? key->findFigure(rightDragFigureId) : nullptr;
    if (!figure)
        return;
    if (!rightDragActive) {
        Undo::instance()->beginFrameEdit(*key, m_hub.playback().currentKey, m_hub.currentLayer);
        rightDragActive = true;
    }
    offsetUnanchoredDrawings(*figure, point - gestureLastPoint);
    figure->location += point - gestureLastPoint;
    gestureLastPoint = point;
    m_hub.buildFigure(*key, m_hub.currentLayer, figure->id);
    tellKeyContentChanged(m_hub.currentLayer, m_hub.playback().currentKey);
    m_hub.redrawCanvas();
}

void CanvasInputService::canvasRightRelease(QPointF point) {
    if (!rightDragActive) {
        rightDragFigureId = -1;
        return;
    }
    canvasRightDrag(point, false);
    rightDragActive = false;
    rightDragFigureId = -1;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key) {
        Undo::instance()->abandonPending(FrameEditUndo);
        return;
    }
    // Released where it started: nothing to undo.
    if (!Undo::instance()->commitFrameEditIfChanged(*key))
        return;
    m_hub.refreshAfterEdit(m_hub.playback().currentKey);
}
