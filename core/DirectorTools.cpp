/*
 * Keeps track of which tool is active and of the editing state that hangs on that choice. A
 * registry owns the tool objects by id, and setActiveTool is the path between tools: it finishes
 * or drops the old tool's pending work, stores the new id, resets targets and only then swaps the
 * objects. Cancel and Enter act on the same state, choosing their work by activeTool. The stroke
 * functions translate between a stroke's position and its lasting id, so that a selection can be
 * found again after the strokes have moved.
 */
#include "core/Director.h"

#include "canvas/Viewer.h"
#include "core/DirectorWindow.h"
#include "core/canvasedit/PenPath.h"
#include "library/Library.h"
#include "widgets/NumericLineEdit.h"
#include "panels/Properties.h"
#include "stopmotion/StopMotionHost.h"
#include "tools/BindTool.h"
#include "tools/BucketTool.h"
#include "tools/ClipHandlesTool.h"
#include "tools/FillTool.h"
#include "tools/IKTool.h"
#include "tools/LineCircleTool.h"
#include "tools/PenTool.h"
#include "tools/ShapeOutline.h"
#include "tools/ShapeTool.h"
#include "tools/TextTool.h"
#include "tools/TweenTool.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <iterator>

// The registry owns the tools, and an id not entered here, such as 4 or 12, has no object of its
// own. Since emplace keeps an entry that exists, a second call would not replace a tool that is in
// use.
void Director::fillToolRegistry() {
    toolRegistry.emplace(11, std::make_unique<BucketTool>(this));
    toolRegistry.emplace(5, std::make_unique<FillTool>(this));
    toolRegistry.emplace(6, std::make_unique<TextTool>(this));
    toolRegistry.emplace(10, std::make_unique<TweenTool>(this));
    // Line and circle share a class but not their state.
    toolRegistry.emplace(2, std::make_unique<LineCircleTool>(this));
    toolRegistry.emplace(3, std::make_unique<LineCircleTool>(this));
    toolRegistry.emplace(15, std::make_unique<ShapeTool>(this));
    toolRegistry.emplace(17, std::make_unique<PenTool>(this));
    toolRegistry.emplace(18, std::make_unique<ClipHandlesTool>(this));
    toolRegistry.emplace(20, std::make_unique<BindTool>(this));
}

// The pointer is borrowed from the registry. Null is an ordinary answer for an id without an
// object, so callers must test it.
Tool* Director::toolObject(int toolId) const {
    const auto it = toolRegistry.find(toolId);
    return it == toolRegistry.end() ? nullptr : it->second.get();
}

// The old object is deactivated while activeToolObject still points to it. Choosing the same tool
// again also runs deactivate and then activate, so both must bear repetition.
void Director::switchToolObject(int toolId) {
    if (activeToolObject)
        activeToolObject->deactivate();
    activeToolObject = toolObject(toolId);
    if (activeToolObject)
        activeToolObject->activate();
}

namespace {

// The tools between which a multi-stroke build session carries on.
bool keepsMultiStrokeSession(int toolId) {
    return toolId == 4 || toolId == 11 || toolId == 12 || toolId == 13 || toolId == 17;
}

// The key a stroke selection refers to: the one owning the playhead on the
// current layer, else the current key.
const Frame* strokeSelectionFrame(const Director& director) {
    // The result may still be null when neither key exists, which is why both callers test it
    // before looking for a figure.
    const int owner = director.findKeyForFrame(director.playhead, director.currentLayer, true).key;
    const Frame* key = keyAt(director.layers, director.currentLayer, owner);
    return key ? key : keyAt(director.layers, director.currentLayer, director.currentKey);
}

} // namespace

void Director::setActiveTool(int tool) {
    if (mainWindow && tool != 8)
        mainWindow->cancelTemporaryPan();
    // The refused tool is replaced by 0 before anything else reads the id, so the rest of the
    // switch runs as a normal change to tool 0.
    if (characterWorkspaceActive && activeCharacterPartIndex < 0 && isDrawingToolId(tool)) {
        emit transientStatusMessage(tr("Add a clip before drawing or creating segments."), 4000);
        tool = 0;
    }
    const int previous = activeTool;
    // Pending points are committed before the reset further down would clear them. The test looks
    // at the previous tool alone, so picking tool 5 again also finishes the polyfill.
    if (previous == 5 && drawingPolyfill && !pendingPolyfillPoints.empty())
        addPolyfill();
    if (tool != previous) {
        StopMotionHost* host = StopMotionHost::instance();
        if (host->pathToolActive && host->pathTool > 1)
            host->setActivePathTool(1);
    }

    activeTool = tool;
    toolTargetId = -1;
    toolTargetName.clear();
    // Both ends of the switch must belong to the group: 4 to 17 carries the session on, while 4 to
    // 5 and 5 to 4 each start from an empty one. The signal is sent only if there was an active
    // session to lose.
    if (!keepsMultiStrokeSession(previous) || !keepsMultiStrokeSession(tool)) {
        const bool wasActive = multiStrokeSession.isActive();
        multiStrokeSession = MultiStrokeBuildSession();
        if (wasActive)
            emit multiStrokeBuildSessionChanged();
    }
    clearDrawingStrokeEditTarget();
    clearDrawingStrokeEditAnchor();
    if (tool != 5) {
        drawingPolyfill = false;
        pendingPolyfillPoints.clear();
        selectedPolyfill = -1;
    }
    // This comes after the resets so that activate() finds the new activeTool and no targets left
    // over from the old tool.
    switchToolObject(tool);

    updateViewer(false);
    updateProperties();
    if (characterWorkspaceActive)
        emit characterWorkspaceChanged();
}

