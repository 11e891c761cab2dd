// The current tool: finding a tool in the registry, switching to it, the
// shared Return and Escape, the drawing stroke a tool builds on, and the
// shape tools' paths.
#include "core/Director.h"

#include "core/DirectorWindow.h"
#include "core/PhysicsServices.h"
#include "core/PropertiesView.h"
#include "core/SceneNotices.h"
#include "core/StopMotionServices.h"
#include "core/Tool.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/ShapeOutline.h"
#include "widgets/NumericLineEdit.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <iterator>

Tool* ToolService::toolObject(int toolId) const {
    const auto it = toolRegistry.find(toolId);
    return it == toolRegistry.end() ? nullptr : it->second.get();
}

// Picking the tool that is already active also deactivates and activates its object again. An id
// without a registry object leaves activeToolObject null, so callers have to test it.
void ToolService::switchToolObject(int toolId) {
    if (activeToolObject)
        activeToolObject->deactivate();
    activeToolObject = toolObject(toolId);
    if (activeToolObject)
        activeToolObject->activate();
}

namespace {

// The tools between which a multi-stroke build session carries on.
bool keepsMultiStrokeSession(int toolId) {
    // Both the tool left and the tool picked must be in this list: Draw to Eraser keeps the
    // session, Draw to Pencil ends it.
    return toolId == ToolId::Draw || toolId == ToolId::Bucket || toolId == ToolId::Eraser ||
           toolId == ToolId::Blob || toolId == ToolId::Pen;
}

// The key a stroke selection refers to: the one owning the playhead on the
// current layer, else the current key.
const Frame* strokeSelectionFrame(const Hub& hub) {
    // The playhead can stand between keys, so the key that owns it is looked up first; currentKey
    // is the fallback when the layer has no key there. The result is null when neither exists.
    const int owner =
        hub.frames().findKeyForFrame(hub.playback().playhead, hub.currentLayer, true).key;
    const Frame* key = keyAt(hub.layers, hub.currentLayer, owner);
    return key ? key : keyAt(hub.layers, hub.currentLayer, hub.playback().currentKey);
}

} // namespace

// The order matters: whatever the old tool has in progress is finished while activeTool still
// names it, then the shared drawing state is reset, and the tool objects are switched last.
// Picking the current tool again runs nearly all of this too; just leavePathTools is skipped.
void ToolService::setActiveTool(int tool) {
    if (m_hub.mainWindow && tool != ToolId::Pan)
        m_hub.mainWindow->cancelTemporaryPan();
    if (m_hub.characterCommands().characterWorkspaceActive && m_hub.activeCharacterPart < 0 &&
        isDrawingToolId(tool)) {
        m_hub.showTransientStatus(tr("Add a clip before drawing or creating segments."), 4000);
        // Replaced before anything below reads it, so the rest of the switch runs as if Move had
        // been picked.
        tool = ToolId::Move;
    }
    // A tool picked in the middle of a drag ends that drag where it is; its
    // release then belongs to the new tool.
    if (m_hub.canvasInput().canvasGestureActive)
        m_hub.canvasInput().endPointerGesture();
    // Read after the gesture has ended, so that ending it still runs under the old tool.
    const int previous = activeTool;
    // Leaving the fill tool with points placed adds the polyfill instead of losing it. This has to
    // come before fillPoints is cleared further down.
    if (previous == ToolId::Fill && m_hub.canvasInput().polyfills().buildingPolyfill &&
        !m_hub.canvasInput().polyfills().fillPoints.empty())
        m_hub.canvasInput().polyfills().addPolyfill();
    if (tool != previous)
        stopMotionServices().leavePathTools();

    activeTool = tool;
    m_hub.canvasInput().replaceTarget = StrokeReplaceTarget();
    if (!keepsMultiStrokeSession(previous) || !keepsMultiStrokeSession(tool)) {
        // Remembered before the reset, so the signal goes out just when a running session was
        // really ended.
        const bool wasActive = m_hub.canvasInput().multiStrokeSession.isActive();
        m_hub.canvasInput().multiStrokeSession = MultiStrokeBuildSession();
        if (wasActive)
            emit m_hub.asDirector().multiStrokeBuildSessionChanged();
    }
    m_hub.canvasInput().clearDrawingStrokeEditTarget();
    m_hub.canvasInput().clearDrawingStrokeEditAnchor();
    // Picking Fill keeps the selected polyfill; any other tool drops the selection along with the
    // unfinished points.
    if (tool != ToolId::Fill) {
        m_hub.canvasInput().polyfills().buildingPolyfill = false;
        m_hub.canvasInput().polyfills().fillPoints.clear();
        m_hub.selection().selectedPolyfill = -1;
    }
    // activeTool already holds the new id when the new object's activate runs.
    switchToolObject(tool);

    // A tool changes no frame: the timeline and the prepared in-betweens stay.
    m_hub.redrawCanvas();
    m_hub.updateProperties();
    if (m_hub.characterCommands().characterWorkspaceActive)
        m_hub.notifyCharacterWorkspaceChanged();
}