// The steps are independent, so one cancel can end a stroke build, leave a mode, unlink a segment
// and stop the preview together.
void Director::cancel(bool) {
    // For tool 17 the pen path has first claim. The stroke build is cancelled only when
    // cancelPenPath reports that it had nothing to cancel.
    if (activeTool == 4 || activeTool == 11 || activeTool == 13 || activeTool == 16)
        cancelStrokeBuild();
    else if (activeTool == 17 && !cancelPenPath(*this))
        cancelStrokeBuild();

    if (attachFigureModeActive)
        topBarAttachFigureModeChanged(false);
    if (joinFiguresModeActive)
        topBarJoinFiguresModeChanged(false);

    // Cancel throws the points away, whereas switching tools commits them. Clearing
    // drawingPolyfill also keeps a later setActiveTool from adding the polyfill.
    if (activeTool == 5 && drawingPolyfill) {
        drawingPolyfill = false;
        pendingPolyfillPoints.clear();
        if (viewer)
            viewer->update();
    }

    if (unlinkSelectedSegment()) {
        emit transientStatusMessage(tr("Segments unlinked."), 4000);
        updateViewer(false);
    }

    if (library)
        library->clearSearch();
    if (properties)
        properties->closePopups();

    if (liveDynamicsOn) {
        stopLiveDynamics();
        updateViewer(false);
        emit transientStatusMessage(tr("Live dynamics preview off."), 4000);
    }
}

// Returns whether there was something to cancel. A target alone is enough for true; without one
// the answer is that of the session.
bool Director::cancelStrokeBuild() {
    if (toolTargetId == -1)
        return endMultiStrokeBuildSession();
    toolTargetId = -1;
    toolTargetName.clear();
    endMultiStrokeBuildSession();
    return true;
}

// Takes the stroke's position from the edit target, else the edit anchor, else the active stroke,
// and turns it into an id that survives reordering. restoreActiveDrawingStroke does the reverse.
QString Director::activeDrawingStrokeId(int* segmentId) const {
    if (segmentId)
        *segmentId = -1;
    if (selectedFigureIds.empty())
        return {};
    const int figureId = selectedFigureIds.front();
    const DrawingStrokeEditTarget& target = drawingStrokeEditTarget;
    const DrawingStrokeEditAnchor& anchor = drawingStrokeEditAnchor;
    int segment = -1;
    int stroke = -1;
    // The target counts only when its segment, stroke and anchor are all set. The anchor must also
    // belong to the first selected figure, since it records its own figure.
    if (target.segmentId >= 0 && target.strokeIndex >= 0 && target.anchorIndex >= 0 &&
        target.part <= Piece) {
        segment = target.segmentId;
        stroke = target.strokeIndex;
    } else if (anchor.active && anchor.figureId == figureId && anchor.segmentId >= 0 &&
               anchor.strokeIndex >= 0) {
        segment = anchor.segmentId;
        stroke = anchor.strokeIndex;
    } else if (activeDrawingStrokeSegment >= 0 && activeDrawingStrokeIndex >= 0) {
        segment = activeDrawingStrokeSegment;
        stroke = activeDrawingStrokeIndex;
    } else {
        return {};
    }
    // Written before the stroke is looked up, so a caller can receive a segment id together with
    // an empty stroke id.
    if (segmentId)
        *segmentId = segment;

    const Frame* frame = strokeSelectionFrame(*this);
    const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    const int index = figure ? figure->segmentIndex(segment) : -1;
    if (index < 0)
        return {};
    const auto& strokes = figure->segments[std::size_t(index)].drawingStrokes;
    // A remembered index can outlive its stroke: index 3 in a list of three gives an empty id
    // instead of reading past the end.
    return stroke < int(strokes.size()) ? strokes[std::size_t(stroke)].strokeId : QString();
}