// The steps are independent and not alternatives: one Escape can end a stroke build, leave the
// attach and join modes, unlink segments and stop live dynamics together. The checked argument is
// ignored.
void ToolService::cancel(bool) {
    // The pen's own object gets the first chance to cancel. The stroke build is cancelled for the
    // pen just when that object is absent or reports that it had nothing to cancel.
    if (activeTool == ToolId::Draw || activeTool == ToolId::Bucket || activeTool == ToolId::Blob ||
        activeTool == ToolId::Pencil)
        cancelStrokeBuild();
    else if (activeTool == ToolId::Pen &&
             !(toolObject(ToolId::Pen) && toolObject(ToolId::Pen)->cancel()))
        cancelStrokeBuild();

    if (attachFigureModeActive)
        m_hub.selection().topBarAttachFigureModeChanged(false);
    if (joinFiguresModeActive)
        m_hub.selection().topBarJoinFiguresModeChanged(false);

    // Here the placed points are thrown away, whereas switching to another tool adds them as a
    // polyfill.
    if (activeTool == ToolId::Fill && m_hub.canvasInput().polyfills().buildingPolyfill) {
        m_hub.canvasInput().polyfills().buildingPolyfill = false;
        m_hub.canvasInput().polyfills().fillPoints.clear();
        tellPictureChanged();
    }

    if (m_hub.figures().unlinkActiveSegment()) {
        m_hub.showTransientStatus(tr("Segments unlinked."), 4000);
        m_hub.redrawCanvasAndTimeline();
    }

    // Sent on every call, even when none of the steps above found anything to cancel, so a
    // receiver must cope with having nothing to do.
    emit cancelled();
    if (PropertiesView* panel = PropertiesView::current()) {
        panel->cancelPositionEdits();
        panel->closePopups();
    }

    if (physicsServices().isLiveDynamicsOn()) {
        physicsServices().stopLiveDynamics();
        m_hub.redrawCanvasAndTimeline();
        m_hub.showTransientStatus(tr("Live dynamics preview off."), 4000);
    }
}

// True when there was something to let go: a complete replace target, or else whatever
// endMultiStrokeBuildSession reports.
bool ToolService::cancelStrokeBuild() {
    CanvasInputService& input = m_hub.canvasInput();
    if (!input.replaceTarget.isComplete())
        return input.endMultiStrokeBuildSession();
    // A Ctrl-clicked stroke is let go, so the next stroke is a new one.
    input.replaceTarget = StrokeReplaceTarget();
    // The result is not needed, since dropping the replace target already counts as a cancel.
    input.endMultiStrokeBuildSession();
    return true;
}

// Three places can name the stroke, and the first usable one wins: the edit target, then the
// transform box if it belongs to the first selected figure, then the active segment and index
// pair. The index found is then turned into the stroke's id through the current frame.
QString ToolService::activeDrawingStrokeId(int* segmentId) const {
    // Set first, so the early returns leave -1 in the caller's variable.
    if (segmentId)
        *segmentId = -1;
    if (m_hub.selection().selectedFigureIds.empty())
        return {};
    const int figureId = m_hub.selection().selectedFigureIds.front();
    const DrawingStrokeEditTarget& target = m_hub.canvasInput().drawingStrokeEditTarget;
    const StrokeTransformBox& anchor = m_hub.canvasInput().strokeBox;
    int segment = -1;
    int stroke = -1;
    if (target.segmentId >= 0 && target.strokeIndex >= 0 && target.anchorIndex >= 0 &&
        target.part <= Piece) {
        segment = target.segmentId;
        stroke = target.strokeIndex;
    } else if (anchor.active && anchor.figureId == figureId && anchor.segmentId >= 0 &&
               anchor.strokeIndex >= 0) {
        segment = anchor.segmentId;
        stroke = anchor.strokeIndex;
    } else if (m_hub.canvasInput().activeDrawingStrokeSegment >= 0 &&
               m_hub.canvasInput().activeDrawingStrokeIndex >= 0) {
        segment = m_hub.canvasInput().activeDrawingStrokeSegment;
        stroke = m_hub.canvasInput().activeDrawingStrokeIndex;
    } else {
        return {};
    }
    // Written before the stroke is looked up, so an empty id can come back together with a valid
    // segment. Callers should test the id as well.
    if (segmentId)
        *segmentId = segment;

    const Frame* frame = strokeSelectionFrame(m_hub);
    const Figure* figure = frame ? frame->findFigure(figureId) : nullptr;
    const int index = figure ? figure->segmentIndex(segment) : -1;
    if (index < 0)
        return {};
    const auto& strokes = figure->segments[std::size_t(index)].drawingStrokes;
    // The stored index may lie past the end once strokes have been removed; an empty id is
    // returned then.
    return stroke < int(strokes.size()) ? strokes[std::size_t(stroke)].strokeId : QString();
}

// Goes by id because a replaced frame may hold its strokes in another order: a stroke once at
// index 2 may now be at 1, and the stored indices must follow it. When the figure, segment or
// stroke is gone, the stored selection is left as it is.
void ToolService::restoreActiveDrawingStroke(int segmentId, const QString& strokeId) {
    if (strokeId.isEmpty() || segmentId < 0 || m_hub.selection().selectedFigureIds.empty())
        return;
    const int figureId = m_hub.selection().selectedFigureIds.front();
    const Frame* frame = strokeSelectionFrame(m_hub);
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

    DrawingStrokeEditTarget& target = m_hub.canvasInput().drawingStrokeEditTarget;
    StrokeTransformBox& anchor = m_hub.canvasInput().strokeBox;
    // An edit target is corrected just within its own segment, while the transform box follows the
    // stroke to another segment of the same figure.
    const bool targetMoves =
        target.isComplete() && target.segmentId == segmentId && target.strokeIndex != stroke;
    const bool anchorMoves = anchor.active && anchor.figureId == figureId &&
                             (anchor.segmentId != segmentId || anchor.strokeIndex != stroke);
    // With all indices already right, neither the box nor the ink meshes need an update.
    if (m_hub.canvasInput().activeDrawingStrokeSegment == segmentId &&
        m_hub.canvasInput().activeDrawingStrokeIndex == stroke && !targetMoves && !anchorMoves)
        return;

    m_hub.canvasInput().activeDrawingStrokeSegment = segmentId;
    m_hub.canvasInput().activeDrawingStrokeIndex = stroke;
    if (target.isComplete() && target.segmentId == segmentId)
        target.strokeIndex = stroke;
    if (anchor.active && anchor.figureId == figureId) {
        anchor.segmentId = segmentId;
        anchor.strokeIndex = stroke;
        // Called after the new indices are stored, so that the box is updated for the right
        // stroke.
        m_hub.canvasInput().updateDrawingStrokeEditAnchor(true);
    }
    tellInkMeshesChanged(figureId);
}

// While a session has a segment, further strokes go there even if another segment is selected; -1
// in the session means none.
int ToolService::multiStrokeTargetSegment() const {
    return m_hub.canvasInput().multiStrokeSession.segmentId >= 0
               ? m_hub.canvasInput().multiStrokeSession.segmentId
               : m_hub.selection().selectedSegment;
}

std::array<bool, 3> ToolService::currentModifiers() {
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    // The order is a contract with callers, who read the array by position: 0 is control, 1 is
    // alt, 2 is shift.
    return {held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
            held.testFlag(Qt::ShiftModifier)};
}

// A focused numeric field takes Return for itself, so leaving a field does not also close a
// polyfill or a pen path. Without a focused widget the cast gives null and the tool gets the key.
void ToolService::enterCommand() {
    if (auto* field = qobject_cast<NumericLineEdit*>(QApplication::focusWidget())) {
        field->clearFocus();
        return;
    }
    // With fewer than two points Return does nothing, and the polyfill stays in progress.
    if (activeTool == ToolId::Fill && m_hub.canvasInput().polyfills().buildingPolyfill &&
        m_hub.canvasInput().polyfills().fillPoints.size() >= 2)
        m_hub.canvasInput().polyfills().addPolyfill();
    else if (activeTool == ToolId::Pen && toolObject(ToolId::Pen))
        toolObject(ToolId::Pen)->commit();
}

std::vector<ThickCubic> ToolService::shapePathForTool(int type, const QRectF& rect) const {
    const ToolSettingsService& settings = m_hub.toolSettings();
    return buildShapePath(type, rect, settings.shapePointRounding, settings.starPoints,
                          settings.starIndent);
}

// With relative thickness on, the width grows with the geometric mean of the sides: 400 by 100
// gives sqrt(40000) / 100 = 2 times the slot's width. Sides below 1 count as 1, so a flat drag of
// 100 by 0 still gives 0.1 times the width, not zero.
double ToolService::shapeStrokeThickness(const QRectF& rect) const {
    const double width = m_hub.toolSettings().toolColorSlot(SegmentSlot).thickness;
    if (!shapeRelativeThickness)
        return width;
    // A 100 by 100 shape keeps the slot's width.
    return width * std::sqrt(std::max(1.0, rect.width()) * std::max(1.0, rect.height())) / 100;
}