// If the stroke was at index 2 and one before it is gone, the search finds it at 1, and the active
// stroke, a matching edit target and the figure's anchor are moved to 1. An unknown id leaves the
// state as it was.
void Director::restoreActiveDrawingStroke(int segmentId, const QString& strokeId) {
    if (strokeId.isEmpty() || segmentId < 0 || selectedFigureIds.empty())
        return;
    const int figureId = selectedFigureIds.front();
    const Frame* frame = strokeSelectionFrame(*this);
    const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    const int segmentIndex = figure ? figure->segmentIndex(segmentId) : -1;
    if (segmentIndex < 0)
        return;
    const auto& strokes = figure->segments[std::size_t(segmentIndex)].drawingStrokes;
    const auto found = std::find_if(strokes.begin(), strokes.end(),
                                    [&](const DrawingStroke& s) { return s.strokeId == strokeId; });
    if (found == strokes.end())
        return;
    const int stroke = int(std::distance(strokes.begin(), found));

    DrawingStrokeEditTarget& target = drawingStrokeEditTarget;
    DrawingStrokeEditAnchor& anchor = drawingStrokeEditAnchor;
    // Both flags are worked out before anything is written, because the assignments below would
    // make the comparisons come out equal. If nothing has moved, the figure's ink meshes are kept.
    const bool targetMoves =
        target.isComplete() && target.segmentId == segmentId && target.strokeIndex != stroke;
    const bool anchorMoves = anchor.active && anchor.figureId == figureId &&
                             (anchor.segmentId != segmentId || anchor.strokeIndex != stroke);
    if (activeDrawingStrokeSegment == segmentId && activeDrawingStrokeIndex == stroke &&
        !targetMoves && !anchorMoves)
        return;

    activeDrawingStrokeSegment = segmentId;
    activeDrawingStrokeIndex = stroke;
    // A target on another segment is left alone, but an active anchor of this figure follows the
    // stroke even from another segment.
    if (target.isComplete() && target.segmentId == segmentId)
        target.strokeIndex = stroke;
    if (anchor.active && anchor.figureId == figureId) {
        anchor.segmentId = segmentId;
        anchor.strokeIndex = stroke;
        updateDrawingStrokeEditAnchor(false);
    }
    if (viewer)
        viewer->invalidateInkMeshes(figureId);
}

// The session's own segment wins over the selection, so a change of selection does not redirect a
// running build.
int Director::multiStrokeTargetSegment() const {
    return multiStrokeSession.segmentId >= 0 ? multiStrokeSession.segmentId : selectedSegment;
}

// False tells the caller that no path item took the deletion. Path tool 1 deletes a point and
// passes on the host's answer; path tool 2 deletes the whole selected path.
bool Director::tryDeleteMotionPathSelection() {
    StopMotionHost* host = StopMotionHost::instance();
    if (!host->pathToolActive)
        return false;
    if (host->pathTool == 1)
        return host->deleteSelectedPathPoint();
    if (host->pathTool == 2 && host->selectedPath >= 0) {
        host->deleteSelectedPath();
        if (viewer)
            viewer->update();
        return true;
    }
    return false;
}

// The order is fixed: Control, Alt, Shift. On macOS Qt reports the Command key as Control by
// default.
std::array<bool, 3> Director::currentModifiers() {
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    return {held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
            held.testFlag(Qt::ShiftModifier)};
}

// True when the one selected figure's segment carries a picture itself, or is a bone of a segment
// that does. With a picture on segment 4 skinned to bones 4 and 5, selecting 5 qualifies.
bool Director::hasBoneToolTarget() const {
    if (selectedFigureIds.size() != 1 || selectedSegment < 0)
        return false;
    const Frame* key = keyAt(layers, currentLayer, currentKey);
    const Figure* figure = key ? key->findFigure(selectedFigureIds.front()) : nullptr;
    if (!figure)
        return false;
    const auto carriesPicture = [](const Segment& segment) {
        return segment.imageGroupId >= 0 || segment.segGroupId >= 0;
    };
    for (const Segment& segment : figure->segments) {
        if (!carriesPicture(segment))
            continue;
        if (segment.id == selectedSegment)
            return true;
        for (const SegmentSkinBone& bone : segment.skinBones) {
            if (bone.segmentId == selectedSegment)
                return true;
        }
    }
    return false;
}

// A focused number field takes Enter for itself: it loses focus, and neither a polyfill nor a pen
// path is committed by the same key press.
void Director::enterCommand() {
    if (auto* field = qobject_cast<NumericLineEdit*>(QApplication::focusWidget())) {
        field->clearFocus();
        return;
    }
    if (activeTool == 5 && drawingPolyfill && pendingPolyfillPoints.size() >= 2)
        addPolyfill();
    else if (activeTool == 17)
        commitPenPath(*this);
}

std::vector<CubicPiece> Director::buildShapeCubics(int kind, const QRectF& rect) const {
    return shapeToolOutline(kind, rect, starPoints, starIndent);
}

// Relative width grows with the geometric mean of the sides. At a slot width of 4, a 400 by 100
// shape gives 4 * 200 / 100 = 8, and 200 by 50 stays at 4. Sides below 1 count as 1, which also
// keeps the root defined.
double Director::shapeStrokeWidth(const QRectF& rect) const {
    const double width = toolColorSlot(SegmentSlot).thickness;
    if (!shapeRelativeThickness)
        return width;
    // A 100 by 100 shape keeps the slot's width.
    return width * std::sqrt(std::max(1.0, rect.width()) * std::max(1.0, rect.height())) / 100;
}
